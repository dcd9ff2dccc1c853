// The eyes in the fixture world: the AI's seen queue of hostile contacts,
// and the player's perception list, rocket lock, target commands, cockpit
// words and corridor flags.
#include "world/ai/eyes_behaviors.h"

#include "behavior_fixture.h"
#include "support/fatal_expect.h"
#include "world/objects/hud_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace worldtest {
namespace {

// Steps a fixture world around a unit whose soul has eyes, then checks what those eyes report. The
// AI tests drain the seen queue and compare its order with the order in which the contacts were
// made. The player tests share a player at (400, 400) heading for +x, with a guided rocket in slot
// 0 and an unguided one in slot 1; they place or move other units, queue commands on the soul,
// step, and read the outcome through Lock() and Hud(). Results appear only after steps, so each
// check follows at least one.
constexpr uint32_t kSeeAndBeSeen = 0x105; // part 1: body and sensor on the sight plane

// A unit that shows a target picture.
class PicturedUnit : public TestAirUnit {
public:
    using TestAirUnit::TestAirUnit;
    // Answers only the picture request, from a field a test can change at run time; other messages
    // go to the base unit.
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code == OM_GET_TARGET_PICTURE) return picture;
        return TestAirUnit::HandleMessage(code, argument);
    }
    int32_t picture = 3;
};

class AiEyes : public BehaviorWorld {};

TEST_F(AiEyes, HostileContactsAreSeenInContactOrder)
{
    auto* soul = new BehaviorSoul;
    auto* eyes = new EyesBehaviorA;
    soul->eyes = eyes;
    Make({.x = 200, .y = 200, .side = 1, .hostile = 4, .partFlags = kSeeAndBeSeen}, soul);
    std::vector<VOSObject*> made;
    const int32_t at[4][2] = {{210, 200}, {200, 215}, {190, 205}, {205, 190}};
    // A contact counts when its side bits meet the viewer's hostile mask: 4 & 4 is set, 1 & 4 is
    // 0, so made[2] must be missing from the result.
    const uint32_t sides[4] = {4, 4, 1, 4};
    for (int i = 0; i < 4; ++i)
        made.push_back(Make({.x = at[i][0], .y = at[i][1], .side = sides[i], .partFlags = kSeeAndBeSeen}, nullptr));
    std::vector<VOSObject*> seen;
    // Contacts may take some steps to arise, so this stops at the first step that yields any. An
    // answer of 2 announces contacts; with any other the queue must be empty.
    for (int step = 0; step < 4 && seen.empty(); ++step) {
        fixture.Step();
        if (soul->lastEyesAnswer == 2) {
            for (void* p; (p = eyes->seen.PopPtr()) != kQueueEmptyPtr;) seen.push_back(static_cast<VOSObject*>(p));
        } else {
            EXPECT_TRUE(eyes->seen.IsEmpty());
        }
    }
    // The plane reports the bodies that joined together newest first.
    EXPECT_EQ(seen, (std::vector<VOSObject*>{made[3], made[1], made[0]}));
}

TEST_F(AiEyes, MoreContactsThanTheQueueHoldsGiveWhatTheQueueGives)
{
    auto* soul = new BehaviorSoul;
    auto* eyes = new EyesBehaviorA;
    soul->eyes = eyes;
    Make({.x = 200, .y = 200, .side = 1, .hostile = 4, .partFlags = kSeeAndBeSeen}, soul);
    std::vector<VOSObject*> made;
    for (int i = 0; i < 9; ++i)
        made.push_back(Make({.x = 190 + (i % 3) * 10, .y = 190 + (i / 3) * 10, .side = 4, .partFlags = kSeeAndBeSeen}, nullptr));
    for (int step = 0; step < 4 && soul->lastEyesAnswer != 2; ++step) fixture.Step();
    ASSERT_EQ(soul->lastEyesAnswer, 2);
    // A plain queue of the same capacity is fed in the same order, newest first. The test thus
    // compares the overflow behaviour with the queue's own instead of fixing which contacts
    // survive.
    QueueD reference(kPtrElementSize, kEyesQueueCapacity, nullptr);
    for (auto o = made.rbegin(); o != made.rend(); ++o) reference.PushPtr(*o);
    for (;;) {
        void* want = reference.PopPtr();
        // Compared before the loop ends, so the empty marker has to come at the same place in both
        // queues.
        EXPECT_EQ(eyes->seen.PopPtr(), want);
        if (want == kQueueEmptyPtr) break;
    }
}

// ---- The player's eyes ----

