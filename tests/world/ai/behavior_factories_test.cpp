// The movement behaviours made from map records: paths looping or run once
// (their points made 16.16 in the record itself), the dive from the first
// waypoint record, standing still, and the records that stop the game.
#include "world/ai/behavior_factories.h"

#include "support/fatal_expect.h"
#include "support/fixture_world.h"
#include "support/world_tables_writer.h"
#include "world/ai/movement_behaviors.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace worldtest {
namespace {

constexpr int32_t kPoints = MR_BEHAVIOUR_DATA + 4;

// A unit record with a full view, behaviour kind and points (whole pixels);
// waypoint record i's leg speed is i + 1 and its action parameter 10 x i.
MapRecord MovementRecord(int32_t kind, const std::vector<std::pair<int32_t, int32_t>>& points)
{
    MapRecord r(1, kMaxMapRecordSize);
    const auto n = static_cast<int32_t>(points.size());
    r.Set(MR_BEHAVIOUR_KIND, kind).Set(MR_BEHAVIOUR_DATA, n);
    for (int32_t i = 0; i < n; ++i) {
        r.Set(static_cast<size_t>(kPoints + 8 * i), points[static_cast<size_t>(i)].first);
        r.Set(static_cast<size_t>(kPoints + 8 * i + 4), points[static_cast<size_t>(i)].second);
        const auto rec = static_cast<size_t>(kPoints + 8 * n + 64 * i);
        r.Set(rec + 0x04, i + 1).Set(rec + 0x0C, 10 * i);
    }
    return r;
}

std::unique_ptr<BehaviorA> Make(MapRecord& r) { return std::unique_ptr<BehaviorA>(MakeMovementBehavior(r.bytes.data())); }

class MovementFactory : public ::testing::Test {
protected:
    FixtureWorld fixture;
};

TEST_F(MovementFactory, PathsLoopForKind0AndRunOnceForKind1WithTheirPointsInSixteenSixteen)
{
    for (int32_t kind : {0, 1}) {
        MapRecord r = MovementRecord(kind, {{10, 20}, {30, -40}, {50, 60}});
        auto b = Make(r);
        auto* path = dynamic_cast<PathBehaviorA*>(b.get());
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->loop, kind == 0 ? 1 : 0);
        EXPECT_EQ(path->n, 3);
        EXPECT_EQ(path->current, 0);
        EXPECT_EQ(path->points, (std::vector<int32_t>{10 << 16, 20 << 16, 30 << 16, -40 * 65536, 50 << 16, 60 << 16}));
        ASSERT_EQ(path->records.size(), 3u);
        EXPECT_EQ(path->records[2].legSpeed, 3);
        EXPECT_EQ(path->records[2].actionParameter, 20);
        // The record itself now holds the shifted points, and a second use
        // shifts nothing: its first x is at least one pixel.
        EXPECT_EQ(r.Get(kPoints + 4), 20 << 16);
        auto again = Make(r);
        EXPECT_EQ(dynamic_cast<PathBehaviorA*>(again.get())->points, path->points);
    }
}

TEST_F(MovementFactory, APathWhoseFirstXIsZeroIsShiftedAgainAtEachUse)
{
    MapRecord r = MovementRecord(1, {{0, 1}, {2, 3}});
    auto first = Make(r);
    EXPECT_EQ(dynamic_cast<PathBehaviorA*>(first.get())->points, (std::vector<int32_t>{0, 1 << 16, 2 << 16, 3 << 16}));
    auto second = Make(r);
    // 1 << 16 shifted again leaves 1 << 32, which wraps to 0.
    EXPECT_EQ(dynamic_cast<PathBehaviorA*>(second.get())->points, (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(MovementFactory, APathWithoutPointsFliesToTheOriginWithAnEmptyRecord)
{
    MapRecord r = MovementRecord(0, {});
    auto b = Make(r);
    auto* path = dynamic_cast<PathBehaviorA*>(b.get());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->n, 1);
    EXPECT_EQ(path->points, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(path->records[0].legSpeed, 0);
    EXPECT_EQ(path->loop, 1);
}

TEST_F(MovementFactory, ADiveTakesItsAltitudesAndHoldFromTheFirstWaypointRecord)
{
    MapRecord r = MovementRecord(2, {{5, 5}, {6, 6}});
    const size_t rec = kPoints + 16;
    r.Set(rec + 0x10, 2).Set(rec + 0x18, 10).Set(rec + 0x0C, 30);
    auto b = Make(r);
    auto* dive = dynamic_cast<DiveBehaviorA*>(b.get());
    ASSERT_NE(dive, nullptr);
    EXPECT_EQ(dive->low, 2);
    EXPECT_EQ(dive->high, 10);
    EXPECT_EQ(dive->hold, 30);
    EXPECT_EQ(r.Get(kPoints), 5); // a dive leaves the points alone

    MapRecord still = MovementRecord(3, {});
    EXPECT_NE(dynamic_cast<NullBehaviorA*>(Make(still).get()), nullptr);
}

TEST_F(MovementFactory, UnknownKindsAndDataOutsideTheRecordStopTheGame)
{
    MapRecord unknown = MovementRecord(4, {});
    EXPECT_FATAL(Make(unknown), "Unknown behavior!", "AI\\soul");
    try {
        Make(unknown);
    } catch (const FatalErrorException& e) {
        EXPECT_NE(std::string(e.what()).find("Line: 854"), std::string::npos);
    }

    // 0x294 + 72 n bytes must fit the 16,384 of the view: 218 points do.
    MapRecord fits(1, kMaxMapRecordSize);
    fits.Set(MR_BEHAVIOUR_KIND, 0).Set(MR_BEHAVIOUR_DATA, 218).Set(kPoints, 1);
    EXPECT_EQ(dynamic_cast<PathBehaviorA*>(Make(fits).get())->n, 218);

    struct Case {
        int32_t kind;
        int32_t n;
    };
    for (const Case c : {Case{0, -1}, Case{1, 219}, Case{1, 0x7FFFFFFF}, Case{2, -5}, Case{2, 1958}}) {
        MapRecord r(1, kMaxMapRecordSize);
        r.Set(MR_BEHAVIOUR_KIND, c.kind).Set(MR_BEHAVIOUR_DATA, c.n);
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.n);
        EXPECT_FATAL(Make(r), "Broken resource TESTMAP.MapObjects!", "vornmisc");
    }
    // A dive reads only the first record: 1957 points and it fit.
    MapRecord dive(1, kMaxMapRecordSize);
    dive.Set(MR_BEHAVIOUR_KIND, 2).Set(MR_BEHAVIOUR_DATA, 1957);
    EXPECT_NE(dynamic_cast<DiveBehaviorA*>(Make(dive).get()), nullptr);
}

} // namespace
} // namespace worldtest
