// Whole missions on the fixture installation: a hub mission flown with
// scripted keys is recorded as a film, and the film replays it with the same
// world hash after every step, however the frames are paced.
#include "support/mission_rig.h"

#include "flow/frame_tick.h"
#include "engine/services.h"
#include "support/temp_dir.h"
#include "engine/system/fatal.h"
#include "flow/flow_services.h"
#include "game/film_file.h"
#include "game/frame_packet.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace missiontest {
namespace {

std::vector<uint8_t> FileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Moves, turns, two digit commands, a pause and its end, the menu and the
// end of the mission through it.
void FlyAndQuit(testsupport::ScreenDriver& d)
{
    d.Wait(20).Down(kUp).Wait(30).Down(kRight).Wait(25).Up(kRight).Press(kDigit3).Wait(15).Up(kUp);
    d.Press(kDigit5).Wait(10).Press(kP).Wait(40).Press(kP).Wait(30).Down(kUp).Wait(20).Up(kUp);
    d.Press(kEsc).Wait(20).Press(kE).Wait(5).Press(kR);
}

TEST(MissionFilm, AMissionRecordedWithScriptedKeysReplaysBitForBitAtEveryPace)
{
    std::vector<uint64_t> live;
    std::vector<uint8_t> film;
    MissionResult recorded;
    {
        MissionRig rig;
        SetBonusObjectsOn(1); // "-bonus": the film keeps it as its flag 2
        rig.drive().Until(MissionUnderWayNow).Call([] {
            EXPECT_EQ(BonusFlag(), 1);
            EXPECT_EQ(RespawnMode(), 0);
        });
        FlyAndQuit(rig.drive());
        rig.RecordMission();
        live = rig.hashes;
        recorded = rig.result;
        EXPECT_EQ(rig.result.code, kMissionRunning) << "ended through the menu, objectives open";
        EXPECT_GT(rig.drawnFrames, 10);
        ASSERT_EQ(rig.pilots().souls.size(), 1u);
        EXPECT_EQ(rig.pilots().souls[0]->taken, (std::vector<int32_t>{179, 181}));
        EXPECT_EQ(rig.result.kills, 2);
        EXPECT_EQ(rig.kept.kept, 1);
        film = FileBytes(rig.gameDir() / "r" / "lastmiss.d");
    }
    GameSetup head;
    ASSERT_TRUE(ReadGameSetup(film.data() + kFilmSignatureSize, kGameSetupSize, head));
    EXPECT_EQ(head.bonus, 2);
    ASSERT_GT(live.size(), 100u);
    EXPECT_EQ(live.size(), recorded.steps + 0u) << "one hash per step, the first and the tear-down's included";
    ASSERT_TRUE(FilmBytesValid(film));

    for (int stride : {1, 3}) {
        SCOPED_TRACE(stride);
        MissionRig rig;
        std::filesystem::create_directories(rig.gameDir() / "r");
        {
            std::ofstream out(rig.gameDir() / "r" / "lastmiss.d", std::ios::binary);
            out.write(reinterpret_cast<const char*>(film.data()), static_cast<std::streamsize>(film.size()));
        }
        rig.drive().SetTicksPerPass(stride);
        // Without "-bonus" here the film alone decides: bonus objects on.
        SetBonusObjectsOn(0);
        rig.drive().Until(MissionUnderWayNow).Call([] {
            EXPECT_EQ(BonusFlag(), 1);
            EXPECT_EQ(RespawnMode(), 0) << "the film's 2 is not the respawn mode";
        });
        ASSERT_TRUE(rig.PlayFilm());
        EXPECT_EQ(rig.hashes, live);
        EXPECT_EQ(rig.result.steps, recorded.steps);
        EXPECT_EQ(rig.result.seed, recorded.seed);
        EXPECT_EQ(rig.pilots().souls[0]->taken, (std::vector<int32_t>{179, 181}));
    }
}

} // namespace
} // namespace missiontest

