// The helicopters: the classes the factory builds, the rotor that turns only
// above 3.0, the MI666's frames, the climbing shadow, the gun flashes, and
// the deaths: a falling wreck above 3.0, the crash animation at or below it,
// neither when silent; none frees what it does not own.
#include "world/objects/units/vchopters.h"

#include "common/fixed.h"
#include "support/chopper_fixture.h"
#include "support/fixture_world.h"
#include "support/world_queries.h"
#include "world/core/mission_world.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/objects/vdeath.h"
#include "world/painters/guns_painter.h"
#include "world/painters/object_painters.h"
#include "world/painters/static_painters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace worldtest {
namespace {

class Choppers : public ::testing::Test {
protected:
    Choppers() { LoadChopperResources(fixture); }

    // Builds the unit without stepping the world, so it is not yet inserted. The record is stored
    // first and referenced only afterwards, because growing the vector may move its elements. The
    // cast is unchecked: the record's kind must be a helicopter.
    VChopter* Build(MapRecord record)
    {
        records.push_back(std::move(record));
        MapRecord& r = records.back();
        return reinterpret_cast<VChopter*>(
            BuildMapObjects(r.kind, static_cast<int32_t>(r.bytes.size()), r.bytes.data(), nullptr, nullptr, -1));
    }
    // The step that brings the unit into the world also runs the world once, so tests that count
    // steps begin after it.
    VChopter* Insert(MapRecord record)
    {
        VChopter* c = Build(std::move(record));
        fixture.Step();
        return c;
    }
    template <class T>
    std::vector<T*> Objects()
    {
        return ObjectsOf<T>(fixture);
    }
    template <class T>
    std::vector<T*> Painters()
    {
        return PaintersOf<T>(fixture);
    }

