// A mission flown the way the game flies it: the players' own souls in hero
// ships built from the map's ship template, every resource from the mission's
// archive. A recorded run replays with the same world hash after every step.
#include "support/mission_rig.h"

#include "engine/vos/vos_system.h"
#include "world/objects/projectiles.h"
#include "world/objects/vvorn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace missiontest {
namespace {

constexpr int kCtrl = 0x1D;

// Walks the current mission's object list and keeps the objects that are a T or derive from it.
// The pointers are borrowed and hold only while the mission does, so call it from within a running
// one.
template <class T>
std::vector<T*> MissionObjects()
{
    std::vector<T*> found;
    for (VOSObject* p = CurrentMission().objects->First(); p; p = p->next)
        if (auto* t = dynamic_cast<T*>(p)) found.push_back(t);
    return found;
}

std::vector<VVorn*> HeroShips() { return MissionObjects<VVorn>(); }

struct Position {
    int32_t x = 0, y = 0;
};

// Gives 0, 0 when there is no hero ship. Coordinates carry 16 fraction bits, so place 100 reads as
// 100 << 16.
Position HeroPosition()
{
    const std::vector<VVorn*> ships = HeroShips();
    return ships.empty() ? Position{} : Position{ships[0]->motion.x, ships[0]->motion.y};
}

// Ahead, a turn, fire, ahead again; the menu ends the mission.
void FlyFireAndQuit(testsupport::ScreenDriver& d, std::vector<Position>& seen, size_t& shots)
{
    // These calls only queue the script, which runs later inside RecordMission, so seen and shots
    // must outlive that call.
    d.Call([&] { seen.push_back(HeroPosition()); });
    d.Wait(10).Down(kUp).Wait(40).Down(kRight).Wait(15).Up(kRight).Down(kCtrl).Wait(30);
    // Counted while Ctrl is still down, since only bullets in the object list at that moment are
    // found.
    d.Call([&] { shots = MissionObjects<VBullet>().size(); });
    d.Up(kCtrl).Wait(20).Up(kUp);
    d.Call([&] { seen.push_back(HeroPosition()); });
    d.Press(kEsc).Wait(20).Press(kE).Wait(5).Press(kR);
}

TEST(HeroMission, ThePlayersHeroShipFliesFiresAndItsFilmReplaysBitForBit)
{
    RigOptions options;
    options.heroShips = true;
    std::vector<uint64_t> live;
    MissionResult recorded;
    std::string film;
    {
        MissionRig rig(options);
        std::vector<Position> seen;
        size_t hulls = 0, shots = 0;
        rig.drive().Until(MissionUnderWayNow).Call([&] { hulls = HeroShips().size(); });
        FlyFireAndQuit(rig.drive(), seen, shots);
        rig.RecordMission();
        live = rig.hashes;
        recorded = rig.result;
        EXPECT_EQ(hulls, 1u) << "the player's ship from its template";
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].x, 100 << 16) << "at its start place";
        EXPECT_EQ(seen[0].y, 120 << 16);
        EXPECT_NE(seen[1].x, seen[0].x) << "the arrow keys fly it";
        EXPECT_GT(shots, 0u) << "Ctrl fires its gun";
        EXPECT_TRUE(rig.pilots().souls.empty()) << "no stand-in pilot";
        EXPECT_EQ(rig.result.code, kMissionRunning);
        EXPECT_GT(rig.drawnFrames, 10);
        // The film is read into memory before this rig and its game directory go out of scope.
        std::ifstream in(rig.gameDir() / "r" / "lastmiss.d", std::ios::binary);
        film.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(live.size(), 100u);

    MissionRig rig(options);
    // The temporary stream closes at the end of this statement, so the film is complete on disk
    // before PlayFilm opens it.
    std::ofstream(rig.gameDir() / "r" / "lastmiss.d", std::ios::binary) << film;
    ASSERT_TRUE(rig.PlayFilm());
    EXPECT_EQ(rig.hashes, live);
    EXPECT_EQ(rig.result.steps, recorded.steps);
    EXPECT_EQ(rig.result.score, recorded.score);
}

} // namespace
} // namespace missiontest
