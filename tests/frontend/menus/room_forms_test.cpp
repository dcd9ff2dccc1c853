// The room menus on a fixture hub: the PilotDesk's answers, the Options
// room's values at opening and what a cancel, a leave button and the default
// mission apply, the controls page (refused and taken keys), the entry mode
// that opens the page of more options at once, and the data room's callbacks.
#include "frontend/menus/room_forms.h"

#include "engine/system/keyboard.h"
#include "engine/vss/palette_system.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/menus/menu.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "game/text_table.h"
#include "support/fixture_install.h"
#include "support/frame_checksum.h"
#include "support/frontend_screen_scope.h"
#include "support/game_files_writer.h"
#include "support/hub_resources_writer.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEsc = 0x01, kEnter = 0x1C, kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kF1 = 0x3B,
              kF5 = 0x3F, kDigit1 = 0x02, kA = 0x1E, kC = 0x2E, kE = 0x12, kR = 0x13;

// Records the volumes the Options room previews.
class VolumeSound : public fixtures::RecordingSoundSystem {
public:
    void SetEffectsVolume(int32_t v) override { effects.push_back(v); }
    void SetMusicVolume(uint32_t v) override { music.push_back(static_cast<int32_t>(v)); }
    std::vector<int32_t> effects;
    std::vector<int32_t> music;
};

class RoomFormTest : public ::testing::Test {
protected:
    RoomFormTest()
    {
        ResetStartupState();
        dir_.Write("r/pstr.001", fixture::TextTableBytes(fixture::FixtureTexts()));
        cwd_ = std::make_unique<ScopedWorkingDir>(dir_.Path());
        LoadTextTable(1);
        vorn::test::ArchiveWriter a;
        fixture::HubResourceDesc desc;
        desc.variant = 3;
        fixture::AddHubResources(a, desc);
        engine_.Open(a);
        CurrentFrontend().sound = &sound_;
        hub_ = std::make_unique<EOM_Data>();
        hub_->Load(3);
        Pilots().dirty = false;
        FadeIn();
    }
    // The passes of the room's fade in (nine levels, one every 4 ticks).
    void FadeIn() { drive_.Wait(40); }
    ~RoomFormTest() override
    {
        hub_.reset();
        FreeTextTable();
        cwd_.reset();
        ResetStartupState();
    }
    // The deepest open menu of the room, with its tag.
    static Menu* Deepest() { return RoomFormMenu() ? RoomFormMenu()->Deepest() : nullptr; }
    // A check at the pass after the keys before it were taken (a key reaches
    // the room's queue one pass after it was pressed).
    void Check(std::function<void()> check) { drive_.Wait(1).Call(std::move(check)); }
    void ExpectPage(int32_t tag)
    {
        Check([tag] {
            ASSERT_NE(Deepest(), nullptr);
            EXPECT_EQ(Deepest()->Tag(), tag);
        });
    }
    // Each key with two quiet passes after it: a page that opens or closes
    // empties the input, so the next key must come after it.
    void Keys(std::initializer_list<int> keys)
    {
        for (int k : keys) Key(k);
    }
    void Key(int k) { drive_.Press(k).Wait(2); }

    TempDir dir_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
    VolumeSound sound_;
    std::unique_ptr<EOM_Data> hub_;
};

