// The motion model: the approach rule and the order of a step, handles,
// lifetimes, hand-computed paths of a directed and an x/y move, the local
// velocity's signs and the copy that keeps the target's changed flag.
#include "world/core/phys_body.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One unit in 16.16 fixed point, used for speeds and positions. As a turn rate it is one of the
// 256 table steps of the full circle 0x1000000.
constexpr int32_t kOne = 0x10000;

// The initial speed comes before the target here, whereas XY takes its target velocities first. A
// nonzero relative adds the angle to the current heading, and a life of -1 does not run out. The
// result is the new handle, or -1 when the table is full.
int32_t Dir(PhysBody& b, int32_t relative, int32_t angle, int32_t initial, int32_t target, int32_t step,
            int32_t life)
{
    const int32_t p[6] = {relative, angle, initial, target, step, life};
    return b.AddDirMove(p);
}

// Parameter order is target velocity, starting velocity, approach step, life. Swapping the first
// two pairs would still compile and give another path.
int32_t XY(PhysBody& b, int32_t tvx, int32_t tvy, int32_t vx, int32_t vy, int32_t sx, int32_t sy, int32_t life)
{
    const int32_t p[7] = {tvx, tvy, vx, vy, sx, sy, life};
    return b.AddXYMove(p);
}

// There is no starting rate to pass: a turn begins at rate 0 and approaches its target by step,
// already in the first Step.
int32_t Turn(PhysBody& b, int32_t target, int32_t step, int32_t life)
{
    const int32_t p[3] = {target, step, life};
    return b.AddTurn(p);
}

// Setup runs once on a fresh body, then Step is called once per entry of steps. A fresh body
// starts with its changed flag set, so its first step returns 1 even without motion.
struct EdgeCase {
    std::string name;
    std::function<void(PhysBody&)> setup;
    // Per step: the result and the position / heading after it.
    struct After {
        int32_t result, x, y, heading;
    };
    std::vector<After> steps;
};

class PhysBodyEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(PhysBodyEdge, StepsAsSpecified)
{
    PhysBody b;
    GetParam().setup(b);
    for (size_t i = 0; i < GetParam().steps.size(); ++i) {
        const auto& want = GetParam().steps[i];
        EXPECT_EQ(b.Step(), want.result) << "step " << i + 1;
        EXPECT_EQ(b.x, want.x) << "step " << i + 1;
        EXPECT_EQ(b.y, want.y) << "step " << i + 1;
        EXPECT_EQ(b.heading, want.heading) << "step " << i + 1;
    }
}