    FixtureWorld fixture;
    // Members are destroyed in reverse order, so the records go before the fixture. Whatever the
    // world does while it is torn down cannot rely on their bytes.
    std::vector<MapRecord> records;
};

TEST_F(Choppers, TheFactoryBuildsEachClassWithItsAnswersAndPainters)
{
    // The shadow values are 16.16: 0x16A06C is about 22.63 pixels, and the MI666's 0x20A06C is
    // exactly ten more. The guns name is used only to tell whether a guns painter is expected.
    struct Row {
        int32_t kind;
        const char* name;
        intptr_t burst, score, picture;
        uint8_t matrix;
        const char* guns;
        int32_t gunsPriority;
        Fixed shadow;
    } rows[] = {
        {MAP_MI24, "MI24_Chopter", 2, 0x1000, 3, 5, "MI24_Guns.Data", 0x5FFFF, 0x16A06C},
        {MAP_MI24_CPF, "MI24_ChopterCPF", 2, 0x1000, 3, 5, "MI24_Guns.Data", 0x5FFFF, 0x16A06C},
        {MAP_MI99, "MI99_Chopter", 3, 0x600, 1, 5, "MI99Guns.Data", 0x60001, 0x16A06C},
        {MAP_MI666, "MI666_Chopter", 9, 0x2800, 10, 1, nullptr, 0, 0x20A06C},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MapRecord r = ChopperRecord(row.kind, 100, 100, 50);
        r.Set(MR_PART_FLAGS, 0x30);
        VChopter* c = Insert(r);
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(reinterpret_cast<const char*>(c->HandleMessage(OM_GET_NAME, 0)), row.name);
        EXPECT_EQ(c->HandleMessage(OM_GET_MEDIUM, 0), 4);
        EXPECT_EQ(c->HandleMessage(OM_GET_BURST_KIND, 0), row.burst);
        EXPECT_EQ(c->HandleMessage(OM_GET_SCORE_VALUE, 0), row.score);
        EXPECT_EQ(c->HandleMessage(OM_GET_TARGET_PICTURE, 0), row.picture);
        EXPECT_EQ(c->frameMatrix.n, row.matrix);
        auto* painter = dynamic_cast<MatrixPainter_OS*>(c->mainPainter);
        ASSERT_NE(painter, nullptr);
        EXPECT_STREQ(painter->name, row.name);
        EXPECT_EQ(painter->priority, 0x60000);
        EXPECT_EQ(painter->markerKind, 3u);
        EXPECT_EQ(painter->altitude, row.shadow);
        EXPECT_EQ(painter->shadowFlag, 1);
        if (row.guns) {
            ASSERT_NE(c->guns, nullptr);
            // The painter of the unit has priority 0x60000, so the MI24's guns sit one below it
            // and the MI99's one above.
            EXPECT_EQ(c->guns->priority, row.gunsPriority);
            EXPECT_EQ(c->guns->unitPainter, painter);
        } else {
            EXPECT_EQ(c->guns, nullptr);
        }
        // Each unit leaves before the next row, so the rows do not share a world with earlier
        // helicopters.
        c->Remove();
        fixture.Step();
    }
    // A score written in the record takes the place of the class's own value. The unit answers
    // this without being inserted, so Build is enough.
    MapRecord scored = ChopperRecord(MAP_MI99, 0, 0, 50);
    scored.Set(MR_SCORE_VALUE, 1234);
    EXPECT_EQ(Build(scored)->HandleMessage(OM_GET_SCORE_VALUE, 0), 1234);
}

TEST_F(Choppers, TheRotorSwapsAbove3AtTheFirstPreStepThenEvery7Steps)
{
    VChopter* c = Insert(ChopperRecord(MAP_MI24, 100, 100, 3));
    ASSERT_EQ(c->altitudeBody.x, 0x30000);
    // The rotor is animated by pointing the matrix at one of two cell arrays, so a swap shows as a
    // changed pointer and the cells need not be compared.
    const uint8_t* start = c->frameMatrix.cells;
    EXPECT_EQ(start, c->rotorA);
    EXPECT_EQ(c->rotorB[24], 49);
    // Twenty steps cover more than two periods of 7, so a turning rotor could not go unnoticed.
    for (int i = 0; i < 20; ++i) fixture.Step();
    EXPECT_EQ(c->frameMatrix.cells, start) << "parked at 3.0: a still rotor";

    // This is the smallest value above 3.0, which shows that the comparison is strict.
    c->altitudeBody.x = 0x30001;
    std::vector<int> swaps;
    const uint8_t* last = c->frameMatrix.cells;
    for (int i = 1; i <= 22; ++i) {
        fixture.Step();
        if (c->frameMatrix.cells != last) swaps.push_back(i);
        last = c->frameMatrix.cells;
    }
    // The first swap comes at once because no waiting time is left over from parking. The others
    // follow 7 steps apart, and 22 steps end exactly on the fourth.
    EXPECT_EQ(swaps, (std::vector<int>{1, 8, 15, 22}));
}

TEST_F(Choppers, TheMI666CyclesNineFramesEveryFourthFrameAbove3)
{
    VChopter* c = Insert(ChopperRecord(MAP_MI666, 100, 100, 10));
    std::vector<int> frames;
    for (int i = 0; i < 48; ++i) {
        fixture.Step();
        // The frame is sampled once for every four counts, when it is due to change. Successive
        // samples must then differ by one, with 8 followed by 0.
        if ((FrameCounter() & 3) == 0) frames.push_back(c->frameMatrix.cells[0]);
    }
    ASSERT_GE(frames.size(), 10u);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], (frames[i - 1] + 1) % 9);
    // At exactly 3.0 the cycle must hold, and 12 steps would give it three chances to advance.
    c->altitudeBody.x = 0x30000;
    const int frame = c->frameMatrix.cells[0];
    for (int i = 0; i < 12; ++i) fixture.Step();
    EXPECT_EQ(c->frameMatrix.cells[0], frame);
}

TEST_F(Choppers, TheShadowFollowsTheAltitudeWithFlagBit4)
{
    MapRecord r = ChopperRecord(MAP_MI99, 100, 100, 40);
    r.Set(MR_FLAGS, 0x10);
    VChopter* c = Insert(r);
    auto* painter = dynamic_cast<MatrixPainter_OS*>(c->mainPainter);
    for (Fixed a : {Fixed{0x280007}, Fixed{0x30001}, Fixed{7}}) {
        c->altitudeBody.x = a;
        fixture.Step();
        // The altitude is read back after the step, since the step may change it. An eighth of it
        // plus 4.0 is the shadow: 0x280007 / 8 is 0x50000 with the rest dropped, and the sum is
        // 0x90000, or 9.0.
        EXPECT_EQ(painter->altitude, c->altitudeBody.x / 8 + 0x40000);
    }
    VChopter* plain = Insert(ChopperRecord(MAP_MI99, 200, 100, 40));
    fixture.Step();
    // Without the flag the shadow keeps the class's fixed value, although this unit flies at 40.
    EXPECT_EQ(dynamic_cast<MatrixPainter_OS*>(plain->mainPainter)->altitude, 0x16A06C);
}