TEST_F(RoomFormTest, PilotDeskAnswersByTheConfirmedCommand)
{
    struct Case {
        const char* what;
        std::vector<int> keys;
        uint32_t rightButton; // mouse bits pressed after the keys, 0 none
        int32_t result;
    };
    const std::vector<Case> cases = {
        {"Esc", {kEsc}, 0, 0},
        {"F1 does nothing, then Esc", {kF1, kEsc}, 0, 0},
        {"the right button is Esc", {}, 8, 0},
        {"leave the game, confirmed", {kE, kR}, 0, 1},
        {"change the pilot, confirmed", {kR, kR}, 0, 2},
        {"leave the game, back, change the pilot", {kE, kE, kR, kR}, 0, 2},
        {"back by Esc returns to the desk", {kE, kEsc, kEsc}, 0, 0},
        {"Enter on the first field", {kEnter, kEnter}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FadeIn();
        Check([] { EXPECT_FALSE(RoomFadeInPending()); });
        screen_.palette.Black();
        for (int k : c.keys) Key(k);
        if (c.rightButton) drive_.Mouse(c.rightButton).Mouse(c.rightButton << 1);
        EXPECT_EQ(RunPilotDeskRoom(hub_.get()), c.result);
        EXPECT_EQ(RoomFormMenu(), nullptr);
    }
    // The room faded in: the palette stands at its full level.
    ASSERT_EQ(screen_.palette.SourceCount(), 256u);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(screen_.palette.Current()[i], screen_.palette.Source()[i]) << i;
}

TEST_F(RoomFormTest, OptionsRoomOpensWithThePilotsValuesAndACancelAppliesTheMainPage)
{
    PilotOptions& o = CurrentPilot().options;
    o.resolution = 0;
    o.viewSizeLevel = 3;
    o.option405 = 5;
    o.optionFlags = 0x2; // help off
    o.effectsVolume = 9;
    o.musicVolume = 9;
    Check([] {
        const Menu* m = Deepest();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Tag(), 4);
        EXPECT_EQ(m->Count(), 10);
        EXPECT_EQ(m->Current(), 1); // the placeholder is never selected
        const int32_t expected[10] = {0, 0, 10, 5, 0, 1, 0, 9, 9, 0};
        for (int i = 1; i < 10; ++i) EXPECT_EQ(m->Field(i)->Record()->value, expected[i]) << i;
        EXPECT_EQ(m->Field(1)->Record()->param, 1);
    });
    // view size 10 -> 9, option 405 5 -> 4, bits 0 and 4 on, help on, effects 8, music 8
    Keys({kDown, kLeft, kDown, kLeft, kDown, kRight, kDown, kLeft, kDown, kRight, kDown, kLeft, kDown, kLeft, kEsc});
    EXPECT_EQ(RunOptionsRoom(hub_.get()), 0);
    EXPECT_EQ(o.resolution, 1);
    EXPECT_EQ(o.viewSizeLevel, 4);
    EXPECT_EQ(o.option405, 4);
    EXPECT_EQ(o.optionFlags, 0x11u);
    EXPECT_EQ(o.effectsVolume, 8);
    EXPECT_EQ(o.musicVolume, 8);
    EXPECT_TRUE(Pilots().dirty);
    EXPECT_EQ(sound_.effects, std::vector<int32_t>{8 * 32767 / 14});
    EXPECT_EQ(sound_.music, std::vector<int32_t>{8 * 255 / 14});
    ASSERT_FALSE(sound_.plays.empty());
    bool menuOnAtFull = false;
    for (const auto& p : sound_.plays) menuOnAtFull |= p.name == "SFX.MenuOn" && p.volume == 32767;
    EXPECT_TRUE(menuOnAtFull);
}

TEST_F(RoomFormTest, TheFullViewBarKeepsTheLevelInItsRange)
{
    PilotOptions& o = CurrentPilot().options;
    o.viewSizeLevel = 0;
    // Level 0 shows the full bar (13); the bar's empty end would be level 13.
    Check([] { EXPECT_EQ(Deepest()->Field(2)->Record()->value, 13); });
    Keys({kDown});
    for (int i = 0; i < 14; ++i) Key(kLeft);
    Keys({kEsc});
    EXPECT_EQ(RunOptionsRoom(hub_.get()), 0);
    EXPECT_EQ(o.viewSizeLevel, 12);
    EXPECT_TRUE(PilotRecordValid(CurrentPilot()));
}

TEST_F(RoomFormTest, TheDefaultMissionLeavesThePilotButKeepsThePreviews)
{
    PilotOptions& o = CurrentPilot().options;
    o.resolution = 0;
    const PilotOptions before = o;
    // effects 9 -> 10, then C, the fourth field of page 400
    Keys({kDown, kDown, kDown, kDown, kDown, kDown, kRight, kC});
    ExpectPage(400);
    Keys({kDown, kDown, kDown, kEnter});
    EXPECT_EQ(RunOptionsRoom(hub_.get()), 3);
    PilotOptions expected = before;
    expected.resolution = 1;
    EXPECT_EQ(o, expected);
    EXPECT_TRUE(Pilots().dirty);
    EXPECT_EQ(sound_.effects, std::vector<int32_t>{10 * 32767 / 14});
}

TEST_F(RoomFormTest, EntryModeOpensTheMoreOptionsPageAtOnce)
{
    CurrentFrontend().hubEntryMode = 1;
    ExpectPage(400);
    Check([] { EXPECT_EQ(CurrentFrontend().hubEntryMode, 0); });
    Key(kEsc);
    ExpectPage(4);
    Key(kEsc);
    EXPECT_EQ(RunOptionsRoom(hub_.get()), 0);
    EXPECT_EQ(CurrentFrontend().hubEntryMode, 0);
}

