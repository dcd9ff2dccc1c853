// What units and souls promise each other, seen from the behaviours' side:
// the soul codes, hits a soul refuses, behaviours handed over through the
// unit, a soul that ends while its unit lives, and holders of targets that
// go before their targets do.
#include "world/ai/attack_behaviors.h"
#include "world/ai/eyes_behaviors.h"
#include "world/ai/movement_behaviors.h"

#include "behavior_fixture.h"
#include "world/objects/hit_record.h"

#include <gtest/gtest.h>

namespace worldtest {
namespace {

class Contract : public BehaviorWorld {};

TEST_F(Contract, TheSoulCodesAndTheBasesAnswers)
{
    const int32_t codes[] = {SM_COMMAND, SM_GET_CAMERA, SM_CONTROLS, SM_GET_TARGET, SM_GET_SCORE,
                             SM_GET_STATUS, SM_NOTIFY, SM_SET_VIEW_LINK, SM_GET_POSITION, SM_SET_BEHAVIOR,
                             SM_GET_CONTROL_WORD, SM_GET_COMMANDS, SM_IS_HOSTILE, SM_FLAGS, SM_OBJECT};
    // The codes run without gaps from 1 for SM_COMMAND to 15 for SM_OBJECT, so adding, dropping or
    // reordering one fails here.
    for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(codes[i], i + 1);
    EXPECT_EQ(BM_FILL_HUD, 1);
    EXPECT_EQ(BM_GET_TARGET, 2);
    Soul base;
    // The range covers the fifteen codes and spills over on both sides: -1 and 0 below, 16 and 17
    // above.
    for (int32_t code = -1; code <= 17; ++code) EXPECT_EQ(base.HandleMessage(code, 1), 0) << code;
}

TEST_F(Contract, ASoulAnsweringZeroToTheNoticeRefusesTheHit)
{
    auto* soul = new BehaviorSoul;
    soul->movement = new NullBehaviorA;
    TestAirUnit* unit = Make({.x = 100, .y = 100}, soul);
    fixture.Step();
    HitRecord hit;
    hit.altitude = -1;
    hit.flags = kWholeHealthHit;
    soul->takeHits = false;
    unit->HandleMessage(OM_HIT, reinterpret_cast<intptr_t>(&hit));
    fixture.Step();
    EXPECT_TRUE(Alive(unit));
    EXPECT_EQ(unit->think.health, unit->think.maxHealth);
    // The same record goes in a second time with only the soul's answer changed, so the loss of
    // health can come from nothing else.
    soul->takeHits = true;
    unit->HandleMessage(OM_HIT, reinterpret_cast<intptr_t>(&hit));
    fixture.Step();
    EXPECT_LE(unit->think.health, 0);
}

TEST_F(Contract, ABehaviourHandedToTheUnitReachesItsSoul)
{
    auto* soul = new BehaviorSoul;
    TestAirUnit* unit = Make({.x = 100, .y = 100}, soul);
    auto* behaviour = new DiveBehaviorA(2, 10, 5);
    // The answer 1 means the message was taken. The pointer itself ends up in the soul, so the
    // test does not delete the behaviour.
    EXPECT_EQ(unit->HandleMessage(OM_TO_SOUL, reinterpret_cast<intptr_t>(behaviour)), 1);
    EXPECT_EQ(soul->movement, behaviour);
}

TEST_F(Contract, ASoulEndingAtFullHealthTakesItsUnitOutQuietlyThatStep)
{
    auto* soul = new BehaviorSoul;
    // The flag lives in the fixture and outlasts the soul, so the loop below can watch it without
    // touching a soul that may be gone.
    soul->released = &released;
    const int32_t point[2] = {IntToFixed(100), IntToFixed(100)};
    WaypointRec record;
    // The only waypoint is the unit's own starting place, (100, 100), so the path is done without
    // any flight.
    soul->movement = new PathBehaviorA(point, &record, 1, 0, nullptr);
    TestAirUnit* unit = Make({.x = 100, .y = 100}, soul);
    for (int i = 0; i < 4 && !released; ++i) fixture.Step(); // arrives at once, finishes the step after
    ASSERT_TRUE(released);
    // Health above 0 shows that the soul ended because its path was finished, not because the unit
    // was destroyed.
    EXPECT_GT(unit->think.health, 0);
    fixture.Step();
    EXPECT_FALSE(Alive(unit));
    EXPECT_EQ(Count<VOSObject>(), 0) << "no burst";
}

TEST_F(Contract, HoldersDeletedBeforeTheirTargetLeaveNothingBehind)
{
    auto* target = new ProbeObject(fixture.objects.get());
    fixture.Step();
    BareUnit bare;
    BehaviorSoul soul;
    // These three never act, so their destructors alone must take back whatever the constructors
    // registered with the target.
    delete new Target1BehaviorA(target, 1000, 10);
    delete new Target1BehaviorA_Z(target, 1000, 10, 5);
    delete new Target2BehaviorA(target, 1000, 10);
    auto* attack = new Target1BehaviorA(target, 1000000, 10);
    attack->Act(&bare.block, &soul, nullptr);
    // The stored form is an object of its own, so it is deleted separately from the behaviour it
    // was made from.
    BehaviorS* stored = attack->ToStored();
    delete attack;
    delete stored;
    auto* eyes = new BEyesBehaviorA;
    eyes->target = target;
    // Writing the target field by hand registers nothing, so the link word has to be announced to
    // the target by hand as well.
    target->HandleMessage(OM_ADDLINK, reinterpret_cast<intptr_t>(&eyes->targetLink));
    eyes->perception.Add(target);
    delete eyes;
    EXPECT_EQ(target->linkCount, 0);
    target->Remove();
    fixture.Step(); // would write through every word left registered
}

} // namespace
} // namespace worldtest