namespace missiontest {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A one-player run's film byte by byte: signature, set-up record, one name,
// the two markers, one record per step after a decode with chunks (frame
// number, player 0's packet, the end byte), the end marker.
TEST(MissionFilmBytes, AOnePlayerRunsFilmFollowsTheFormatAndPlaybackWritesNothing)
{
    MissionRig rig;
    SetPilotName(CurrentPilot(), "Ace");
    rig.drive().Wait(20).Down(kUp).Wait(12).Up(kUp).Press(kDigit3).Wait(10);
    rig.drive().Press(kEsc).Wait(20).Press(kE).Wait(5).Press(kR);
    rig.RecordMission();
    const std::filesystem::path path = rig.gameDir() / "r" / "lastmiss.d";
    const std::vector<uint8_t> film = FileBytes(path);
    ASSERT_GE(film.size(), kFilmHeadSize + kFilmNameSize + kFilmMarkersSize + 5);
    EXPECT_EQ(std::string(film.begin(), film.begin() + 16), "Vorn Demo File  ");
    GameSetup head;
    ASSERT_TRUE(ReadGameSetup(film.data() + 16, kGameSetupSize, head));
    EXPECT_EQ(head.playerCount, 1);
    EXPECT_EQ(head.localPlayer, 0);
    EXPECT_EQ(head.missionId, kHarbour);
    EXPECT_EQ(head.steps, rig.result.steps);
    EXPECT_EQ(head.kills, 1);
    EXPECT_EQ(head.score, 10);
    EXPECT_EQ(static_cast<uint32_t>(head.seed), rig.result.seed);
    EXPECT_EQ(FieldText(head.fileName), ".\\r\\lastmiss.d");
    const std::vector<uint8_t> name(film.begin() + kFilmHeadSize, film.begin() + kFilmHeadSize + kFilmNameSize);
    std::vector<uint8_t> expected(kFilmNameSize, 0);
    std::copy_n("Ace", 3, expected.begin());
    EXPECT_EQ(name, expected) << "the name zero-padded";

    size_t at = kFilmHeadSize + kFilmNameSize;
    EXPECT_EQ(U32(film, at), 0u);
    EXPECT_EQ(film[at + 4], kFilmRecordEnd);
    EXPECT_EQ(U32(film, at + 5), 1u);
    EXPECT_EQ(film[at + 9], kFilmRecordEnd);
    at += kFilmMarkersSize;
    uint32_t last = 1;
    bool quit = false;
    int records = 0;
    while (U32(film, at) != kFilmEndFrame) {
        const uint32_t frame = U32(film, at);
        EXPECT_GT(frame, last);
        EXPECT_EQ((frame - 2) % kRunsPerExchangeFrame, 4u) << "the step after each decode";
        last = frame;
        at += 4;
        ASSERT_EQ(film[at], 0) << "player 0's packet";
        const size_t length = film[at + 1];
        ASSERT_GT(length, 0u);
        quit = quit || film[at + 2] == kChunkPlayerQuits;
        at += 2 + length;
        ASSERT_EQ(film[at], kFilmRecordEnd);
        ++at;
        ++records;
    }
    EXPECT_TRUE(quit);
    EXPECT_GT(records, 3);
    EXPECT_EQ(film[at + 4], kFilmRecordEnd);
    EXPECT_EQ(at + 5, film.size()) << "nothing after the end marker";

    ASSERT_TRUE(rig.PlayFilm());
    EXPECT_EQ(FileBytes(path), film) << "playing and closing the film wrote nothing";
}

// A fatal error once the markers are written leaves a film that plays; one
// while the map's objects are built ("Lack of player spots!") leaves one
// without markers, which playback refuses, changing nothing. Each error ends
// its own process, as in the game; the film is kept where the test says.
constexpr const char* kKeepFilmVariable = "VORN_TEST_KEEP_FILM";
std::filesystem::path g_filmOfTheRun;

[[noreturn]] void KeepFilmAndEnd(const std::string& text)
{
    std::filesystem::copy_file(g_filmOfTheRun, std::getenv(kKeepFilmVariable));
    std::fprintf(stderr, "%s\n", text.c_str());
    std::_Exit(3);
}

void RunUntilFatal(const RigOptions& options, int fatalAtStep)
{
    MissionRig rig(options);
    InstallFlowServices(); // the fatal path closes the film through them
    InstallPlayerSoulServices(&rig.pilots());
    g_filmOfTheRun = rig.gameDir() / "r" / "lastmiss.d";
    SetFatalHandler(KeepFilmAndEnd);
    static int steps = 0, at = 0;
    steps = 0;
    at = fatalAtStep;
    SetMissionStepHook([] {
        if (++steps == at) FatalError("Broken test data!", "vorntest", 1);
    });
    rig.drive().Wait(10).Down(kUp);
    rig.RecordMission();
}

TEST(MissionFilmBytes, AFatalErrorLeavesAFilmThatPlaysOnlyOnceItsMarkersAreWritten)
{
    TempDir dir;
    // The process that dies runs this test again from the start: it keeps
    // the parent's place.
    setenv(kKeepFilmVariable, (std::filesystem::path(dir.Path()) / "kept.d").c_str(), 0);
    const std::filesystem::path kept = std::getenv(kKeepFilmVariable);
    EXPECT_EXIT(RunUntilFatal({}, 40), ::testing::ExitedWithCode(3), "Broken test data!");
    const std::vector<uint8_t> film = FileBytes(kept);
    EXPECT_TRUE(FilmBytesValid(film));
    EXPECT_GT(film.size(), kFilmHeadSize + kFilmNameSize + kFilmMarkersSize) << "the record of the key";

    std::filesystem::remove(kept);
    RigOptions noSpots;
    noSpots.spots = 0;
    EXPECT_EXIT(RunUntilFatal(noSpots, -1), ::testing::ExitedWithCode(3), "Lack of player spots!");
    unsetenv(kKeepFilmVariable);
    EXPECT_FALSE(FilmBytesValid(FileBytes(kept)));

    // Played from the game's films folder, each as it was left.
    ScopedWorkingDir cwd(dir.Path());
    std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "films");
    std::filesystem::copy_file(kept, std::filesystem::path(dir.Path()) / "films" / "spots.d");
    std::filesystem::remove(kept);
    GameSetup setup;
    SetFieldText(setup.fileName, "spots.d");
    setup.playerCount = 7;
    const GameSetup before = setup;
    EXPECT_EQ(OpenFilmPlayback(setup, 1), 0);
    EXPECT_EQ(setup, before);
    EXPECT_FALSE(FilmPlaying());
}

} // namespace
} // namespace missiontest

