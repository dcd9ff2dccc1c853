// The movement behaviours: paths flown by real units in the fixture world
// (the visiting order with a golden per-step trace, the end of a path, the
// go-to, wait-and-jump, resuming from the stored form), the dive, and the
// tables of arrival, steering and turn rates on a bare think block.
#include "world/ai/movement_behaviors.h"

#include "behavior_fixture.h"
#include "support/fatal_expect.h"
#include "world/core/mission_world.h"
#include "world/painters/vbirth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace worldtest {
namespace {

// Checks path and dive behaviours at two levels. Tests on the Paths fixture mostly hand a
// behaviour to a soul, put the soul in a unit and advance the whole world with fixture.Step,
// reading the behaviour's state after each step. The PathTables tests mostly skip the world:
// FlyingPath presets the state and calls Act directly, so one call shows one decision. World tests
// share the released flag, which each soul is pointed at; once it is set, the loops stop reading
// the behaviour. PathSpec feeds MakePath, with two point values for each record.
struct PathSpec {
    std::vector<int32_t> points; // whole pixels
    std::vector<WaypointRec> records;
};

WaypointRec Leg(int32_t speed)
{
    // Only the leg speed is set here; tests that need an action at a point write it into the
    // record afterwards. Speeds are 16.16 fixed point, so 0x10000 is one pixel per step and
    // 0x18000 one and a half.
    WaypointRec r;
    r.legSpeed = speed;
    return r;
}

// Three points of a triangle, legs of one pixel per step.
PathSpec Triangle()
{
    PathSpec s;
    // Flat x, y pairs: (160,100), (160,180), (90,140). The sides are 80, about 80.6 and about 80.6
    // pixels, so a lap is roughly 241 pixels and the limit of 2000 steps leaves ample room for the
    // visits the tests wait for.
    s.points = {160, 100, 160, 180, 90, 140};
    s.records = {Leg(0x10000), Leg(0x10000), Leg(0x10000)};
    return s;
}

PathBehaviorA* MakePath(const PathSpec& s, int32_t loop, const int32_t* start = nullptr)
{
    // The point count passed on is the number of records, so points must hold at least twice as
    // many values. The converted array lives only until this function returns.
    std::vector<int32_t> fixed;
    for (int32_t v : s.points) fixed.push_back(IntToFixed(v));
    return new PathBehaviorA(fixed.data(), s.records.data(), static_cast<int32_t>(s.records.size()), loop, start);
}

// Folds one value into a running 64-bit FNV-1a hash, low byte first, xor before multiply. The
// result depends on the order of the calls as well as on the values, so a swapped pair of steps
// changes the digest too.
uint64_t Mix(uint64_t h, int32_t v)
{
    for (int i = 0; i < 4; ++i) {
        // The cast to unsigned comes before the shift so that negative coordinates give the same
        // well-defined bytes on any platform.
        h ^= static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        h *= 0x100000001B3ull;
    }
    return h;
}

class Paths : public BehaviorWorld {
protected:
    // Steps until the path has visited `visits` points or `limit` steps
    // passed; the points it headed for, in order.
    std::vector<int32_t> Fly(BehaviorSoul* soul, TestAirUnit* unit, PathBehaviorA* path, int32_t limit,
                             size_t visits, bool* released, uint64_t* digest = nullptr)
    {
        std::vector<int32_t> headed;
        uint64_t h = 0xCBF29CE484222325ull;
        for (int32_t i = 0; i < limit && headed.size() < visits; ++i) {
            fixture.Step();
            // Leave before touching path or soul again: after the release neither may be read. The
            // releasing step is therefore not part of the digest.
            if (*released) break;
            // A point is noted once when the path starts flying to it; steps spent in another
            // state, such as a wait, add nothing. Repeats in a row merge, so a path that returns
            // to the same point at once would show a single entry.
            if (path->state == PathBehaviorA::FLY && (headed.empty() || headed.back() != path->current))
                headed.push_back(path->current);
            // Runs after the point is noted, so the step that reaches the wanted number of visits
            // is still hashed. Changing the order x, y, control word, or adding a value, makes the
            // stored golden number useless.
            h = Mix(Mix(Mix(h, unit->motion.x), unit->motion.y), soul->controlWord);
        }
        if (digest) *digest = h;
        return headed;
    }
};

TEST_F(Paths, ALoopingTriangleVisitsItsPointsInOrderAlongTheGoldenTrace)
{
    auto* soul = new BehaviorSoul;
    soul->released = &released;
    PathBehaviorA* path = MakePath(Triangle(), 1);
    soul->movement = path;
    auto* unit = Make({.x = 100, .y = 100, .heading = 0}, soul);
    uint64_t digest = 0;
    const std::vector<int32_t> headed = Fly(soul, unit, path, 2000, 5, &released, &digest);
    EXPECT_EQ(headed, (std::vector<int32_t>{0, 1, 2, 0, 1}));
    EXPECT_FALSE(released);
    // Position and control word of every step until the unit heads for
    // point 1 the second time.
    EXPECT_EQ(digest, 11478190753538316203ull) << "golden trace";
}

TEST_F(Paths, ANonLoopingPathEndsAfterItsLastPoint)
{
    auto* soul = new BehaviorSoul;
    soul->released = &released;
    PathBehaviorA* path = MakePath(Triangle(), 0);
    soul->movement = path;
    auto* unit = Make({.x = 100, .y = 100}, soul);
    std::vector<int32_t> headed;
    // All bits set, so the check for cleared motion bits below fails if no step was ever recorded.
    int32_t lastWord = -1;
    for (int32_t i = 0; i < 2000 && !released; ++i) {
        fixture.Step();
        if (!released && (headed.empty() || headed.back() != path->current)) headed.push_back(path->current);
        // Holds the word of the last step before the release, which is the one that shows whether
        // the unit was told to stop.
        if (!released) lastWord = soul->controlWord;
    }
    ASSERT_TRUE(released);
    EXPECT_EQ(headed, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(lastWord & (CB_FORWARD | CB_TURN_LEFT | CB_TURN_RIGHT), 0) << "stopped at point 2";
    // The release only ends the behaviour; the unit is gone after one more step. With it gone the
    // world must hold no object at all, so any explosion left behind would be counted.
    fixture.Step();
    EXPECT_FALSE(Alive(unit)) << "left quietly";
    EXPECT_EQ(Count<VOSObject>(), 0) << "no burst";
}

TEST_F(Paths, GoingToPointNAfterTheLastWrapsOrEnds)
{
    for (int32_t loop : {1, 0}) {
        SCOPED_TRACE(loop);
        PathSpec s = Triangle();
        // Point numbers count from 0, so with three points 3 is one past the last. A looping path
        // takes it as point 0 and a non-looping one as its end.
        s.records[1].actionParameter = 3; // p = n
        s.records[1].actionCode = WA_GO_TO;
        auto* soul = new BehaviorSoul;
        // The flag is shared by both rounds and must be cleared before the new soul gets its
        // address, or Fly would stop at its first step.
        released = false;
        soul->released = &released;
        PathBehaviorA* path = MakePath(s, loop);
        soul->movement = path;
        auto* unit = Make({.x = 100, .y = 100}, soul);
        const std::vector<int32_t> headed = Fly(soul, unit, path, 2000, 4, &released);
        if (loop) {
            EXPECT_EQ(headed, (std::vector<int32_t>{0, 1, 0, 1}));
        } else {
            EXPECT_TRUE(released);
            EXPECT_EQ(headed, (std::vector<int32_t>{0, 1}));
        }
        fixture.Step();
        if (!loop) {

            EXPECT_FALSE(Alive(unit));
        }
        // The looping unit would fly on for ever, so it is removed by hand and the next step
        // clears it out before the fixture is used again.
        if (loop) unit->Remove();
        fixture.Step();
    }
}

TEST_F(Paths, AGoToOutsideThePathIsBrokenMapData)
{
    BareUnit bare;
    PathSpec s = Triangle();
    // With three points, 3 is still accepted as one past the end, so 4 is the first number that
    // must be refused.
    s.records[0].actionParameter = 4;
    s.records[0].actionCode = WA_GO_TO;
    PathBehaviorA* path = MakePath(s, 1);
    // Standing exactly on point 0 makes the very first Act count as an arrival, which is what runs
    // the go-to.
    bare.motion.x = IntToFixed(160);
    bare.motion.y = IntToFixed(100);
    EXPECT_FATAL(path->Act(&bare.block, nullptr, nullptr), "Broken resource TESTMAP.MapObjects!", "vornmisc");
    delete path;
}

TEST_F(Paths, WaitAndJumpFlashesWhenLeavingJumpsAndFlashesOnArrivalEveryLap)
{
    PathSpec s = Triangle();
    s.records[0].actionParameter = 100;
    s.records[0].actionCode = WA_WAIT_JUMP;
    s.records[0].actionTarget = kJumpFlashLeaving | kJumpFlashArrival;
    auto* soul = new BehaviorSoul;
    soul->released = &released;
    PathBehaviorA* path = MakePath(s, 1);
    soul->movement = path;
    auto* unit = Make({.x = 100, .y = 100}, soul);
    struct Event {
        int32_t counter;
        int32_t flashes;
        int32_t current;
    };
    std::vector<Event> events;
    int32_t flashes = 0;
    int32_t laps = 0;
    for (int32_t i = 0; i < 4000 && laps < 2; ++i) {
        // The state is sampled before the step so that the jump shows up as the change out of
        // WAIT_JUMP within a single step.
        const int32_t before = path->state;
        fixture.Step();
        const int32_t now = Count<VBirth>();
        // A flash is inserted at the step after the one that made it.
        if (now > flashes || (before == PathBehaviorA::WAIT_JUMP && path->state != PathBehaviorA::WAIT_JUMP))
            events.push_back({path->counter, now, path->current});
        if (before == PathBehaviorA::WAIT_JUMP && path->state != PathBehaviorA::WAIT_JUMP) {
            ++laps;
            EXPECT_EQ(unit->motion.x, IntToFixed(160)) << "jumped to point 1";
            EXPECT_EQ(unit->motion.y, IntToFixed(180));
            // The path may use the upper bits of this field while it waits, but must give the
            // record back unchanged, because the next lap reads the same record.
            EXPECT_EQ(path->records[0].actionTarget, kJumpFlashLeaving | kJumpFlashArrival) << "bits 16 on cleared";
        }
        // Compared with the previous step's count and not the highest so far, so a new flash is
        // noticed even after older ones have gone.
        flashes = now;
    }
    ASSERT_EQ(laps, 2);
    // Each lap: the leaving flash made at counter 49 (seen one step later at
    // 48), then the jump at 0 with its arrival flash.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0].counter, 48);
    EXPECT_EQ(events[1].counter, 0);
    EXPECT_EQ(events[1].current, 1);
    bool secondLeaving = false;
    // Searched for and not read at a fixed index, since the arrival flash of the first lap appears
    // a step after the jump and adds an event of its own in between.
    for (size_t i = 2; i < events.size(); ++i) secondLeaving |= events[i].counter == 48;
    EXPECT_TRUE(secondLeaving) << "the leaving flash again on the next lap";
}

TEST_F(Paths, AStoredPathResumesItsPointWithThePreviousLegSpeed)
{
    PathSpec s = Triangle();
    // Three different speeds, so the value found after resuming tells which record it came from:
    // 0x18000 would be point 1's own and 0x30000 point 2's.
    s.records = {Leg(0x10000), Leg(0x18000), Leg(0x30000)};
    s.records[1].actionParameter = 5;
    s.records[1].actionCode = WA_WAIT;
    auto* soul = new BehaviorSoul;
    soul->released = &released;
    PathBehaviorA* path = MakePath(s, 1);
    soul->movement = path;
    auto* unit = Make({.x = 100, .y = 100}, soul);
    Fly(soul, unit, path, 2000, 2, &released);
    ASSERT_EQ(path->current, 1);
    BehaviorS* stored = path->ToStored();
    delete path;
    // The path is already deleted, so the soul must not keep its pointer for the step that
    // follows.
    soul->movement = nullptr;
    // Puts the unit's own parameters back, so the leg speed checked below must have been set by
    // the resumed path and is not a leftover of the first one.
    unit->HandleMessage(OM_RESTORE_ORP, 0);
    fixture.Step();
    EXPECT_EQ(stored->Kind(), BK_MOVEMENT);
    auto* resumed = static_cast<PathBehaviorA*>(stored->ToActive());
    delete stored;
    soul->movement = resumed;
    fixture.Step();
    EXPECT_EQ(resumed->current, 1);
    EXPECT_EQ(unit->parameters.At(0x08), 0x10000) << "the leg speed of point 0";
    EXPECT_EQ(unit->parameters.At(0x00), 0x10000 / 3);
    // Arriving again restarts the point's wait.
    bool waited = false;
    for (int32_t i = 0; i < 400 && !waited; ++i) {
        fixture.Step();
        waited = resumed->state == PathBehaviorA::WAIT;
    }
    EXPECT_TRUE(waited);
}

TEST_F(Paths, ADiveGoesDownHoldsAndClimbsBack)
{
    auto* soul = new BehaviorSoul;
    soul->released = &released;
    auto* dive = new DiveBehaviorA(2, 10, 30);
    soul->movement = dive;
    auto* unit = Make({.x = 100, .y = 100, .altitude = 10}, soul);
    std::vector<int32_t> states;
    int32_t holdSteps = 0, lowest = 10, stepAtTop = -1, steps = 0;
    // The break skips the increment, so on release steps is the index of the releasing step, which
    // the last check compares with stepAtTop.
    for (; steps < 400 && !released; ++steps) {
        fixture.Step();
        if (released) break;
        const int32_t a = FixedRound(unit->altitudeBody.x);
        lowest = std::min(lowest, a);
        if (dive->state >= 0 && (states.empty() || states.back() != dive->state)) states.push_back(dive->state);
        if (dive->state == 1) ++holdSteps;
        if (dive->state == 3 && stepAtTop < 0) stepAtTop = steps;
    }
    ASSERT_TRUE(released);
    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 3}));
    // The dive aims for altitude 2 and counts as down once it is 2 away, so from 10 it stops at 4
    // and goes no lower.
    EXPECT_EQ(lowest, 4) << "within 2 of 2";
    EXPECT_EQ(holdSteps, 30);
    EXPECT_EQ(steps, stepAtTop + 1) << "finished at the next step";
}