TEST_F(RoomFormTest, PagesOfMoreOptionsStoreTheirValuesByTheirLeaveButtons)
{
    PilotOptions& o = CurrentPilot().options;
    o.optionFlags2 = 0x2;
    o.mouseShift = 2;
    Keys({kC, kDown, kEnter});
    Check([] {
        ASSERT_EQ(Deepest()->Tag(), 421);
        EXPECT_STREQ(Deepest()->Field(0)->Record()->text, "Text 135:");
        EXPECT_EQ(Deepest()->Field(0)->Record()->value, 1);
    });
    Keys({kRight, kDown, kEnter});
    ExpectPage(400);
    Keys({kDown, kEnter});
    Check([] {
        ASSERT_EQ(Deepest()->Tag(), 422);
        EXPECT_STREQ(Deepest()->Field(0)->Record()->text, "Text 136:");
        EXPECT_EQ(Deepest()->Field(0)->Record()->value, 0);
        EXPECT_EQ(Deepest()->Field(1)->Record()->value, 2);
    });
    Keys({kRight, kDown, kRight, kDown, kEnter, kEsc, kEsc});
    EXPECT_EQ(RunOptionsRoom(hub_.get()), 0);
    EXPECT_EQ(o.optionFlags2, 0x1u);
    EXPECT_EQ(o.mouseShift, 3);
}

class ControlsPageTest : public RoomFormTest {
protected:
    // Opens the controls page and binds A (held by "Acc Turn Left") to
    // "Fire", trying F5 and the digit 1 first.
    void BindFireToA()
    {
        Keys({kC, kEnter});
        Check([] {
            ASSERT_EQ(Deepest()->Tag(), 420);
            EXPECT_EQ(Deepest()->Count(), 33);
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ(Deepest()->Field(2 * k + 1)->Record()->value,
                          CurrentPilot().options.controlKeys[static_cast<size_t>(kControlsKeyOrder[k])]);
            EXPECT_EQ(Deepest()->Field(24)->Record()->id, 332);
            EXPECT_EQ(Deepest()->Field(26)->Record()->id, 332);
            EXPECT_EQ(Deepest()->Field(30)->Record()->id, 334);
            EXPECT_EQ(Deepest()->Current(), 1);
        });
        Keys({kEnter, kF5, kDigit1});
        Check([] {
            auto* f = dynamic_cast<MIF_ScanCode*>(Deepest()->Field(1));
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(f->Waiting()); // both refused
        });
        Keys({kA});
        Check([] {
            auto* fire = dynamic_cast<MIF_ScanCode*>(Deepest()->Field(1));
            auto* accTurnLeft = dynamic_cast<MIF_ScanCode*>(Deepest()->Field(29));
            EXPECT_FALSE(fire->Waiting());
            EXPECT_EQ(fire->Record()->value, kA);
            EXPECT_EQ(accTurnLeft->Record()->value, 0xFF);
            EXPECT_EQ(accTurnLeft->FormatValue(), "Text 22");
        });
    }
};

TEST_F(ControlsPageTest, AcceptWritesTheKeysBack)
{
    PilotOptions& o = CurrentPilot().options;
    std::array<uint8_t, 16> expected = o.controlKeys;
    expected[0] = kA;
    expected[15] = 0xFF;
    BindFireToA();
    Keys({kUp, kEnter}); // up from the first key wraps to the button
    ExpectPage(400);
    Keys({kEsc, kEsc});
    EXPECT_EQ(RunOptionsRoom(hub_.get()), 0);
    EXPECT_EQ(o.controlKeys, expected);
}

TEST_F(ControlsPageTest, EscDiscardsTheChangedKeys)
{
    const std::array<uint8_t, 16> before = CurrentPilot().options.controlKeys;
    BindFireToA();
    Keys({kEsc, kEsc, kEsc});
    EXPECT_EQ(RunOptionsRoom(hub_.get()), 0);
    EXPECT_EQ(CurrentPilot().options.controlKeys, before);
}

TEST_F(RoomFormTest, OptionsAndControlsPagesAsDrawn)
{
    uint32_t options = 0, controls = 0;
    Check([&] { options = testsupport::FrameChecksum(screen_.display.Frame().data(), 640, 480, 640); });
    Keys({kC, kEnter});
    Check([&] { controls = testsupport::FrameChecksum(screen_.display.Frame().data(), 640, 480, 640); });
    Keys({kEsc, kEsc, kEsc});
    EXPECT_EQ(RunOptionsRoom(hub_.get()), 0);
    EXPECT_EQ(options, 0xc368e4a3u);
    EXPECT_EQ(controls, 0x525c7af9u);
}

TEST_F(RoomFormTest, DataRoomCallbacks)
{
    MenuFieldRec records[2];
    records[0].id = 0;
    records[1].id = 7;
    EXPECT_EQ(OnDataRoomNotify(0, records, MNE_ACTIVATE, 0), 0);
    EXPECT_EQ(OnDataRoomNotify(1, records, MNE_ACTIVATE, 0), 1);
    EXPECT_EQ(OnDataRoomNotify(0, records, MNE_VALUE_CHANGED, 0), 1);
    OnKeyEvent(1, 0x1E);
    OnKeyEvent(0, 0x1E);
    int32_t code = -1;
    EXPECT_EQ(OnDataRoomLeave(0, 0, 2, records, &code), 1);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(HasKeyStroke(), 0);
}

} // namespace
