/*
 * Checks how a mission's end state becomes a result code and score, and what a fatal error leaves
 * of a film being recorded. The fixture gives each test a text table, one loaded campaign and a
 * mission world, and its tear-down detaches the global mission flow again. One test sets the
 * world's masks by hand and reads the filled result; the other records a film, raises a fatal
 * error and plays the film back. Mission flow and film are global state, so the run flag and the
 * closing of films must be kept in order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/system/engine_context.h"
#include "engine/system/fatal.h"
#include "flow/flow_services.h"
#include "flow/mission_run.h"
#include "game/campaign.h"
#include "game/film_file.h"
#include "game/game_test_base.h"
#include "game/mission_flow.h"
#include "game/text_table.h"
#include "support/archive_writer.h"
#include "support/campaign_writer.h"
#include "support/game_files_writer.h"
#include "support/resource_fixture.h"

namespace {

class MissionRunTest : public GameDirTest {
protected:
    void SetUp() override
    {
        GameDirTest::SetUp();
        std::filesystem::create_directories(dir() / "films");
        fixture::WriteBytes(dir() / "r" / "pstr.001", fixture::TextTableBytes(fixture::FixtureTexts()));
        LoadTextTable(1);
        vorn::test::ArchiveWriter archive;
        fixture::AddCampaign(archive, fixture::BuildCampaign(fixture::TinyCampaign(0)));
        engine_.Open(archive);
        // The campaigns are read from the opened archive, so this has to follow Open.
        LoadCampaigns();
    }
    void TearDown() override
    {
        CloseFilm(nullptr, nullptr);
        MissionFlow& f = GetMissionFlow();
        f.running = 0;
        // The film test points params and result at its own locals, which are gone by now; the
        // global flow must not keep those addresses.
        f.params = nullptr;
        f.result = nullptr;
        FreeCampaigns();
        GameDirTest::TearDown();
    }

    vorn::test::ResourceEngine engine_;
    ScopedMissionWorld mission_;
};

TEST_F(MissionRunTest, TheResultCodeFollowsTheObjectivesTheFailingBitsTheDefaultMissionAndTheMenu)
{
    struct Case {
        const char* what;
        uint32_t objectives, state, failing;
        int32_t live, missionId;
        bool menu6;
        int32_t code, score;
    };
    // With objectives 3, state 7 holds both bits and wins although failing bit 4 is set too. State
    // 5 lacks bit 2 and holds bit 4, so it fails. State 1 holds neither, so the count of live
    // players decides between failed and running. The default mission gets no 1500 even with an
    // empty objectives mask.
    const Case cases[] = {
        {"no objectives count as all done", 0, 0, 0, 1, 0, false, kMissionWon, 100 + 1500},
        {"all done, failing too", 3, 7, 4, 1, 0, false, kMissionWon, 100 + 1500},
        {"failing bit", 3, 5, 4, 1, 0, false, kMissionFailed, 100},
        {"no player lives", 3, 1, 4, 0, 0, false, kMissionFailed, 100},
        {"ended otherwise", 3, 1, 4, 1, 0, false, kMissionRunning, 100},
        {"the default mission", 0, 0, 0, 1, kDefaultMission, false, kDefaultMissionRun, 100},
        {"menu 6 even when won", 0, 0, 0, 1, 0, true, kMissionRestart, 100 + 1500},
        {"menu 6 in the default mission", 3, 1, 0, 1, kDefaultMission, true, kMissionRestart, 100},
    };
    for (const Case& c : cases) {
        mission_->objectivesMask = c.objectives;
        mission_->missionState = c.state;
        mission_->failingMask = c.failing;
        mission_->playersInGame = c.live;
        mission_->frameCounter = 4321;
        mission_->gameSeed = 99;
        MissionParams params;
        params.missionId = c.missionId;
        MissionResult result;
        result.score = 100;
        FillMissionResult(params, result, c.menu6);
        EXPECT_EQ(result.code, c.code) << c.what;
        EXPECT_EQ(result.score, c.score) << c.what;
        EXPECT_EQ(result.steps, 4321) << c.what;
        EXPECT_EQ(result.seed, 99u) << c.what;
        EXPECT_EQ(result.state, c.state) << c.what;
        EXPECT_EQ(result.failingMask, c.failing) << c.what;
    }
}

// A fatal error while a mission runs closes its film with the run's
// records, so the film plays up to there.
TEST_F(MissionRunTest, AFatalErrorDuringARunLeavesAFilmThatPlays)
{
    ScopedEngineContext context;
    InstallFlowServices();
    MissionParams params;
    params.missionId = 0x00000100;
    params.difficulty = 1;
    MissionResult result;
    result.code = 1;
    result.steps = 77;
    MissionFlow& f = GetMissionFlow();
    // The fatal path has no arguments for these records; it finds them through the global flow.
    f.params = &params;
    f.result = &result;
    f.running = 1;
    std::memcpy(mission_->players.names[0], "Ace", 4);

    GameSetup setup;
    setup.playerCount = 1;
    SetFieldText(setup.fileName, "crash.d");
    ASSERT_EQ(OpenFilmRecord(setup, kFilmBufferSize), 1);
    for (uint32_t frame : {0u, 1u}) {
        FilmWriteFrame(frame);
        FilmWriteEnd();
    }
    EXPECT_THROW(FatalError("Broken map data X!", "vornmap", 1), FatalErrorException);
    EXPECT_FALSE(FilmRecording());
    // Only the flag is cleared: params and result stay set, so the second fatal error below shows
    // that the flag alone decides whether the film is closed.
    f.running = 0;

    GameSetup played;
    SetFieldText(played.fileName, "crash.d");
    ASSERT_EQ(OpenFilmPlayback(played, 1), 1);
    // 77 comes from the result record, not from the two frames written above.
    EXPECT_EQ(played.steps, 77);
    EXPECT_EQ(played.missionId, 0x100);
    EXPECT_EQ(played.difficulty, 1);
    CloseFilm(nullptr, nullptr);

    // Outside a run the fatal path leaves a film alone.
    ASSERT_EQ(OpenFilmRecord(setup, kFilmBufferSize), 1);
    EXPECT_THROW(FatalError("Elsewhere!", "vornmisc", 1), FatalErrorException);
    EXPECT_TRUE(FilmRecording());
    CloseFilm(nullptr, nullptr);
}

} // namespace
