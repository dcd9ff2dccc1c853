// Teleports: the instant kind sending every matching object of a step, the
// sequence with its timers, distances, pictures and levels, the required
// bits, the ambient sound, and what a teleport lets go of.
#include "world/objects/devices/vteleport.h"

#include "support/fixture_world.h"
#include "support/soak_scenario.h"
#include "support/world_tables_writer.h"
#include "world/devices/traveller.h"
#include "world/data/map_objects.h"
#include "world/painters/static_painters.h"

#include <gtest/gtest.h>

#include <string>

namespace worldtest {
namespace {

// A zone at (100, 100) of 40 by 40 (its centre for the distances at
// (120, 120)) for class 3, sending to (500, 400) heading 64.
MapRecord TeleportRecord(uint32_t flags, int32_t stateBits = 0x20)
{
    MapRecord r(MAP_TELEPORT);
    // Flags and class sit at other offsets than in a spot's record: the flags are in 0x04 and the
    // class is in 0x34, with the destination and heading behind it.
    r.Set(0x04, static_cast<int32_t>(flags)).Set(0x08, 100).Set(0x0C, 100).Set(0x18, -1).Set(0x24, stateBits);
    r.Set(0x28, 40).Set(0x2C, 40).Set(0x34, 3).Set(0x38, 500).Set(0x3C, 400).Set(0x40, 64);
    return r;
}

class Teleports : public ::testing::Test {
protected:
    VTeleport* Teleport(const MapRecord& r)
    {
        return static_cast<VTeleport*>(
            BuildTeleport(fixture.objects.get(), const_cast<uint8_t*>(r.bytes.data()), nullptr, nullptr));
    }
    // Painting is optional because only the tests that look at pictures need it. The steps alone
    // drive the state and its timers.
    void Run(int steps, bool paint = false)
    {
        for (int i = 0; i < steps; ++i) {
            fixture.Step();
            if (paint) fixture.Paint();
        }
    }
    // Counts the emitters that exist at this moment, so a sound that has been let go drops out of
    // the result.
    int Sounds(const std::string& name)
    {
        int n = 0;
        for (int i = 0; i < fixture.sources.Count(); ++i) n += name == fixture.sources.Emitter(i).name;
        return n;
    }

