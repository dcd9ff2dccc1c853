// The top-gun view: what keeps it open, what ends it, and the rows it builds.
#include "frontend/hub/top_gun_view.h"

#include "engine/system/mouse.h"
#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/sprite.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/list_cell.h"
#include "game/startup.h"
#include "game/top_gun.h"
#include "support/archive_writer.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"

#include <gtest/gtest.h>

namespace {

// Loads variant 0 of the hub from a fixture archive. The view and its rows take their fonts and
// cursor from this EOM_Data, so it must be loaded before any of them is made.
class TopGunViewTest : public ::testing::Test {
protected:
    TopGunViewTest()
    {
        ResetStartupState();
        vorn::test::ArchiveWriter a;
        fixture::HubResourceDesc desc;
        desc.languageSuffix = ""; // no text table: the language suffix is empty
        fixture::AddHubResources(a, desc);
        engine_.Open(a);
        hub_.Load(0);
    }

    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
    EOM_Data hub_;
};

TEST_F(TopGunViewTest, ReleasesMovesAndHelpKeepItAKeyOrAClickEndsIt)
{
    for (int end = 0; end < 2; ++end) {
        SCOPED_TRACE(end);
        SetMouseCursor(100, 200);
        // A known position, which the view must put back although the script moves the mouse while
        // it is open.
        const int32_t before = hub_.cursorSprite->showCounter;
        bool shown = true;
        // A key release, a mouse move and the help key come first. If one of them closed the view,
        // the check that follows would find the cursor's counter already restored.
        drive_.Wait(150).Up(0x1E).Move(5, 5).Press(0x3B).Wait(3).Call([&] {
            shown = hub_.cursorSprite->showCounter == before - 1;
        });
        if (end == 0)
            drive_.Press(0x1E);
        else
            drive_.Mouse(0x02);
        ShowTopGunTable(&hub_);
        EXPECT_TRUE(drive_.ScriptDone());
        EXPECT_TRUE(shown); // the cursor hidden while the view was open
        EXPECT_EQ(hub_.cursorSprite->showCounter, before);
        EXPECT_EQ(GetMouseCursor().x, 100);
        EXPECT_EQ(GetMouseCursor().y, 200);
    }
}

TEST_F(TopGunViewTest, RowsAreOneLineOfTheirFontAndTheFullWidth)
{
    MapPattern* header = MakeTopGunHeaderRow(&hub_);
    EXPECT_EQ(header->width, 590);
    EXPECT_EQ(header->height, hub_.GetFont(12)->TextHeight("1"));
    FreeListRow(header);
    TopGunRecord r;
    r.grade = 9; // no grade text
    const char name[] = "Pilot";
    // std::end(name) lies past the terminating zero, so the terminator is copied as well.
    std::copy(std::begin(name), std::end(name), r.name.begin());
    r.score = 1234;
    MapPattern* row = MakeTopGunRecordRow(r, false, &hub_);
    EXPECT_EQ(row->height, hub_.GetFont(7)->TextHeight("1"));
    int inked[3] = {};
    // Sorts the inked pixels into three column ranges, split at 100 and 310. Grade 9 has no text
    // and must leave the first empty, while the name and the score ink the other two.
    for (int32_t y = 0; y < row->height; ++y)
        for (int32_t x = 0; x < 590; ++x)
            if (row->pixels[y * 590 + x]) ++inked[x < 100 ? 0 : x < 310 ? 1 : 2];
    EXPECT_EQ(inked[0], 0);
    EXPECT_GT(inked[1], 0);
    EXPECT_GT(inked[2], 0);
    FreeListRow(row);
}

} // namespace
