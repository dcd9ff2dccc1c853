// The mission context: UpdateMissionState's counters and masks, the message
// table, the world step's order, the per-mission states and the scoping.
#include "world/core/mission_world.h"

#include "engine/vos/plane.h"
#include "support/fatal_expect.h"
#include "support/recording_world.h"
#include "support/resource_fixture.h"
#include "support/vos_fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using worldtest::ScopedWorldServices;

class MissionState : public ::testing::Test {
protected:
    // Declaration order matters: the mission scope is built before the recording services and
    // destroyed after them, so the services never outlive the world they record for.
    ScopedMissionWorld world;
    ScopedWorldServices services;
    int recomputes() { return services.own().objectiveRecomputes; }
};

TEST_F(MissionState, ATargetCountAppliesTheMaskOnlyWhenReached)
{
    // The arguments are the mask, the target count and the counter index. Counter 2 goes 1, 2, 3,
    // and mask 4 is applied on the third call, when the count equals the target.
    UpdateMissionState(4, 3, 2);
    UpdateMissionState(4, 3, 2);
    EXPECT_EQ(world->missionState, 0u);
    UpdateMissionState(4, 3, 2);
    EXPECT_EQ(world->missionState, 4u);
    EXPECT_EQ(recomputes(), 1);
    // Clearing the state makes a repeated application visible. The counter is left at 3, so the
    // next call takes it to 4, past the target, and bit 2 must stay clear.
    world->missionState = 0;
    UpdateMissionState(4, 3, 2);
    EXPECT_EQ(world->missionState, 0u) << "a fourth event changes nothing";
    EXPECT_EQ(world->eventCounters[2], 4u);
}

// A positive mask sets its bits and a negative one clears the bits of its absolute value. With -6
// that is binary 110, so 0xF becomes 0x9. A target of 0 applies the mask at once, without
// counting.
TEST_F(MissionState, MasksSetAndClearBitsAndOnlyAChangeRecomputes)
{
    UpdateMissionState(0xF, 0, 0);
    EXPECT_EQ(world->missionState, 0xFu);
    UpdateMissionState(-6, 0, 0);
    EXPECT_EQ(world->missionState, 0x9u) << "-6 clears bits 1 and 2";
    EXPECT_EQ(recomputes(), 2);
    // The state is 0x9 here: bit 0 is already set, bits 1 and 2 are already clear, and mask 0
    // names no bit. The state stays equal, so the recompute count must stay at 2.
    UpdateMissionState(1, 0, 0);
    UpdateMissionState(-6, 0, 0);
    UpdateMissionState(0, 0, 0);
    EXPECT_EQ(recomputes(), 2);
    // Bit 0 is kept set beside bit 31 to show that negating INT32_MIN yields 0x80000000 as the
    // bits to clear, and that the neighbours survive.
    world->missionState = 0x80000001u;
    UpdateMissionState(INT32_MIN, 0, 0);
    EXPECT_EQ(world->missionState, 1u) << "-INT32_MIN wraps to bit 31";
}

TEST_F(MissionState, ACounterOutsideTheTableIsFatalOnlyWithATarget)
{
    vorn::test::ScopedFatalThrow fatal;
    world->missionId = 7;
    // With a target of 0 the counter index is not looked at, so 99 passes. The calls with target 1
    // use the index, and it is checked then.
    UpdateMissionState(1, 0, 99);
    EXPECT_EQ(world->missionState, 1u);
    EXPECT_FATAL(UpdateMissionState(2, 1, 8), "Wrong event counter 8 in TESTMAP.MapObjects!", "vornmisc");
    EXPECT_FATAL(UpdateMissionState(2, 1, -1), "Wrong event counter -1 in TESTMAP.MapObjects!", "vornmisc");
    // The map name in the message is asked for by mission id, so the last request recorded must be
    // the 7 set above.
    EXPECT_EQ(services.own().mapNameRequests.back(), 7);
}

TEST_F(MissionState, GameMessagesFallBackToTheFirstAndToMinusOne)
{
    // An empty table has no first entry to fall back to, hence -1. Once it is filled, an index on
    // either side of it yields entry 0.
    EXPECT_EQ(GetGameMessage(0), -1);
    world->gameMessages = {500, 501, 502};
    EXPECT_EQ(GetGameMessage(2), 502);
    EXPECT_EQ(GetGameMessage(3), 500);
    EXPECT_EQ(GetGameMessage(-1), 500);
}

struct CountingState {
    int value = 0;
};