    FixtureWorld fixture;
};

TEST_F(Teleports, AnInstantTeleportSendsEveryMatchingObjectOfTheStepAndReportsEach)
{
    Teleport(TeleportRecord(0));
    auto* a = new Traveller(fixture.objects.get(), 110, 110, 0x13);
    // This one stands left of and above the record's point and is still sent, so the contact area
    // extends to both sides of it.
    auto* b = new Traveller(fixture.objects.get(), 90, 95, 0x3);
    auto* stays = new Traveller(fixture.objects.get(), 100, 100, 0x3);
    auto* other = new Traveller(fixture.objects.get(), 100, 100, 0x4);
    // The object logs the request but answers 0 and keeps its place. The teleport reports for it
    // all the same, as the count of three below shows.
    stays->movable = false;
    // Each request clears the bit again, so each of the three reports changes the state word.
    // Otherwise the second and third would find 0x20 already set.
    for (Traveller* t : {a, b, stays}) t->clearOnSend = 0x20;
    Run(3); // inserted; planes; contacts
    EXPECT_EQ(a->x, 500);
    EXPECT_EQ(a->y, 400);
    EXPECT_EQ(a->heading, 64);
    EXPECT_EQ(b->x, 500);
    EXPECT_EQ(stays->x, 100);
    EXPECT_EQ(other->x, 100);
    EXPECT_TRUE(other->sent.empty());
    EXPECT_EQ(a->sent.size() + b->sent.size() + stays->sent.size(), 3u);
    // Equal frame numbers show that both went in the same step and not one per step.
    EXPECT_EQ(a->sent[0], b->sent[0]);
    EXPECT_EQ(fixture.services.own().objectiveRecomputes, 3); // a report per object
    EXPECT_EQ(MissionState(), 0x20u);
}

TEST_F(Teleports, WithoutItsRequiredBitsItForgetsWhatEntered)
{
    MapRecord r = TeleportRecord(0);
    r.Set(0x20, 0x1);
    Teleport(r);
    auto* t = new Traveller(fixture.objects.get(), 110, 110, 3);
    // The entry happens while the bit is missing. When the bit comes, the object is still inside,
    // yet nothing may be sent.
    Run(5);
    MissionState() = 0x1;
    Run(5);
    EXPECT_TRUE(t->sent.empty());
    // Only leaving and coming back makes a new contact, and that one is sent because the bit is
    // now set.
    t->MoveTo(300, 300);
    Run(2);
    t->MoveTo(110, 110);
    Run(2);
    EXPECT_EQ(t->sent.size(), 1u);
}

TEST_F(Teleports, TheSequenceWaitsGoesInAndComesOutWithItsLevels)
{
    OpenSoakPictures(fixture);
    VTeleport* tp = Teleport(TeleportRecord(TELEPORT_SEQUENCE | TELEPORT_PICTURE));
    auto* t = new Traveller(fixture.objects.get(), 100, 100, 3);
    Run(1, true);
    EXPECT_EQ(Sounds("SFX.Game_TPAmbient"), 1);
    Run(1, true); // the zone is in place at once: entered in the planes' first update
    ASSERT_EQ(tp->state, TP_APPROACH);
    EXPECT_EQ(t->linkCount, 1);
    const uint32_t entered = FrameCounter();
    // 14 pixels from the centre: asked after 24 steps, then it moves in.
    t->MoveTo(110, 110);
    Run(24, true);
    EXPECT_EQ(t->asked, (std::vector<uint32_t>{entered + 24}));
    // About 2 pixels from (120, 120) and so inside the 10-pixel circle. The next look, 24 steps
    // later, moves the teleport on to its centre state.
    t->MoveTo(118, 121);
    Run(24, true);
    ASSERT_EQ(tp->state, TP_CENTRE);
    Run(50, true);
    ASSERT_EQ(tp->state, TP_GOING_IN);
    EXPECT_EQ(Sounds("SFX.Game_TPIn"), 1);
    ASSERT_NE(tp->effectPicture, nullptr);
    std::vector<int> levels;
    // Going in lasts 150 steps. The expected levels follow 254 minus 220 * timer / 150, rounded:
    // timer 149 gives 219 and level 35, timer 75 gives 110 and level 144, timer 0 gives 254.
    for (int i = 0; i < 150; ++i) {
        Run(1, true);
        if (tp->effectPicture) levels.push_back(tp->effectPicture->level);
    }
    ASSERT_EQ(levels.size(), 150u);
    EXPECT_EQ(levels.front(), 34 + 220 - 219); // timer 149
    EXPECT_EQ(levels[74], 34 + 220 - 110);     // timer 75
    EXPECT_EQ(levels.back(), 254);
    // The object is sent when the picture has reached its full level, and its link is given up at
    // the same time.
    EXPECT_EQ(t->sent.size(), 1u);
    EXPECT_EQ(t->x, 500);
    EXPECT_EQ(MissionState(), 0x20u);
    EXPECT_EQ(tp->state, TP_COMING_OUT);
    EXPECT_EQ(t->linkCount, 0);
    // The picture moves to the destination for the way out.
    EXPECT_EQ(tp->effectPicture->x, IntToFixed(500));
    levels.clear();
    for (int i = 0; i < 150; ++i) {
        Run(1, true);
        if (tp->effectPicture) levels.push_back(tp->effectPicture->level);
    }
    ASSERT_EQ(levels.size(), 149u); // gone at timer 0
    // The same scale runs backwards: timer 149 gives 34 + 219 and timer 1 gives 34 + 1.
    EXPECT_EQ(levels.front(), 34 + 219);
    EXPECT_EQ(levels[148], 34 + 1);
    EXPECT_EQ(tp->state, TP_IDLE);
    EXPECT_EQ(tp->effectPicture, nullptr);
    tp->Remove();
    Run(2, true);
    EXPECT_EQ(Sounds("SFX.Game_TPAmbient"), 0);
}

TEST_F(Teleports, AnObjectTwentyPixelsOffIsAskedEvery24StepsAndNeverSent)
{
    VTeleport* tp = Teleport(TeleportRecord(TELEPORT_SEQUENCE));
    // Exactly 20 pixels from (120, 120): too far for the 10-pixel circle and too near for the
    // 56-pixel limit, so the approach goes on without end.
    auto* t = new Traveller(fixture.objects.get(), 100, 120, 3);
    Run(2);
    const uint32_t entered = FrameCounter();
    Run(24 * 20);
    ASSERT_EQ(t->asked.size(), 20u);
    for (size_t i = 0; i < t->asked.size(); ++i) EXPECT_EQ(t->asked[i], entered + 24 * (i + 1));
    EXPECT_TRUE(t->sent.empty());
    EXPECT_EQ(tp->state, TP_APPROACH);
}

TEST_F(Teleports, LeavingOrGoingBackSendsTheSequenceBackAndItsRemovalLetsGo)
{
    OpenSoakPictures(fixture);
    VTeleport* tp = Teleport(TeleportRecord(TELEPORT_SEQUENCE));
    auto* t = new Traveller(fixture.objects.get(), 120, 120, 3);
    // Two steps bring the entry and 24 more the first look, which finds the object already at the
    // centre.
    Run(2 + 24, true);
    ASSERT_EQ(tp->state, TP_CENTRE);
    Run(50, true);
    ASSERT_EQ(tp->state, TP_GOING_IN);
    // At 15 pixels the object is still within 56, so the sequence falls back to the approach and
    // not to idle.
    t->MoveTo(135, 120); // out of the 10-pixel circle
    Run(150, true);
    EXPECT_EQ(tp->state, TP_APPROACH);
    EXPECT_EQ(tp->effectPicture, nullptr);
    t->MoveTo(200, 120); // beyond 56 pixels
    Run(16, true);
    EXPECT_EQ(tp->state, TP_IDLE);
    EXPECT_EQ(t->linkCount, 0);
    // Caught again, and removed in the middle of its sequence.
    t->MoveTo(115, 115);
    // Entry, first look and centre wait take 76 steps. The last 10 reach into the 150 of going in,
    // where the removal must give up both link and object.
    Run(2 + 24 + 50 + 10, true);
    ASSERT_EQ(tp->state, TP_GOING_IN);
    EXPECT_EQ(t->linkCount, 1);
    tp->Remove();
    Run(2, true);
    EXPECT_EQ(t->linkCount, 0);
    EXPECT_TRUE(t->sent.empty());
}

TEST_F(Teleports, AnObjectGoneInTheMiddleReturnsTheTeleportToIdle)
{
    VTeleport* tp = Teleport(TeleportRecord(TELEPORT_SEQUENCE));
    auto* t = new Traveller(fixture.objects.get(), 120, 120, 3);
    // The object is removed 10 steps into the centre wait of 50.
    Run(2 + 24 + 10);
    ASSERT_EQ(tp->state, TP_CENTRE);
    t->Remove();
    // 45 steps cover the remaining 40 of the wait, after which the teleport must find its object
    // gone and report nothing.
    Run(45);
    EXPECT_EQ(tp->state, TP_IDLE);
    EXPECT_EQ(MissionState(), 0u);
}

} // namespace
} // namespace worldtest
