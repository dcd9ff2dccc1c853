// Mission spots: activation by the required bits, entries of the spot's
// class and their trigger delay, where the message goes, timer spots,
// alternatives, following an object and what a spot lets go of.
#include "world/objects/devices/vspot.h"

#include "common/fixed.h"
#include "support/fixture_world.h"
#include "support/soak_scenario.h"
#include "support/test_units.h"
#include "world/data/map_objects.h"
#include "world/objects/collision_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace worldtest {
namespace {

// The record's words are set by byte offset. The size of 40 by 40 puts the sensor's corner 20
// pixels before its centre, which is where the "- 20" in the position checks comes from.
MapRecord SpotRecord(int32_t x, int32_t y, int32_t triggerClass, int32_t stateBits)
{
    MapRecord r(MAP_SPOT);
    r.Set(0x08, x).Set(0x0C, y).Set(0x18, -1).Set(0x1C, triggerClass).Set(0x24, stateBits);
    r.Set(0x28, 40).Set(0x2C, 40);
    return r;
}

class Spots : public ::testing::Test {
protected:
    // The message table holds three ids and a record counts its messages from one: 1 gives 500, 2
    // gives 501. Tests that read the status bar's log depend on these values.
    Spots()
    {
        LoadUnitResources(fixture);
        for (size_t i = 0; i < 40; ++i) pars.words[i] = TestUnitPars()[i];
        fixture.world().gameMessages = {500, 501, 502};
    }
    VSpot* Spot(const MapRecord& r)
    {
        return static_cast<VSpot*>(BuildSpot(fixture.objects.get(), const_cast<uint8_t*>(r.bytes.data()), nullptr, nullptr));
    }
    // A craft of record class `cls` at (x, y); player 0 has the status bar.
    TestWaterUnit* Craft(int32_t x, int32_t y, int32_t cls, int32_t player = 0, int32_t objectId = 0)
    {
        MapRecord r = UnitRecord(x, y);
        r.Set(0x1C, cls).Set(0xCC, objectId);
        auto* soul = new ScriptedSoul(player);
        // Only player 0's soul gets a bar. A craft of another player has nowhere to show a message
        // of its own, which is how the tests tell the entering player's bar from the mission's.
        if (player == 0) soul->controls.statusBar = &fixture.statusBar;
        return new TestWaterUnit(fixture.objects.get(), r.bytes.data(), &pars, soul);
    }
    bool Alive(VOSObject* o)
    {
        // The walk compares addresses and never reads through the pointer asked about, so a test
        // may ask about an object that has already been removed and deleted.
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (p == o) return true;
        return false;
    }
    // The step (counted from now) in which the mission state first holds bits.
    int StepsUntil(uint32_t bits, int limit = 50)
    {
        // The state is looked at after each step, so the result is at least 1. Bits left over from
        // an earlier round would satisfy it at once, so clear the mission state before reusing the
        // same bits.
        for (int i = 1; i <= limit; ++i) {
            fixture.Step();
            if ((MissionState() & bits) == bits) return i;
        }
        return -1;
    }