namespace missiontest {
namespace {

constexpr int kF = 0x21, kM = 0x32, kT = 0x14, kL = 0x26, kDown = 0x50, kLeft = 0x4B;

void MenuKeys(testsupport::ScreenDriver& d, std::initializer_list<int> keys)
{
    d.Press(kEsc).Until([] { return GetMissionFlow().menuOpen == 1; });
    for (int k : keys) d.Wait(6).Press(k);
    d.Until([] { return GetMissionFlow().menuOpen == 0; });
}

// The in-game menu changes the pilot, the cockpit and the view, never the
// world: a film made while it changed every option replays step for step.
TEST(MissionFilm, AFilmMadeWhileTheMenuChangedEveryOptionReplaysTheSameWorld)
{
    std::vector<uint64_t> live;
    std::vector<uint8_t> film;
    {
        MissionRig rig;
        PilotOptions& o = CurrentPilot().options;
        const PilotOptions before = o;
        testsupport::ScreenDriver& d = rig.drive();
        d.Until(MissionUnderWayNow).Down(kUp).Wait(10);
        MenuKeys(d, {kO, kF, kM, kS, kT, kEsc});
        d.Wait(10).Press(kDigit3).Wait(10);
        MenuKeys(d, {kL, kT, kDown, kRight, kDown, kDown, kLeft, kS, kLeft, kEsc});
        d.Wait(20).Up(kUp).Wait(10);
        d.Call([&] {
            EXPECT_EQ(o.effectsVolume, before.effectsVolume + 1);
            EXPECT_EQ(o.musicVolume, before.musicVolume + 1);
            EXPECT_NE(o.optionFlags, before.optionFlags);
            EXPECT_NE(o.option405, before.option405);
            EXPECT_NE(o.viewSizeLevel, before.viewSizeLevel);
            EXPECT_EQ(CurrentMission().lifeBars, 1);
        });
        d.Press(kEsc).Wait(20).Press(kE).Wait(5).Press(kR);
        rig.RecordMission();
        live = rig.hashes;
        film = FileBytes(rig.gameDir() / "r" / "lastmiss.d");
    }
    MissionRig rig;
    std::filesystem::create_directories(rig.gameDir() / "r");
    {
        std::ofstream out(rig.gameDir() / "r" / "lastmiss.d", std::ios::binary);
        out.write(reinterpret_cast<const char*>(film.data()), static_cast<std::streamsize>(film.size()));
    }
    ASSERT_TRUE(rig.PlayFilm());
    EXPECT_EQ(rig.hashes, live);
}

} // namespace
} // namespace missiontest