TEST_F(Choppers, EveryFlashPointOfTheClassLightsWhateverTheGun)
{
    VChopter* mi24 = Insert(ChopperRecord(MAP_MI24, 100, 100, 50));
    VChopter* mi99 = Insert(ChopperRecord(MAP_MI99, 150, 100, 50));
    auto states = [](GunsPainter* g, int n) { return std::vector<int32_t>(g->states, g->states + n); };
    // The gun numbers differ on purpose, and the stop below names another gun than the one fired:
    // all four points of the MI24 and both of the MI99 answer to whichever number comes in.
    mi24->OnGunFired(2);
    mi99->OnGunFired(0);
    EXPECT_EQ(states(mi24->guns, 4), (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(states(mi99->guns, 2), (std::vector<int32_t>{1, 1}));
    mi24->OnGunStopped(1);
    EXPECT_EQ(states(mi24->guns, 4), (std::vector<int32_t>{3, 3, 3, 3}));
}

TEST_F(Choppers, AboveThreeAWreckFallsAtThreeItCrashesSilentNeither)
{
    struct Case {
        const char* name;
        Fixed altitude;
        int32_t quiet;
        size_t wrecks, crashes;
    } cases[] = {
        {"just above 3.0", 0x30001, 0, 1, 0},
        {"at 3.0", 0x30000, 0, 0, 1},
        {"silent above", 0x300000, 1, 0, 0},
        {"silent on the ground", 0x10000, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.Paint();
        // Crash painters of earlier cases may still be in the list, so crashes are counted as a
        // difference. Wrecks can be counted directly, because each case ends by stepping until
        // none is left.
        const size_t crashesBefore = Painters<StaticPainterS>().size();
        VChopter* chopper = Insert(ChopperRecord(MAP_MI24, 300, 200, 20, 64));
        chopper->altitudeBody.x = c.altitude;
        // A heading just short of 0x40000 tells rounding from cutting off, which would give 63.
        chopper->motion.heading = 0x3FFF0; // rounds to 64
        chopper->Die(c.quiet);
        fixture.Step();
        fixture.Paint();
        const std::vector<VDeathAir*> wrecks = Objects<VDeathAir>();
        EXPECT_EQ(wrecks.size(), c.wrecks);
        const std::vector<StaticPainterS*> crashes = Painters<StaticPainterS>();
        EXPECT_EQ(crashes.size() - crashesBefore, c.crashes);
        if (c.crashes) {
            EXPECT_STREQ(crashes.back()->name, "MI24_Chopter.Blow");
            EXPECT_EQ(crashes.back()->priority, 0xFFF);
        }
        if (c.wrecks) {
            VDeathAir* wreck = wrecks[0];
            EXPECT_STREQ(wreck->name, "MI24_Chopter.Blow");
            // 160 / 100 is 1.6, and 1.6 * 65536 = 104857.6 is cut to 104857, which is 0x19999.
            EXPECT_EQ(wreck->parameters.At(0x00), 0x19999) << "160 pixels in 100 steps";
            EXPECT_EQ(wreck->parameters.At(0x20), 0x19999);
            // It drifts about 160 pixels along the helicopter's heading.
            const Fixed x0 = wreck->body.x, y0 = wreck->body.y;
            for (int i = 0; i < 60; ++i) fixture.Step();
            // The wreck pointer is good only while the object lives, so this stops the test before
            // the position is read from one that has gone.
            ASSERT_FALSE(Objects<VDeathAir>().empty());
            const double dx = (wreck->body.x - x0) / 65536.0, dy = (wreck->body.y - y0) / 65536.0;
            // Comparing squares avoids the root: the wreck must have gone more than 60 pixels,
            // where 60 steps at 1.6 would make 96.
            EXPECT_GT(dx * dx + dy * dy, 60.0 * 60.0);
        }
        while (!Objects<VDeathAir>().empty()) fixture.Step();
    }
}

// Nothing is asserted here. The check is the teardown itself, where a unit that freed memory it
// does not own would bring the run down or be caught by a memory checker.
TEST_F(Choppers, OnesDeletedUnremovedFreeNothingTheyDoNotOwn)
{
    // Built and never inserted; inserted and left to the world's end.
    Build(ChopperRecord(MAP_MI24, 100, 100, 20));
    Insert(ChopperRecord(MAP_MI99, 120, 100, 20));
    Insert(ChopperRecord(MAP_MI666, 140, 100, 20));
}

} // namespace
} // namespace worldtest
