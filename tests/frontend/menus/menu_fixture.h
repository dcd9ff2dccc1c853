// Shared fixture of the menu tests: test fonts and grey colour tables from an
// archive, a 640 x 480 frame screen under a sprite system, a recording sound
// system, the input layer through the screen driver, and a log of the
// callbacks a menu makes.
#pragma once

#include "engine/vss/color_tables.h"
#include "engine/vss/font.h"
#include "engine/vss/vss_system.h"
#include "frontend/frontend_context.h"
#include "frontend/menus/menu.h"
#include "support/archive_writer.h"
#include "support/color_table_writer.h"
#include "support/frame_checksum.h"
#include "support/frame_screen.h"
#include "support/sprite_res_writer.h"
#include "support/recording_sound_system.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"
#include "support/test_fonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// One callback a menu made, in a form that compares by value, so a test can check a whole sequence
// against a literal list with one EXPECT_EQ.
struct MenuCall {
    std::string what; // "notify", "open", "leave"
    int32_t field;
    int32_t arg; // event for notify, tag for open and leave
    bool operator==(const MenuCall&) const = default;
};

// The constructor builds everything a menu draws with or reports to, and a test then only fills a
// record table, adjusts header_ and calls Open.
class MenuTest : public ::testing::Test {
protected:
    MenuTest()
    {
        engine_.Open(vorn::test::ArchiveWriter()
                         .Add("FONT.Test", vorn::test::BuildFontResource(testsupport::MakeTestFont()))
                         .Add("FONT.Body", vorn::test::BuildFontResource(testsupport::MakeBodyFont()))
                         .Add("CT.Grey", testsupport::BuildColorTableResource(testsupport::GreyColorTables()))
                         .Add("SPR.Fill", vorn::test::BuildSpriteResource(
                                              {2, 0, {vorn::test::MakePatternFrame(40, 12, 1),
                                                      vorn::test::MakePatternFrame(40, 12, 4)}}))
                         .Add("SPR.Pic", vorn::test::BuildSpriteResource(
                                             {2, 0, {vorn::test::MakePatternFrame(9, 7, 2),
                                                     vorn::test::MakePatternFrame(9, 7, 5)}})));
        // The grey tables come from the archive, so this has to follow engine_.Open.
        InitColorTables();
        LoadColorTables("CT.Grey");
        ResetFrontend();
        font0_.Load("FONT.Test");
        font1_.Load("FONT.Body");
        sprites_.SetScreen(&screen_);
        // The sprite system stays locked between frames; Draw relies on this by unlocking first.
        sprites_.Lock();
        header_.sprites = &sprites_;
        header_.sound = &sound_;
        header_.priority = 0x100;
        header_.fonts[0] = &font0_;
        header_.fonts[1] = &font1_;
        header_.tickFlag = &tick_;
        log_ = &calls_;
        // A static outlives the test object, so a refusal set by an earlier test must be cleared
        // here.
        refuse_ = -1;
    }
    ~MenuTest() override
    {
        if (menu_) menu_->Close();
        menu_.reset();
        // One last frame after the menu is gone, while the screen and colour tables are still
        // there.
        Draw();
        sprites_.SetScreen(nullptr);
        FreeColorTables();
        log_ = nullptr;
    }

    // The menu works on the caller's records and on header_ directly, so the table must outlive it
    // and must not be resized. A second call builds the new menu before the old one is destroyed,
    // which leaves earlier references dangling; close the old menu first.
    Menu& Open(std::vector<MenuFieldRec>& table)
    {
        menu_ = std::make_unique<Menu>(static_cast<int32_t>(table.size()), table.data(), &header_);
        return *menu_;
    }
    void Draw()
    {
        sprites_.Unlock();
        sprites_.Lock();
    }
    // Draws first, so the sum covers changes made since the last frame.
    uint32_t FrameSum()
    {
        Draw();
        return testsupport::FrameChecksum(screen_.frame.data(), 640, 480, 640);
    }
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> names;
        for (const auto& p : sound_.plays) names.push_back(p.name);
        return names;
    }

    // A shadow-item button of the test font.
    static MenuFieldRec Button(const char* text, int32_t id, int32_t x, int32_t y)
    {
        MenuFieldRec r;
        r.kind = MFK_BUTTON;
        r.id = id;
        r.x = x;
        r.y = y;
        // Both nibbles 3 make x and y absolute: a button given 10, 40 gets that offset whatever
        // field precedes it.
        r.placement = 0x33;
        r.itemKind = MIK_SHADOW;
        // The cast only satisfies the record's type; a field that edits its text needs a writable
        // buffer, not a literal.
        r.text = const_cast<char*>(text);
        return r;
    }
    // Keeps the button's shadow item, so Bar() works on labels too.
    static MenuFieldRec Label(const char* text, int32_t x, int32_t y)
    {
        MenuFieldRec r = Button(text, -1, x, y);
        r.kind = MFK_STATIC;
        return r;
    }

    // Logs the call even when it answers 0 to refuse it.
    static int LogNotify(int32_t field, MenuFieldRec*, int32_t event, int32_t)
    {
        if (log_) log_->push_back({"notify", field, event});
        return refuse_ == event ? 0 : 1;
    }

    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    Font font0_;
    Font font1_;
    testsupport::FrameScreen screen_{640, 480};
    VSS_System sprites_{{0, 0, 4, 4}, 8, 256, 40};
    fixtures::RecordingSoundSystem sound_;
    // A test stores 1 to signal a tick, and Menu::Tick sets it back to 0.
    std::atomic<int32_t> tick_{0};
    MenuHeader header_;
    std::unique_ptr<Menu> menu_;
    std::vector<MenuCall> calls_;
    // Static because LogNotify has no object to reach; it points at the running test's calls_ and
    // is null between tests.
    static inline std::vector<MenuCall>* log_ = nullptr;
    static inline int32_t refuse_ = -1; // the notify event answered with 0
};