TEST_F(Paths, WithoutAltitudeControlsADiveNeverEnds)
{
    auto* soul = new BehaviorSoul;
    soul->released = &released;
    auto* dive = new DiveBehaviorA(2, 10, 30);
    soul->movement = dive;
    // Flags 0 take away the altitude controls that let the unit of the test above change height.
    // The state then stays at 0 because the altitude it waits for is never reached.
    TestAirUnit* unit = Make({.x = 100, .y = 100, .altitude = 10, .flags = 0}, soul);
    for (int i = 0; i < 300; ++i) fixture.Step();
    EXPECT_FALSE(released);
    EXPECT_EQ(dive->state, 0);
    EXPECT_EQ(soul->controlWord, CB_DOWN) << "asking to descend for ever";
    EXPECT_EQ(FixedRound(unit->altitudeBody.x), 10);
}

// ---- Tables on a bare unit ----

// A started path flying to its one point (px, py), whole pixels, from the
// bare unit at the origin; the soul has no object.
struct FlyingPath {
    FlyingPath(int32_t px, int32_t py, int32_t turnState, WaypointRec record = Leg(0x10000))
    {
        // The bare unit stands at the origin, so (0, 0) means arrival at the first Act and a far
        // point means plain steering. With a single looping point, the next point after an arrival
        // is the same one.
        const int32_t points[2] = {IntToFixed(px), IntToFixed(py)};
        path = std::make_unique<PathBehaviorA>(points, &record, 1, 1, nullptr);
        path->started = 1;
        path->state = PathBehaviorA::FLY;
        path->turnState = turnState;
        // The control word must agree with the turn state, as it would in the middle of a turn;
        // otherwise the checks that the opposite bit gets cleared would prove nothing.
        soul.controlWord = turnState == 1 ? CB_TURN_RIGHT : turnState == 2 ? CB_TURN_LEFT : 0;
    }
    int32_t Act()
    {
        const int32_t answer = path->Act(&bare.block, &soul, nullptr);
        word = soul.controlWord;
        return answer;
    }
    BareUnit bare;
    BehaviorSoul soul;
    // Owned here and not handed to the soul, so it is freed once, and before soul and bare, as
    // members are destroyed in reverse order.
    std::unique_ptr<PathBehaviorA> path;
    int32_t word = 0;
};