class PlayerEyes : public BehaviorWorld {
protected:
    PlayerEyes()
    {
        pars.At(0x50) = pars.At(0x54) = 800; // sight
        GameTables& t = CurrentGameTables();
        ObjectPars rockets;
        // A squared range in pixels: a target at exactly 300 gets no lock.
        rockets.At(0x58) = 300 * 300;
        t.rocketsPars.assign(1, rockets);
        WeaponPars unguided, guided;
        guided.weaponFlags = 0x4 | (0x01 << 16);
        guided.lockCone = 32;
        // Weapon id 0 is unguided and id 1 guided, so the player's {1, 0} below puts the guided
        // one in slot 0.
        t.rocketWeapons = {unguided, guided};
        soul = new BehaviorSoul;
        eyes = new BEyesBehaviorA;
        soul->eyes = eyes;
        player = Make({.x = 400, .y = 400, .side = 2, .hostile = 4, .partFlags = kSeeAndBeSeen,
                       .rocketWeapons = {1, 0}},
                      soul);
    }
    // Offsets count from the player's place, so +dx is straight ahead. The default side 4 meets
    // the player's hostile mask; side 1 makes a friend.
    PicturedUnit* Enemy(int32_t dx, int32_t dy, uint32_t side = 4, int32_t altitude = 10)
    {
        return Make<PicturedUnit>(
            {.x = 400 + dx, .y = 400 + dy, .altitude = altitude, .side = side, .lockClass = 1, .partFlags = kSeeAndBeSeen},
            nullptr);
    }
    void Move(VOSObject* o, int32_t dx, int32_t dy)
    {
        int32_t where[3] = {IntToFixed(400 + dx), IntToFixed(400 + dy), 0};
        o->HandleMessage(OM_SET_TARGET, reinterpret_cast<intptr_t>(where));
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) fixture.Step();
    }
    VOSObject* Lock() { return reinterpret_cast<VOSObject*>(soul->HandleMessage(SM_GET_TARGET, 0)); }
    // The player fills the status first and the eyes then add their words to the same structure,
    // so the order of the two messages matters.
    HudStatus Hud()
    {
        HudStatus r;
        player->HandleMessage(OM_GET_STATUS, reinterpret_cast<intptr_t>(&r));
        BehaviorHudRequest request{soul, player, &r};
        EXPECT_EQ(eyes->HandleMessage(BM_FILL_HUD, reinterpret_cast<intptr_t>(&request)), 1);
        return r;
    }

    BehaviorSoul* soul = nullptr;
    BEyesBehaviorA* eyes = nullptr;
    TestAirUnit* player = nullptr;
};