// The innermost scope is the current mission, and its end brings the enclosing one back. Each
// mission holds its own frame counter and its own default-built state per type, so b sees 0 in
// both while a keeps 3 and 10.
TEST(MissionWorld, ScopesNestAndKeepTheirOwnStates)
{
    MissionWorld& outer = CurrentMission();
    {
        ScopedMissionWorld a;
        EXPECT_EQ(&CurrentMission(), &*a);
        CurrentMission().Get<CountingState>().value = 3;
        FrameCounter() = 10;
        {
            ScopedMissionWorld b;
            EXPECT_EQ(CurrentMission().Get<CountingState>().value, 0);
            EXPECT_EQ(FrameCounter(), 0u);
        }
        EXPECT_EQ(CurrentMission().Get<CountingState>().value, 3);
        AdvanceFrameCounter();
        EXPECT_EQ(a->frameCounter, 11u);
    }
    EXPECT_EQ(&CurrentMission(), &outer);
}

// Bodies wandering over the four planes, each plane with sensors of its own;
// returns every contact found per step, in plane and sensor order.
std::vector<std::string> WanderContacts(const std::function<void()>& step)
{
    // Turns a fatal error inside the run into an exception instead of ending the test program.
    vorn::test::ScopedFatalThrow fatal;
    std::unique_ptr<Plane> planes[4];
    std::vector<vos_test::RectSensor*> sensors[4];
    std::vector<vos_test::RectBody*> live;
    for (int p = 0; p < 4; ++p) {
        planes[p] = std::make_unique<Plane>(GridCellRect{0, 0, 72, 72}, 256, 256);
        CurrentMission().planes[p] = planes[p].get();
        for (int s = 0; s < 3; ++s) {
            auto* sensor = new vos_test::RectSensor(p * 10 + s);
            sensor->Attach(planes[p].get(), 40 + 60 * s, 40 + 30 * p, 50, 50);
            sensors[p].push_back(sensor);
        }
        for (int b = 0; b < 4; ++b) {
            auto* body = new vos_test::RectBody(p * 10 + b);
            body->Attach(planes[p].get(), 10 * b, 20 * p, 6, 6);
            live.push_back(body);
        }
    }
    // Declared after the planes, so it is destroyed before them. The mission holds plain pointers
    // to both, which is why they are reset before the return.
    VOS_System objects(128);
    CurrentMission().objects = &objects;
    std::vector<std::string> contacts;
    for (int frame = 0; frame < 40; ++frame) {
        // Frame 0 leaves the bodies where they were attached, so the first step also reports the
        // starting contacts.
        for (size_t i = 0; frame > 0 && i < live.size(); ++i) {
            const int32_t k = static_cast<int32_t>(i);
            // The path depends on the frame and the body's index alone, so both runs see equal
            // positions. Body 6 in frame 10 stands at x = (10 x 4 + 42) % 220 = 82 and y = (10 x 2
            // + 66) % 200 = 86.
            live[i]->MoveTo((frame * (3 + k % 5) + 7 * k) % 220, (frame * (2 + k % 3) + 11 * k) % 200, 6, 6);
        }
        step();
        for (int p = 0; p < 4; ++p)
            for (auto* sensor : sensors[p])
                for (int32_t id : sensor->DrainIds())
                    contacts.push_back(std::to_string(frame) + ":" + std::to_string(sensor->id) + "<" +
                                       std::to_string(id));
    }
    // Bodies and sensors were made with new and are not deleted here. They are taken off first,
    // and one more Update per plane follows while the planes still exist.
    for (auto* b : live) b->RemoveFromPlane();
    for (int p = 0; p < 4; ++p)
        for (auto* s : sensors[p]) s->RemoveFromPlane();
    for (int p = 0; p < 4; ++p) planes[p]->Update();
    CurrentMission().objects = nullptr;
    for (auto& plane : CurrentMission().planes) plane = nullptr;
    return contacts;
}

TEST(MissionWorld, BothPlaneOrdersGiveEqualContacts)
{
    ScopedMissionWorld world;
    const auto inOrder = WanderContacts([] {
        AdvanceFrameCounter();
        StepWorldObjects();
    });
    // Forty frames advance the counter once each through the callback, so StepWorldObjects must
    // not advance it as well.
    EXPECT_EQ(world->frameCounter, 40u);
    const auto plain = WanderContacts([] {
        for (Plane* p : CurrentMission().planes) p->Update();
        CurrentMission().objects->PreStep();
        CurrentMission().objects->FrameStep();
    });
    // Two empty lists would also compare equal, so the comparison below needs at least one contact
    // to mean something.
    EXPECT_FALSE(inOrder.empty());
    EXPECT_EQ(inOrder, plain);
}

TEST(MissionWorld, TheStepRunsPreStepThenFrameStep)
{
    ScopedMissionWorld world;
    VOS_System objects(128);
    world->objects = &objects;
    vos_test::EventLog log;
    new vos_test::RecordingObject(&objects, "a", &log);
    StepWorldObjects(); // inserts
    // The first call only inserts the object, and its PreStep and Step begin with the second one.
    StepWorldObjects();
    EXPECT_EQ(log, (vos_test::EventLog{"insert a", "prestep a", "step a"}));
    // Remove is a request; the step after it carries it out while the system is still alive.
    objects.First()->Remove();
    StepWorldObjects();
}

} // namespace
