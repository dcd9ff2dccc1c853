// The film library's rows: which cells a record fills, in both column sets.
#include "frontend/hub/film_rows.h"

#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/list_cell.h"
#include "game/frame_packet.h"
#include "game/startup.h"
#include "support/archive_writer.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/resource_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds film library rows from hand-filled records, using a hub loaded with fixture resources,
// and scans the returned pixels for ink. The archive has to be opened before hub_.Load(0), since
// the hub's fonts come out of it, and the tests ask the same hub for font 10 to learn the expected
// row height. Cells are judged by where ink falls, not by which letters it forms. The rows a test
// makes are given back with FreeListRow.
class FilmRowsTest : public ::testing::Test {
protected:
    FilmRowsTest()
    {
        ResetStartupState();
        vorn::test::ArchiveWriter a;
        fixture::HubResourceDesc desc;
        desc.languageSuffix = "";
        fixture::AddHubResources(a, desc);
        engine_.Open(a);
        hub_.Load(0);
    }
    // Whether any pixel of the row is set in columns [x0, x1).
    static bool Inked(const MapPattern* row, int32_t x0, int32_t x1)
    {
        // Pixels lie row after row with the width as stride. x also stops at the row's width, so a
        // range beyond the right edge counts as blank instead of running into the next line.
        for (int32_t y = 0; y < row->height; ++y)
            for (int32_t x = x0; x < x1 && x < row->width; ++x)
                if (row->pixels[y * row->width + x]) return true;
        return false;
    }

    vorn::test::ResourceEngine engine_;
    testsupport::FrontendScreenScope screen_;
    EOM_Data hub_;
};

TEST_F(FilmRowsTest, TheMissionRowShowsPilotDayMissionPlayersAndScore)
{
    GameSetup r;
    r.pilotName.fill('N'); // no terminator: the name ends with its field
    // Three numbers packed into one: 3 from bit 16 up, 2 in the second byte and 5 in the lowest,
    // giving 0x030205.
    r.missionId = (3 << 16) | (2 << 8) | 5;
    r.playerCount = 3;
    r.score = 77;
    MapPattern* row = MakeFilmMissionRow(r, &hub_);
    EXPECT_EQ(row->width, 380);
    EXPECT_EQ(row->height, hub_.GetFont(10)->TextHeight("1"));
    for (auto [x0, x1] : {std::pair{0, 120}, {120, 180}, {180, 240}, {260, 300}, {300, 380}})
        EXPECT_TRUE(Inked(row, x0, x1)) << x0;
    FreeListRow(row);
}

TEST_F(FilmRowsTest, ThePlayRowLeavesOutNamesBeginningWithADot)
{
    GameSetup r;
    r.steps = 6480;
    std::memcpy(r.fileName.data(), "MISSION1.d", 10);
    MapPattern* named = MakeFilmPlayRow(r, &hub_);
    EXPECT_EQ(named->width, 320);
    EXPECT_TRUE(Inked(named, 0, 120));
    EXPECT_TRUE(Inked(named, 200, 320));
    // Six bytes take in the terminator, which cuts off what is left of MISSION1.d in the field.
    std::memcpy(r.fileName.data(), ".\\r\\x", 6);
    MapPattern* dotted = MakeFilmPlayRow(r, &hub_);
    EXPECT_FALSE(Inked(dotted, 200, 320));
    FreeListRow(named);
    FreeListRow(dotted);
}

TEST_F(FilmRowsTest, HeadingsOfBothSetsAreOneListLineHigh)
{
    for (auto [set, width] : {std::pair{0, 560}, {1, 500}}) {
        MapPattern* row = MakeFilmHeaderRow(&hub_, set);
        EXPECT_EQ(row->width, width);
        EXPECT_EQ(row->height, hub_.GetFont(10)->TextHeight("1"));
        FreeListRow(row);
    }
}

} // namespace