TEST_F(PlayerEyes, AGuidedRocketLocksAnEnemyAheadWithinRangeAndCone)
{
    struct Case {
        // 20 ahead is too near. (60, -60) is 45 degrees off, 32 of 256 units, and outside the
        // cone, while (100, 20) is about 8 units off and inside.
        int32_t dx, dy;
        bool locked;
    } cases[] = {{100, 0, true}, {300, 0, false}, {20, 0, false}, {60, -60, false}, {100, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        PicturedUnit* enemy = Enemy(c.dx, c.dy);
        Steps(3);
        EXPECT_EQ(Lock(), c.locked ? enemy : nullptr);
        // Removed within the loop, so the next case starts without a lock or a second candidate.
        enemy->Remove();
        Steps(1);
        EXPECT_EQ(Lock(), nullptr) << "gone with its link";
    }
}

TEST_F(PlayerEyes, ALockFollowsItsTargetOutwardAndTheLockModeHoldsIt)
{
    PicturedUnit* enemy = Enemy(60, 0);
    Steps(3);
    ASSERT_EQ(Lock(), enemy);
    // From 85 on, the target is past the 80 pixels at which a lock is kept, yet it stays locked
    // because the selection picks it anew.
    for (int32_t d = 60; d <= 90; d += 5) {
        Move(enemy, d, 0);
        Steps(1);
        EXPECT_EQ(Lock(), enemy) << d << " px: chosen again";
    }
    soul->QueueCommand(kCommandLockMode);
    Steps(1);
    EXPECT_EQ(eyes->lockMode, 1);
    // 280 is within the rocket's 300 but beyond what the selection takes, so only the lock mode
    // can hold it; once that is off, the lock goes.
    Move(enemy, 280, 0);
    Steps(2);
    EXPECT_EQ(Lock(), enemy) << "the lock mode keeps it beyond the selection";
    soul->QueueCommand(kCommandLockMode);
    Steps(2);
    EXPECT_EQ(eyes->lockMode, 0);
    EXPECT_EQ(Lock(), nullptr);
    soul->QueueCommand(kCommandLockMode);
    Steps(1);
    EXPECT_EQ(eyes->lockMode, 0) << "L without a lock does nothing";
}

TEST_F(PlayerEyes, TCyclesTheLockAmongEligibleEnemies)
{
    PicturedUnit* near = Enemy(100, 0);
    PicturedUnit* far = Enemy(150, 5);
    // Stands between the two enemies, so a cycle that ignored sides would stop on it.
    Enemy(120, 0, 1); // a friend
    Steps(3);
    ASSERT_EQ(Lock(), near);
    soul->QueueCommand(kCommandCycleTarget);
    Steps(1);
    // T comes after the step's selection; the next step's goes back to the
    // nearest, the far one being beyond the 80 pixels a lock is kept at.
    EXPECT_EQ(Lock(), far);
    Steps(1);
    EXPECT_EQ(Lock(), near);
    far->Remove();
    Steps(2);
    ASSERT_EQ(Lock(), near);
    soul->QueueCommand(kCommandCycleTarget);
    Steps(1);
    EXPECT_EQ(Lock(), near) << "one eligible: kept";
    // None eligible: the lock mode holds a target too near for a choice.
    soul->QueueCommand(kCommandLockMode);
    Steps(1);
    // At 10 pixels the target is too near to be chosen. Cycling then finds no candidate and drops
    // the lock, even one held by the lock mode.
    Move(near, 10, 0);
    Steps(2);
    ASSERT_EQ(Lock(), near);
    soul->QueueCommand(kCommandCycleTarget);
    Steps(1);
    EXPECT_EQ(Lock(), nullptr);
}

TEST_F(PlayerEyes, OtherCommandsPassThroughInOrder)
{
    // The eyes take the cycle and lock mode commands out of the queue and leave the others in
    // their order; -1 below means the queue is empty.
    for (int32_t c : {177, kCommandCycleTarget, 178, kCommandLockMode, 0x80000}) soul->QueueCommand(c);
    Steps(2);
    EXPECT_EQ(soul->PopCommand(), 177);
    EXPECT_EQ(soul->PopCommand(), 178);
    EXPECT_EQ(soul->PopCommand(), 0x80000);
    EXPECT_EQ(soul->PopCommand(), -1);
}

TEST_F(PlayerEyes, AnUnguidedSlotDropsTheLockAndAnUnknownWeaponCountsAsUnguided)
{
    PicturedUnit* enemy = Enemy(100, 0);
    Steps(3);
    ASSERT_EQ(Lock(), enemy);
    player->HandleMessage(OM_SELECT_ROCKET, 1);
    Steps(1);
    EXPECT_EQ(Lock(), nullptr);
    EXPECT_EQ(Hud().targetImage, -1);
    player->HandleMessage(OM_SELECT_ROCKET, 0);
    Steps(1);
    EXPECT_EQ(Lock(), enemy);
    // Overwrites the weapon id of slot 0, the selected one. The table has two entries, so 7 has
    // none, and the lock drops without a fatal error.
    player->weapons.At(0x38) = 7; // past the rocket table
    Steps(1);
    EXPECT_EQ(Lock(), nullptr);
}

TEST_F(PlayerEyes, TheCockpitWordsShowTheLockedTarget)
{
    PicturedUnit* enemy = Enemy(100, 0);
    Steps(3);
    ASSERT_EQ(Lock(), enemy);
    // A quarter of full health, shown as 25 percent.
    enemy->think.health = enemy->think.maxHealth / 4;
    Steps(1);
    HudStatus r = Hud();
    EXPECT_EQ(r.targetImage, 2);
    EXPECT_EQ(r.targetWidth, 8);
    EXPECT_EQ(r.targetHeight, 8);
    EXPECT_EQ(r.targetLife, 25);
    EXPECT_EQ(r.targetLocked, 0);
    Fixed sx = 0, sy = 0;
    // The expected place goes through the same view and rounding as the cockpit's, so the test
    // does not fix screen coordinates of its own.
    fixture.rotateScreen->WorldToScreen(IntToFixed(500), IntToFixed(400), &sx, &sy);
    RotateScreen::RoundToPixels(&sx, &sy);
    EXPECT_EQ(r.targetX, sx);
    EXPECT_EQ(r.targetY, sy);
    EXPECT_EQ(r.light1, 1);
    // Just under half of 0x10000, so the maximum rounds to 0 whole points; the life shown must
    // then be 0.
    enemy->think.maxHealth = 0x7FFF; // rounds to 0
    Steps(1);
    EXPECT_EQ(Hud().targetLife, 0);
    enemy->picture = -1;
    Steps(1);
    EXPECT_EQ(Hud().targetImage, -1);
}

TEST_F(PlayerEyes, TheCorridorFlagsSeeTheLineAhead)
{
    struct Case {
        int32_t dx, dy, altitude;
        int32_t sights, low;
    } cases[] = {
        {100, 0, 1, 1, 1},  // ahead, low
        {100, 0, 10, 1, 0}, // ahead, high
        {5, 0, 1, 1, 0},    // right beside: in sight, too near
        {100, 40, 1, 0, 0}, // off the line
        {-60, 0, 1, 0, 0},  // behind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // A friend on side 1: the corridor flags and light1 respond to any unit seen, not only to
        // enemies. light1 is lit even for the one behind.
        PicturedUnit* o = Enemy(c.dx, c.dy, 1, c.altitude);
        Steps(3);
        const HudStatus r = Hud();
        EXPECT_EQ(r.light2, c.sights);
        EXPECT_EQ(r.aimingLine, c.low);
        EXPECT_EQ(r.light1, 1);
        o->Remove();
        Steps(1);
        EXPECT_EQ(Hud().light1, 0);
    }
}

TEST_F(PlayerEyes, ARocketTableWithoutEntriesIsBroken)
{
    // The constructor filled the table, so it is emptied only after the player exists; the failure
    // comes from stepping the eyes.
    CurrentGameTables().rocketsPars.clear();
    EXPECT_FATAL(Steps(2), "Entry 0 outside GAME.RocketsPars!", "vornmisc");
}

} // namespace
} // namespace worldtest