// Headings run through 24 bits, with 0x400000 a quarter turn. Heading 0 points along +x and a
// quarter turn to the left points along -y, which is why such moves end at -kOne.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysBodyEdge,
    ::testing::Values(
        EdgeCase{"NoEntriesReportsOnlyTheFirstStep", [](PhysBody&) {}, {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        EdgeCase{"InitialSpeedAtTargetHoldsFromTheFirstStep",
                 [](PhysBody& b) { Dir(b, 0, 0, 2 * kOne, 2 * kOne, kOne, -1); },
                 {{1, 2 * kOne, 0, 0}, {1, 4 * kOne, 0, 0}}},
        EdgeCase{"AStepBeyondTheTargetLandsOnIt", [](PhysBody& b) { Dir(b, 0, 0, 0, kOne / 2, kOne, -1); },
                 {{1, kOne / 2, 0, 0}, {1, kOne, 0, 0}}},
        EdgeCase{"ApproachFromAboveStopsAtTheTarget", [](PhysBody& b) { Dir(b, 0, 0, 3 * kOne, kOne, 3 * kOne, -1); },
                 {{1, kOne, 0, 0}, {1, 2 * kOne, 0, 0}}},
        EdgeCase{"RelativeQuarterTurnMovesLeftOfTheHeading",
                 [](PhysBody& b) { Dir(b, 1, 0x400000, kOne, kOne, kOne, -1); }, {{1, 0, -kOne, 0}}},
        EdgeCase{"UnitTurnRateIsOneTableStepAndWraps",
                 [](PhysBody& b) {
                     // Two table steps before the end of the circle: adding 0x10000 gives
                     // 0xFF0000, then 0x1000000, which wraps to 0, then 0x10000.
                     b.heading = 0xFE0000;
                     Turn(b, kOne, kOne, -1);
                 },
                 {{1, 0, 0, 0xFF0000}, {1, 0, 0, 0}, {1, 0, 0, 0x10000}}},
        EdgeCase{"TheNewHeadingGovernsThisStepsMotion",
                 [](PhysBody& b) {
                     // The step equals the target rate, so the full quarter turn happens in the
                     // first step. The move has relative angle 0 and must use the heading after
                     // that turn; with the old heading it would go along +x.
                     Turn(b, 0x400000, 0x400000, -1);
                     Dir(b, 1, 0, kOne, kOne, kOne, -1);
                 },
                 {{1, 0, -kOne, 0x400000}}},
        EdgeCase{"LifetimeThreeActsInThreeSteps", [](PhysBody& b) { Dir(b, 0, 0, kOne, kOne, kOne, 3); },
                 {{1, kOne, 0, 0}, {1, 2 * kOne, 0, 0}, {1, 3 * kOne, 0, 0}, {0, 3 * kOne, 0, 0}}},
        EdgeCase{"LifetimeZeroAndOneActOnce",
                 [](PhysBody& b) {
                     // A life of 0 and a life of 1 each give one step of motion. The two entries
                     // push along different axes so that each can be seen on its own: x and y both
                     // reach kOne, then stay there with result 0.
                     Dir(b, 0, 0, kOne, kOne, kOne, 0);
                     XY(b, 0, kOne, 0, kOne, 0, 0, 1);
                 },
                 {{1, kOne, kOne, 0}, {0, kOne, kOne, 0}}},
        EdgeCase{"OnlyTurningReportsAChange",
                 [](PhysBody& b) {
                     // This step uses up the report every fresh body makes, so the 1 returned
                     // later comes from the turn alone.
                     b.Step();
                     Turn(b, 5, 5, -1);
                 },
                 {{1, 0, 0, 5}, {1, 0, 0, 10}}},
        EdgeCase{"ZeroSpeedEntriesReportNoChange",
                 [](PhysBody& b) {
                     // Again uses up the first report; otherwise the expected 0 would be hidden by
                     // it.
                     b.Step();
                     Dir(b, 0, 0x123456, 0, 0, kOne, -1);
                     // The velocity already equals its target, so the approach step of 7 must not
                     // push it off 0.
                     XY(b, 0, 0, 0, 0, 7, 7, -1);
                     Turn(b, 0, 9, -1);
                 },
                 {{0, 0, 0, 0}}},
        EdgeCase{"TheChangedFlagSetByTheOwnerIsReportedOnce",
                 [](PhysBody& b) {
                     b.Step();
                     // An owner that moves the body by hand sets this flag to have the next step
                     // report it. That step clears it, so the one after returns 0.
                     b.changed = 1;
                 },
                 {{1, 0, 0, 0}, {0, 0, 0, 0}}}),
    [](const auto& info) { return info.param.name; });

TEST(PhysBody, DirectedMoveFollowsTheHandComputedPath)
{
    // 45 degrees: cosine and sine of table step 32 are both 46341.
    PhysBody b;
    b.x = 100 * kOne;
    b.y = 50 * kOne;
    // The speed starts at 0 and rises by kOne before it is used, so the first step already moves
    // at 1.0. The sine is subtracted from y, which makes dy negative for this angle.
    Dir(b, 0, 0x200000, 0, 2 * kOne, kOne, -1);
    b.Step(); // speed 1.0
    EXPECT_EQ(b.dx, 46341);
    EXPECT_EQ(b.dy, -46341);
    b.Step(); // speed 2.0: (0x20000 x 46341) >> 16 = 92682
    EXPECT_EQ(b.x, 100 * kOne + 46341 + 92682);
    EXPECT_EQ(b.y, 50 * kOne - 46341 - 92682);
    // 0x1F8000 rounds to step 32 as well, 0x1F7FFF to step 31.
    PhysBody r;
    Dir(r, 0, 0x1F8000, kOne, kOne, kOne, -1);
    r.Step();
    EXPECT_EQ(r.dx, 46341);
    PhysBody r2;
    // Rounding works as adding half a table step: 0x1F8000 + 0x8000 is 0x200000, step 32, while
    // 0x1F7FFF + 0x8000 is 0x1FFFFF, still step 31.
    Dir(r2, 0, 0x1F7FFF, kOne, kOne, kOne, -1);
    r2.Step();
    EXPECT_NE(r2.dx, 46341);
}

TEST(PhysBody, XYMoveFollowsTheHandComputedPath)
{
    PhysBody b;
    // Both approach steps are positive, although y falls: the direction comes from where the
    // target lies. The x velocity runs 0.5, 1, 1.5, 2, 2 and adds up to 7; the y velocity runs
    // -0.5, -1, -1, -1, -1 and adds up to -4.5.
    XY(b, 2 * kOne, -kOne, 0, 0, kOne / 2, kOne / 2, -1);
    const int32_t wantX[] = {0x8000, 0x18000, 0x30000, 0x50000, 0x70000};
    const int32_t wantY[] = {-0x8000, -0x18000, -0x28000, -0x38000, -0x48000};
    for (int i = 0; i < 5; ++i) {
        b.Step();
        EXPECT_EQ(b.x, wantX[i]) << i;
        EXPECT_EQ(b.y, wantY[i]) << i;
    }
}

TEST(PhysBody, SumsAndProductsWrapIn32Bits)
{
    PhysBody b;
    b.x = INT32_MAX;
    XY(b, kOne, 0, kOne, 0, 0, 0, -1);
    b.Step();
    // INT32_MAX + 0x10000 wraps to INT32_MIN + 0xFFFF.
    EXPECT_EQ(b.x, INT32_MIN + kOne - 1);
    // The product is formed in 64 bits and its bits 16 to 47 are kept.
    PhysBody f;
    // The cosine of angle 0 is 0x10000, so the product is -2^47, far outside 32 bits. Shifted down
    // by 16 it is -2^31 again.
    Dir(f, 0, 0, INT32_MIN, INT32_MIN, 0, -1);
    f.Step();
    EXPECT_EQ(f.dx, INT32_MIN);
}

TEST(PhysBody, HandlesStayInOrderAndAreNeverReused)
{
    PhysBody b;
    const int32_t h1 = Dir(b, 0, 0, 1, 1, 1, -1);
    const int32_t h2 = Dir(b, 0, 0, 2, 2, 2, -1);
    const int32_t h3 = XY(b, 3, 3, 3, 3, 3, 3, -1);
    EXPECT_EQ(h1, 1);
    EXPECT_EQ(h3, 3);
    b.RemoveMove(h2);
    // The entry behind the removed one moves down, so an index is not a lasting name for a move;
    // the handle is.
    ASSERT_EQ(b.moveCount, 2);
    EXPECT_EQ(b.moveHandles[0], h1);
    EXPECT_EQ(b.moveHandles[1], h3);
    EXPECT_EQ(b.moves[1].kind, MOVE_XY);
    EXPECT_EQ(Dir(b, 0, 0, 4, 4, 4, -1), 4);
    EXPECT_EQ(Dir(b, 0, 0, 5, 5, 5, -1), 5);
    // The limit is four entries at a time, not four over the body's life. Handles go on counting
    // from the last one given, so the freed 2 does not come back.
    EXPECT_EQ(Dir(b, 0, 0, 6, 6, 6, -1), -1) << "a fifth entry is refused";
    EXPECT_EQ(b.moveCount, 4);
    b.RemoveMove(-1);
    b.RemoveMove(h2);
    EXPECT_EQ(b.moveCount, 4) << "unknown handles are ignored";

    // Turns have their own numbering, starting at 1 although the moves have reached 5.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Turn(b, 1, 1, -1), i + 1);
    EXPECT_EQ(Turn(b, 1, 1, -1), -1);
    b.RemoveTurn(2);
    EXPECT_EQ(b.turnHandles[1], 3);
    // The refused fifth turn used up no number: after 1 to 4 the next accepted one is 5.
    EXPECT_EQ(Turn(b, 1, 1, -1), 5);
}

TEST(PhysBody, SetAndGetRespectTheKindAndKeepTheCurrentValues)
{
    PhysBody b;
    const int32_t d = Dir(b, 0, 0, kOne, 4 * kOne, kOne, -1);
    const int32_t xy = XY(b, 1, 2, 3, 4, 5, 6, -1);
    const int32_t dirParams[6] = {1, 2, 3, 4, 5, 6};
    const int32_t nines[7] = {9, 9, 9, 9, 9, 9, 9};
    // Here d is a directed move and xy an x/y move, so both calls name an entry of the other kind
    // and must leave it alone.
    b.SetXYMove(d, nines);
    b.SetDirMove(xy, dirParams);
    int32_t out7[7] = {};
    b.GetXYMove(xy, out7);
    EXPECT_EQ(out7[0], 1) << "a set of the other kind changes nothing";
    // The set replaces the parameters, including the initial speed, but the running speed stays at
    // kOne. A move can thus be given a new target without a jump.
    b.SetDirMove(d, dirParams);
    EXPECT_EQ(b.moves[0].current1, kOne) << "the current speed stays";
    int32_t out6[6] = {-7, -7, -7, -7, -7, -7};
    // The getter does not check the kind: it copies the first six words, so the last is the y step
    // 6.
    b.GetDirMove(xy, out6); // any kind is copied out
    EXPECT_EQ(out6[5], 6);
    int32_t untouched[6] = {-7, -7, -7, -7, -7, -7};
    // An unknown handle leaves the output as it was, so a caller has to fill it beforehand if it
    // may be wrong.
    b.GetDirMove(99, untouched);
    EXPECT_EQ(untouched[0], -7);

    const int32_t t = Turn(b, 10, 1, -1);
    // Brings the turn's rate from 0 to 1. The SetTurn that follows changes target, step and life
    // and must keep this rate.
    b.Step();
    const int32_t turnParams[3] = {20, 2, 5};
    b.SetTurn(t, turnParams);
    int32_t turn[3] = {};
    b.GetTurn(t, turn);
    EXPECT_EQ(turn[0], 20);
    EXPECT_EQ(turn[2], 5);
    EXPECT_EQ(b.turns[0].currentRate, 1);
}

TEST(PhysBody, FreezeDirectionKeepsTheAbsoluteDirection)
{
    PhysBody b;
    b.heading = 0xF00000;
    const int32_t h = Dir(b, 1, 0x200000, kOne, kOne, kOne, -1);
    // The relative angle is turned into an absolute one with the heading of this moment: 0xF00000
    // + 0x200000 is 0x1100000, which wraps to 0x100000. The relative flag becomes 0, so later
    // turns no longer bend the move.
    b.FreezeDirection(h);
    EXPECT_EQ(b.moves[0].params[0], 0);
    EXPECT_EQ(b.moves[0].params[1], 0x100000) << "wrapped in the 24-bit circle";
    Turn(b, 0x400000, 0x400000, -1);
    b.Step();
    EXPECT_EQ(b.dx, 60547) << "table step 16 whatever the turn";
    EXPECT_EQ(b.dy, -25080);
}

TEST(PhysBody, LocalVelocitySigns)
{
    // Steps of 7 reach 37 headings spread over the circle, from 0 to 252, so the signs are checked
    // in all four quadrants.
    for (int32_t h = 0; h < 256; h += 7) {
        PhysBody along;
        along.heading = h << 16;
        Dir(along, 1, 0, 3 * kOne, 3 * kOne, 0, -1);
        along.Step();
        int32_t f = 0, s = 0;
        along.LocalVelocity(&f, &s);
        EXPECT_GT(f, 0) << h;
        // The velocity passes through the rounded table twice, once out and once back, so the
        // sideways part may miss 0 by up to 4 units of 1/65536.
        EXPECT_LE(s < 0 ? -s : s, 4) << h;

        PhysBody left;
        left.heading = h << 16;
        Dir(left, 1, 0x400000, 3 * kOne, 3 * kOne, 0, -1);
        left.Step();
        left.LocalVelocity(&f, &s);
        // Motion to the left of the heading gives a negative side part.
        EXPECT_LT(s, 0) << h;
        EXPECT_LE(f < 0 ? -f : f, 4) << h;

        PhysBody back;
        back.heading = h << 16;
        Dir(back, 1, 0x800000, 3 * kOne, 3 * kOne, 0, -1);
        back.Step();
        back.LocalVelocity(&f, &s);
        EXPECT_LT(f, 0) << h;
    }
}

TEST(PhysBody, AssignmentCopiesTheMotionButNotTheChangedFlag)
{
    PhysBody a;
    a.x = 5;
    a.heading = 0x10000;
    Dir(a, 0, 0, kOne, kOne, 0, -1);
    Turn(a, 1, 1, -1);
    a.Step();
    PhysBody b;
    // Uses up b's changed flag before the copy. Both b and c are assigned from the same a, yet b
    // ends with 0 and c with the 1 of a fresh body, so the flag stays with the target.
    b.Step();
    b = a;
    EXPECT_EQ(b.changed, 0);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.dx, a.dx);
    EXPECT_EQ(b.lastMoveHandle, 1);
    EXPECT_EQ(b.moveCount, 1);
    EXPECT_EQ(b.turns[0].currentRate, 1);
    PhysBody c;
    c = a;
    EXPECT_EQ(c.changed, 1);
}

} // namespace