    FixtureWorld fixture;
    ObjectPars pars;
};

TEST_F(Spots, AnEntryOfTheSpotsClassTriggersAfterTheDelayAndADelayOf0InTheEntrysStep)
{
    // Step 1 inserts, step 2 activates (the sensor moves), step 3 reports
    // the entry.
    for (int32_t delay : {0, 3}) {
        // Without this the 0x10 reported in the first round would end the second round's wait
        // after one step.
        MissionState() = 0;
        MapRecord r = SpotRecord(200, 200, 5, 0x10);
        r.Set(0x40, delay);
        VSpot* spot = Spot(r);
        // The class words differ from the spot's 5 in their upper digit. 0x25 still matches and
        // 0x16 does not, so the spot must compare the low digit and not the whole word.
        TestWaterUnit* wrong = Craft(200, 200, 0x16);
        TestWaterUnit* right = Craft(200, 200, 0x25);
        // A delay of 0 gives step 3, the step of the entry itself, and a delay of 3 gives step 6.
        EXPECT_EQ(StepsUntil(0x10), 3 + delay) << delay;
        // A spot that has reported its state bits removes itself, and one more step is enough for
        // it to leave the object list.
        fixture.Step();
        EXPECT_FALSE(Alive(spot));
        // Both craft must be out of the world before the next round, or they would stand in the
        // new spot's area beside the new pair.
        wrong->Remove();
        right->Remove();
        fixture.Step();
    }
}

TEST_F(Spots, WaitsForItsRequiredBitsWithItsSensorOutsideTheWorld)
{
    MapRecord r = SpotRecord(200, 200, 0, 0x10);
    r.Set(0x20, 0x3);
    VSpot* spot = Spot(r);
    Craft(200, 200, 0);
    // One of the two required bits is not enough: 0x1 leaves 0x2 of the mask 0x3 missing, so ten
    // steps pass without a report.
    MissionState() = 0x1;
    EXPECT_EQ(StepsUntil(0x10, 10), -1);
    // While it waits, the sensor is centred on -100, which puts its corner at -120, where the
    // craft cannot touch it.
    EXPECT_EQ(spot->sensor->rect.x, -100 - 20);
    MissionState() = 0x3;
    // The first step moves the sensor into place and the second reports the entry. The craft has
    // not moved, so the sensor's arrival over it counts as an entry too.
    EXPECT_EQ(StepsUntil(0x10), 2);
    // Activation overwrites the required bits with the sentinel, so the record's 0x3 is no longer
    // there afterwards.
    EXPECT_EQ(spot->requiredState, kActivatedSentinel);
}

TEST_F(Spots, TheMessageGoesToTheEnteringPlayersBarOrTheMissionsAndARemoteEntryOnlyReports)
{
    // The mission's bar and player 0's bar are the same object here, so the log alone cannot tell
    // them apart. The case of player 1 with flags 0 does: its log must stay empty.
    fixture.world().statusBar = &fixture.statusBar;
    struct Case {
        int32_t player, messageFlags;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {0, 0, {"AddMessageId 501|90|2|1"}},
        {1, 0, {}},
        {1, 1, {"AddMessageId 501|90|2|1"}},
    };
    for (const Case& c : cases) {
        fixture.statusBar.log.clear();
        MissionState() = 0;
        MapRecord r = SpotRecord(300, 300, 1, 0x40);
        // Message 2 is looked up as id 501, and the words 90 and 2 from 0x4C and 0x48 appear
        // behind it in the log in that order.
        r.Set(0x44, 2).Set(0x48, 2).Set(0x4C, 90).Set(0x50, c.messageFlags);
        Spot(r);
        TestWaterUnit* u = Craft(300, 300, 1, c.player);
        // The state bits are expected in every case, also in the one that logs no message.
        EXPECT_EQ(StepsUntil(0x40), 3);
        EXPECT_EQ(fixture.statusBar.log, c.log) << c.player << " " << c.messageFlags;
        u->Remove();
        fixture.Step();
    }
}

TEST_F(Spots, ASpotWithoutStateBitsTriggersAgainOnEveryNewEntry)
{
    MapRecord r = SpotRecord(300, 300, 1, 0);
    r.Set(0x44, 1);
    VSpot* spot = Spot(r);
    TestWaterUnit* u = Craft(300, 300, 1);
    // The entry falls in the third step. The fourth shows that an object standing still inside the
    // spot does not trigger it again.
    for (int i = 0; i < 4; ++i) fixture.Step();
    EXPECT_EQ(fixture.statusBar.log.size(), 1u);
    // Out and in again.
    int32_t away[3] = {IntToFixed(600), IntToFixed(600), 0};
    // The message takes fixed-point coordinates. 600 is far outside the sensor, which covers 280
    // to 320, so the contact ends and the way back makes a new entry.
    u->HandleMessage(OM_SET_TARGET, reinterpret_cast<intptr_t>(away));
    for (int i = 0; i < 6; ++i) fixture.Step();
    int32_t back[3] = {IntToFixed(300), IntToFixed(300), 0};
    u->HandleMessage(OM_SET_TARGET, reinterpret_cast<intptr_t>(back));
    for (int i = 0; i < 6; ++i) fixture.Step();
    EXPECT_EQ(fixture.statusBar.log.size(), 2u);
    // With no state bits to report, the spot stays in the world after triggering, ready for the
    // next entry.
    EXPECT_TRUE(Alive(spot));
}

TEST_F(Spots, ATimerSpotReportsItsDelayAfterActivationWithItsMessageOnTheMissionsBar)
{
    fixture.world().statusBar = &fixture.statusBar;
    // The spot's record names this craft by its object id 77. It must outlive the spot, which is
    // checked at the end.
    TestWaterUnit* about = Craft(50, 50, 3, 1, 77);
    MapRecord r = SpotRecord(0, 0, 0, 0x100);
    r.Set(0x20, 0x1).Set(0x30, SPOT_TIMER).Set(0x34, 6).Set(0x44, 9).Set(0x54, 77).Set(0x4C, 10);
    VSpot* spot = Spot(r);
    // This step inserts the spot while its required bit is still missing, so the count below
    // starts at activation and not at insertion.
    fixture.Step();
    MissionState() = 0x1;
    // One step activates the spot and the delay of 6 follows, which makes 7.
    EXPECT_EQ(StepsUntil(0x100), 7);
    // Message 9 is past the table: the first one.
    EXPECT_EQ(fixture.statusBar.log, (std::vector<std::string>{"AddMessageId 500|10|0|1"}));
    fixture.Step();
    EXPECT_FALSE(Alive(spot));
    EXPECT_TRUE(Alive(about));
}

TEST_F(Spots, OfAlternativesInsertedInOneStepOnlyTheDrawnOneLivesAndTimerSpotsStay)
{
    std::vector<VSpot*> spots;
    for (int32_t i = 0; i < 3; ++i) {
        MapRecord r = SpotRecord(100 + 50 * i, 100, 0, 0x1);
        // Word 0x38 is the spot's own number and 0x3C the number of alternatives. All three are
        // inserted in the same step and so share one draw.
        r.Set(0x38, i).Set(0x3C, 3);
        spots.push_back(Spot(r));
    }
    MapRecord timer = SpotRecord(0, 0, 0, 0x2);
    // Number 5 is outside the range 0 to 2 and could not be drawn, so the spot survives only
    // because timer spots take no part. The delay of 1000 keeps it from going off during the test.
    timer.Set(0x38, 5).Set(0x3C, 3).Set(0x30, SPOT_TIMER).Set(0x34, 1000);
    VSpot* timed = Spot(timer);
    fixture.Step();
    fixture.Step();
    fixture.Step();
    int alive = 0;
    // Which spot is drawn is left open, so the test counts the survivors and does not name one.
    for (VSpot* s : spots) alive += Alive(s);
    EXPECT_EQ(alive, 1);
    EXPECT_TRUE(Alive(timed));
}

TEST_F(Spots, AFollowingSpotMovesItsSensorWithTheObjectAndLetsItGo)
{
    TestWaterUnit* viper = Craft(400, 400, 2, 1, 31);
    // The record places the spot at (0, 0), so a sensor found near the craft can only have got
    // there by following it.
    MapRecord r = SpotRecord(0, 0, 1, 0x8);
    r.Set(0x58, 31);
    VSpot* spot = Spot(r);
    fixture.Step();
    fixture.Step();
    ASSERT_EQ(spot->followed.Get(), viper);
    // Following holds one link on the object, and the spot must give it back when it is removed.
    EXPECT_EQ(viper->linkCount, 1);
    int32_t to[3] = {IntToFixed(420), IntToFixed(410), 0};
    viper->HandleMessage(OM_SET_TARGET, reinterpret_cast<intptr_t>(to));
    fixture.Step();
    EXPECT_EQ(spot->sensor->rect.x, 420 - 20);
    EXPECT_EQ(spot->sensor->rect.y, 410 - 20);
    spot->Remove();
    fixture.Step();
    EXPECT_EQ(viper->linkCount, 0);

    // An id that nobody has: the spot follows nothing.
    MapRecord lost = SpotRecord(0, 0, 1, 0x8);
    lost.Set(0x58, 32);
    VSpot* lonely = Spot(lost);
    fixture.Step();
    fixture.Step();
    // The failed search clears the id.
    EXPECT_EQ(lonely->followId, 0);
    // The followed object goes first.
    MapRecord again = SpotRecord(0, 0, 1, 0x8);
    again.Set(0x58, 31);
    VSpot* follower = Spot(again);
    fixture.Step();
    fixture.Step();
    // The craft goes while the spot still follows it. The spot's reference must turn to null, as
    // the object it pointed to is gone.
    viper->Remove();
    fixture.Step();
    fixture.Step();
    EXPECT_EQ(follower->followed.Get(), nullptr);
    follower->Remove();
    fixture.Step();
}

TEST_F(Spots, ASentinelMetAgainOrASecondTriggerLeavesNoPictureOrLinkBehind)
{
    OpenSoakPictures(fixture);
    TestWaterUnit* viper = Craft(400, 400, 2, 1, 31);
    MapRecord r = SpotRecord(100, 100, 1, 0);
    r.Set(0x30, SPOT_PICTURE | SPOT_MARKER).Set(0x34, 32).Set(0x58, 31);
    VSpot* spot = Spot(r);
    MapRecord t = SpotRecord(200, 200, 1, 0);
    t.Set(0x30, SPOT_PICTURE).Set(0x34, 33);
    Spot(t);
    TestWaterUnit* u = Craft(200, 200, 1);
    MissionState() = 0xFFFFFFFFu; // holds the sentinel: the spots activate every step
    // The craft enters, leaves after step 5 and returns after step 8, so the second spot triggers
    // twice while both spots are activated again and again.
    for (int i = 0; i < 12; ++i) {
        fixture.Step();
        fixture.Paint();
        // Repeated activation must not add a link each time. The bound is at most one because the
        // link does not exist yet in the first step.
        EXPECT_LE(viper->linkCount, 1);
        if (i == 5) {
            int32_t away[3] = {IntToFixed(600), IntToFixed(600), 0};
            u->HandleMessage(OM_SET_TARGET, reinterpret_cast<intptr_t>(away));
        }
        if (i == 8) {
            int32_t back[3] = {IntToFixed(200), IntToFixed(200), 0};
            u->HandleMessage(OM_SET_TARGET, reinterpret_cast<intptr_t>(back));
        }
    }
    spot->Remove();
    fixture.Step();
    fixture.Paint();
    EXPECT_EQ(viper->linkCount, 0);
}

} // namespace
} // namespace worldtest

namespace worldtest {
namespace {

// Alternative counts from any record word: the draw's range wraps as the
// 32-bit words do, so the lowest count draws like any other.
TEST(SpotAlternatives, AnyCountDrawsWithoutOverflow)
{
    FixtureWorld fixture;
    // The two extremes are the counts where subtracting or adding one leaves the signed range.
    for (int32_t n : {0, 1, 3, -1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(n);
        const int32_t r = DrawAlternative(0, n);
        // For a count above one the outcome is random, so only the range of the answer can be
        // checked. A count of 0 or 1 has a fixed answer, tested below.
        EXPECT_TRUE(r == 0 || r == 1);
        if (n == 0 || n == 1) {
            EXPECT_EQ(r, 0) << "one or no alternative: this one lives";
        }
    }
}

} // namespace
} // namespace worldtest