TEST(PathTables, ArrivalIsWithinSixPixels)
{
    struct Case {
        int32_t x, y;
        bool arrived;
    } cases[] = {{6, 0, true}, {0, -6, true}, {6, 1, false}, {-1, 6, false}};
    for (const Case& c : cases) {
        FlyingPath f(c.x, c.y, 0);
        f.Act();
        EXPECT_EQ(f.path->moving, c.arrived ? 0 : 1) << c.x << "," << c.y;
        EXPECT_EQ((f.word & CB_FORWARD) != 0, !c.arrived);
    }
}

TEST(PathTables, SteeringInEachTurnState)
{
    // Expected turn state after one step, per starting turn state 0, 1, 2.
    struct Case {
        // How many of the 256 angle units the heading must grow to face the target, which lies at
        // angle 0: b 9 means heading 247.
        int32_t b;
        // Turn states are 0 straight, 1 right, 2 left. From straight, up to 8 units either side is
        // close enough. A running turn goes on inside that band until the target is passed: left
        // ends at 249 but not at 0 or 248. With the target nearly behind, 112 to 144, it keeps its
        // side, so the unit does not waver between the two.
        int32_t after[3];
    } cases[] = {
        {0, {0, 0, 2}},     {8, {0, 1, 2}},     {9, {2, 2, 2}},     {111, {2, 2, 2}},   {112, {2, 1, 2}},
        {127, {2, 1, 2}},   {128, {1, 1, 2}},   {144, {1, 1, 2}},   {145, {1, 1, 1}},   {247, {1, 1, 1}},
        {248, {0, 1, 2}},   {249, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        for (int32_t from = 0; from < 3; ++from) {
            FlyingPath f(1000, 0, from);
            // The wrap matters for b 0, where 256 must become heading 0.
            f.bare.motion.heading = IntToFixed(WrapAngle256(256 - c.b));
            f.Act();
            const int32_t t = c.after[from];
            SCOPED_TRACE(testing::Message() << "b " << c.b << " from " << from);
            EXPECT_EQ(f.path->turnState, t);
            const int32_t turnBits = f.word & (CB_TURN_LEFT | CB_TURN_RIGHT);
            if (t == 0 && from != 0) {

                EXPECT_EQ(turnBits, 0);
            }
            if (t == 1) {
                EXPECT_EQ(turnBits & CB_TURN_RIGHT, CB_TURN_RIGHT);
            }
            if (t == 2) {

                EXPECT_EQ(turnBits & CB_TURN_LEFT, CB_TURN_LEFT);
            }
            if (t != from && t != 0) {
                EXPECT_EQ(turnBits, t == 1 ? CB_TURN_RIGHT : CB_TURN_LEFT) << "the other bit cleared";
            }
        }
    }
}

TEST(PathTables, TurnRatesOfATurnOnTheSpot)
{
    // Arc 1 (heading 1 against target 0) for a left turn: rate (1 << 16) / p.
    struct Case {
        // The rate is the arc times 65536 divided by p, fraction dropped: 65536 / 257 gives 255,
        // which is under 256 and stored as 0, while 65536 / 255 gives 257 with acceleration 257 /
        // 2 = 128. The right turn covers 255 units, so p 255 gives exactly 0x10000.
        int32_t code, p, heading;
        int32_t rate, acceleration;
    } cases[] = {
        {0, 257, 1, 0, 0x10000},       // 255: stored as 0
        {0, 256, 1, 256, 0x10000},     // exactly 256
        {0, 255, 1, 257, 128},         // above: acceleration rate / 2
        {0, -256, 1, 0, 0x10000},      // negative
        {WA_TURN_RIGHT, 255, 1, 0x10000, 0x8000}, // right: arc 256 - d = 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " p " << c.p);
        WaypointRec r = Leg(0x10000);
        r.actionParameter = c.p;
        r.actionCode = c.code;
        FlyingPath f(0, 0, 0, r);
        f.bare.motion.heading = IntToFixed(c.heading);
        // A known starting acceleration: the rows that expect 0x10000 show that a rate of 256 or
        // less leaves it alone.
        f.bare.pars.At(0x14) = 0x10000;
        f.Act();
        EXPECT_EQ(f.path->state, PathBehaviorA::TURN);
        EXPECT_EQ(f.bare.pars.At(0x1C), c.rate);
        EXPECT_EQ(f.bare.pars.At(0x14), c.acceleration);
        EXPECT_EQ(f.word & (CB_TURN_LEFT | CB_TURN_RIGHT), c.code == WA_TURN_RIGHT ? CB_TURN_RIGHT : CB_TURN_LEFT);
    }
}

TEST(PathTables, WaitsAndAltitudeChangesStartAndEnd)
{
    // Provides the mission state that the WA_WAIT_MISSION case reads and sets.
    ScopedMissionWorld mission;
    struct Case {
        int32_t code, p;
        // The counter means different things: steps left for a wait, the mission state to wait
        // for, or, for a stop, a huge step count that ignores p.
        int32_t state, counter;
    } cases[] = {
        {WA_WAIT, 3, PathBehaviorA::WAIT, 3},
        {WA_WAIT_MISSION, 6, PathBehaviorA::WAIT_MISSION, 6},
        {WA_STOP, 1, PathBehaviorA::WAIT, 0x10000000},
        {WA_ALTITUDE, 0x18001, PathBehaviorA::ALTITUDE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        WaypointRec r = Leg(0x10000);
        r.actionParameter = c.p;
        r.actionCode = c.code;
        r.actionTarget = 12; // the altitude to reach
        FlyingPath f(0, 0, 0, r);
        f.soul.controlWord = CB_UP | CB_DOWN | CB_FORWARD | CB_GUN;
        f.bare.altitude.x = IntToFixed(10);
        f.Act();
        EXPECT_EQ(f.path->state, c.state);
        EXPECT_EQ(f.path->counter, c.counter);
        EXPECT_EQ(f.word, CB_GUN) << "motion bits cleared, others kept";
        if (c.code == WA_ALTITUDE) {
            // Half of the climb value, rounded down: 0x18001 is odd, so its half 0xC000.8 loses
            // the fraction.
            EXPECT_EQ(f.bare.pars.At(0x2C), 0xC000);
            EXPECT_EQ(f.bare.pars.At(0x30), 0x18001);
            // The first Act only starts the change and clears the motion bits; this one compares
            // altitude 10 with the wanted 12 and asks to climb.
            f.Act();
            EXPECT_EQ(f.word & (CB_UP | CB_DOWN), CB_UP);
            // Nothing moves a bare unit, so the test puts it at the wanted altitude itself.
            f.bare.altitude.x = IntToFixed(12);
            f.Act();
            EXPECT_EQ(f.path->state, PathBehaviorA::FLY) << "reached: the next point";
        }
        if (c.code == WA_WAIT) {
            // A wait of 3 holds through two more Acts and ends on the third.
            f.Act();
            f.Act();
            EXPECT_EQ(f.path->state, PathBehaviorA::WAIT);
            f.Act();
            EXPECT_EQ(f.path->state, PathBehaviorA::FLY);
        }
        if (c.code == WA_WAIT_MISSION) {
            // State 2 is short of the awaited 6 and keeps the path waiting; 7 is past it and lets
            // the path go on.
            MissionState() = 2;
            f.Act();
            EXPECT_EQ(f.path->state, PathBehaviorA::WAIT_MISSION);
            MissionState() = 7;
            f.Act();
            EXPECT_EQ(f.path->state, PathBehaviorA::FLY);
        }
    }
}

TEST(PathTables, WaypointRecordsAreReadFieldByField)
{
    uint8_t bytes[kWaypointRecSize] = {};
    // Each byte holds its offset plus one, so a field's lowest byte tells where it was read from,
    // little-endian: legSpeed ends in 05 and so starts at offset 4, rest[7] ends in 3D and starts
    // at 60.
    for (int i = 0; i < kWaypointRecSize; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    const WaypointRec r = ReadWaypointRec(bytes);
    EXPECT_EQ(r.legSpeed, 0x08070605);
    EXPECT_EQ(r.actionParameter, 0x100F0E0D);
    EXPECT_EQ(r.actionTarget, 0x14131211);
    EXPECT_EQ(r.actionCode, 0x18171615);
    EXPECT_EQ(r.cruiseAltitude, 0x1C1B1A19);
    EXPECT_EQ(r.climbRate, 0x201F1E1D);
    EXPECT_EQ(r.rest[7], 0x403F3E3D);
}

} // namespace
} // namespace worldtest
