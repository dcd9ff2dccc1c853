// Shared fixture of the briefing rooms' tests: a fixture hub (variant 0)
// with the briefing room's resources, three campaigns (0: the tiny one,
// 2: three days for one or two players, 3: bonus mode without difficulty
// menu for one to three players), a named pilot, the room's movie, disc and
// set-up services replaced by recording fakes, and a reactive idle hook that
// acts when a menu or a journal page starts taking input.
#pragma once

#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "frontend/briefing/briefing_room.h"
#include "frontend/briefing/mission_journal.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/menus/menu.h"
#include "game/campaign.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "game/text_table.h"
#include "platform/periodic_timer.h"
#include "support/briefing_room_writer.h"
#include "support/briefing_scene.h"
#include "support/campaign_writer.h"
#include "support/fixture_install.h"
#include "support/frame_checksum.h"
#include "support/frontend_screen_scope.h"
#include "support/game_files_writer.h"
#include "support/hub_resources_writer.h"
#include "support/png_dump.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"
#include "support/temp_dir.h"
#include "world/core/mission_world.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace briefing_test {

using fixture::BonusCampaign;
using fixture::RoomTexts;
using fixture::ThreeDayCampaign;

constexpr int kEsc = 0x01, kEnter = 0x1C, kSpace = 0x39, kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D,
              kF1 = 0x3B, kA = 0x1E, kDigit3 = 0x04;

// Campaign-wide indexes of the three-day campaign.
constexpr int kA1 = 0, kA2 = 1, kA3 = 2, kB1 = 3, kN1 = 4, kN2 = 5, kD1 = 6;

// The idle hook: one timer tick a pass, then the first waiting action when
// its moment has come. Too many passes without an action throw
// ScreenStalled.
class Reactor {
public:
    Reactor() : previous_(SetIdleHook(&Reactor::Entry)) { current_ = this; }
    ~Reactor()
    {
        SetIdleHook(previous_);
        current_ = nullptr;
    }
    // When a menu run starts (the one after those seen by earlier steps).
    Reactor& OnMenu(std::function<void()> act)
    {
        steps_.push_back({Step::Menu, std::move(act), nullptr});
        return *this;
    }
    // When a journal page takes input.
    Reactor& OnPage(std::function<void()> act)
    {
        steps_.push_back({Step::Page, std::move(act), nullptr});
        return *this;
    }
    Reactor& When(std::function<bool()> ready, std::function<void()> act)
    {
        steps_.push_back({Step::Other, std::move(act), std::move(ready)});
        return *this;
    }
    // Every pass, before the steps.
    std::function<void()> everyPass;
    int limit = 4000;
    int passes = 0;
    bool Done() const { return steps_.empty(); }

    static void Key(int scan)
    {
        OnKeyEvent(1, scan);
        OnKeyEvent(0, scan);
    }
    // A left (2) or right (8) button press at a screen position.
    static void Click(int x, int y, uint32_t downBit)
    {
        SetMouseCursor(x, y);
        OnMouseEvent(downBit, 0, 0);
        OnMouseEvent(downBit << 1, 0, 0);
    }

private:
    struct Step {
        enum Kind { Menu, Page, Other } kind;
        std::function<void()> act;
        std::function<bool()> ready;
    };
    static void Entry() { current_->Pass(); }
    void Pass()
    {
        ++passes;
        platform::FireTimerTicks(1);
        if (everyPass) everyPass();
        if (++idle_ > limit) throw testsupport::ScreenStalled();
        if (steps_.empty()) return;
        Step& s = steps_.front();
        bool ready = false;
        if (s.kind == Step::Menu) ready = Briefing().menuRuns > menusSeen_ && Briefing().menu;
        if (s.kind == Step::Page) ready = CurrentJournal().waiting && CurrentJournal().pages > pagesSeen_;
        if (s.kind == Step::Other) ready = s.ready();
        if (!ready) return;
        if (s.kind == Step::Menu) menusSeen_ = Briefing().menuRuns;
        if (s.kind == Step::Page) pagesSeen_ = CurrentJournal().pages;
        std::function<void()> act = std::move(s.act);
        steps_.pop_front();
        idle_ = 0;
        act();
    }

    static inline Reactor* current_ = nullptr;
    IdleHook previous_;
    std::deque<Step> steps_;
    int idle_ = 0;
    int32_t menusSeen_ = 0;
    int32_t pagesSeen_ = 0;
};

struct MovieCall {
    int32_t mode, day, mission;
    bool operator==(const MovieCall&) const = default;
};

class BriefingFixture : public ::testing::Test {
protected:
    BriefingFixture()
    {
        CurrentFrontend().sound = &screen_.sound;
        BriefingServices& s = CurrentBriefingServices();
        s.playMovie = [this](int32_t mode, int32_t day, int32_t mission, EOM_Data*) {
            movies.push_back({mode, day, mission});
            return acceptMovie;
        };
        s.openMissionArchives = [this](MissionId id, EOM_Data*) {
            opened.push_back(id);
            return archivesOpen ? 1 : 0;
        };
        s.closeMissionArchives = [this] { ++closed; };
        s.networkSetup = [this](EOM_Data*, CSprite*, int32_t id, int32_t level, MissionParams*) {
            setups.push_back({id, level});
            return setupResult;
        };
    }
    // The checksum of the whole screen drawn now; a frame other than the one
    // wanted is dumped as png for a look.
    uint32_t Grab(const char* png, uint32_t want)
    {
        hub_->Draw();
        const std::vector<uint8_t> frame = screen_.display.Frame();
        const uint32_t sum = testsupport::FrameChecksum(frame.data(), 640, 480, 640);
        if (sum != want) {
            platform::PaletteEntry pal[256];
            screen_.display.GetPalette(pal);
            testsupport::DumpIndexedPng(png, frame.data(), 640, 480, 640, pal);
        }
        return sum;
    }
    static const Campaign& Find(int32_t id) { return *FindCampaign(id); }
    static CampaignProgress& Progress(int32_t id) { return CurrentPilot().campaigns[static_cast<size_t>(id)]; }
    static void Win(int32_t id, std::initializer_list<int> ks)
    {
        for (int k : ks) Progress(id).playRecord[static_cast<size_t>(k)] |= kMissionWonBit;
    }

    ScopedEngineContext context_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
    fixture::BriefingScene scene_;
    TempDir& dir_{scene_.dir};
    vorn::test::ResourceEngine& engine_{scene_.engine};
    std::unique_ptr<EOM_Data>& hub_{scene_.hub};
    Reactor react_;

    std::vector<MovieCall> movies;
    int32_t acceptMovie = 1;
    std::vector<MissionId> opened;
    bool archivesOpen = true;
    int closed = 0;
    std::vector<std::pair<int32_t, int32_t>> setups;
    int32_t setupResult = 0;
};

} // namespace briefing_test
