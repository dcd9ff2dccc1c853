// The top-gun view: what keeps it open, what ends it, and the rows it builds.
#include "frontend/hub/top_gun_view.h"

#include "engine/system/mouse.h"
#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/sprite.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/list_cell.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "game/top_gun.h"
#include "support/archive_writer.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class TopGunViewTest : public ::testing::Test {
protected:
    TopGunViewTest()
    {
        ResetStartupState();
        vorn::test::ArchiveWriter a;
        fixture::HubResourceDesc desc;
        desc.languageSuffix = ""; // no text table: the language suffix is empty
        desc.fontLineHeight = 10;
        fixture::AddHubResources(a, desc);
        engine_.Open(a);
        hub_.Load(0);
    }

    bool FadedIn() const
    {
        return std::equal(screen_.palette.Current(), screen_.palette.Current() + 768, screen_.palette.Source());
    }
    bool FadedOut() const
    {
        return std::all_of(screen_.palette.Current(), screen_.palette.Current() + 768, [](uint8_t c) { return c == 0; });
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
        const int32_t before = hub_.cursorSprite->showCounter;
        bool shown = true;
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
    std::copy(std::begin(name), std::end(name), r.name.begin());
    r.score = 1234;
    MapPattern* row = MakeTopGunRecordRow(r, false, &hub_);
    EXPECT_EQ(row->height, hub_.GetFont(7)->TextHeight("1"));
    int inked[3] = {};
    for (int32_t y = 0; y < row->height; ++y)
        for (int32_t x = 0; x < 590; ++x)
            if (row->pixels[y * 590 + x]) ++inked[x < 100 ? 0 : x < 310 ? 1 : 2];
    EXPECT_EQ(inked[0], 0);
    EXPECT_GT(inked[1], 0);
    EXPECT_GT(inked[2], 0);
    FreeListRow(row);
}

TEST_F(TopGunViewTest, TheDefaultTableStandsAtItsRowsBetweenFades)
{
    // Hub font 7 is 10 high: the records stand at 70 + i * 13. Without a text
    // table the headings are empty, so the first inked lines are the records'.
    std::vector<int32_t> starts;
    bool inDuringWait = false;
    drive_.Wait(150).Call([&] {
        inDuringWait = FadedIn();
        const std::vector<uint8_t> f = screen_.display.Frame();
        bool before = false;
        for (int32_t y = 50; y < 240; ++y) {
            bool inked = false;
            for (int32_t x = 20; x < 610 && !inked; ++x) {
                const uint8_t c = f[static_cast<size_t>(y) * 640 + x];
                inked = c >= 160 && c < 224; // glyph colours, not the hub's picture
            }
            if (inked && !before) starts.push_back(y);
            before = inked;
        }
    }).Press(0x1C);
    ShowTopGunTable(&hub_);
    EXPECT_TRUE(inDuringWait);
    EXPECT_TRUE(FadedOut());
    std::vector<int32_t> rows;
    for (int i = 1; i <= 10; ++i) rows.push_back(70 + i * 13);
    EXPECT_EQ(starts, rows); // 83, 96, ...
}

TEST(TopGunPilotRowTest, OnlyThePlaceThatStillHoldsThePilotsName)
{
    TopGunTable table{};
    auto name = [&](int i, const char* n) {
        table[static_cast<size_t>(i)].name.fill(0);
        std::copy(n, n + std::strlen(n), table[static_cast<size_t>(i)].name.begin());
    };
    name(3, "Ace");
    name(4, "Bob");
    PilotRecord pilot;
    SetPilotName(pilot, "Ace");
    const struct {
        int32_t place, row;
    } cases[] = {{3, 3}, {4, -1}, {-1, -1}, {10, -1}, {12, -1}, {0, -1}};
    for (const auto& c : cases) {
        pilot.options.topGunPlaces[kPlaceOverall] = c.place;
        EXPECT_EQ(TopGunPilotRow(table, pilot), c.row) << c.place;
    }
}

} // namespace
