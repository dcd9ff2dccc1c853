// Whole missions on the fixture installation: a hub mission flown with
// scripted keys is recorded as a film, and the film replays it with the same
// world hash after every step, however the frames are paced.
#include "flow/mission_rig.h"

#include "flow/frame_tick.h"
#include "game/film_file.h"

#include <gtest/gtest.h>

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
        ASSERT_TRUE(rig.PlayFilm());
        EXPECT_EQ(rig.hashes, live);
        EXPECT_EQ(rig.result.steps, recorded.steps);
        EXPECT_EQ(rig.result.seed, recorded.seed);
        EXPECT_EQ(rig.pilots().souls[0]->taken, (std::vector<int32_t>{179, 181}));
    }
}

} // namespace
} // namespace missiontest
