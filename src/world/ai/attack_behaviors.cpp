/*
 * Turns a held target into steering and firing bits in the soul's control word, one Act call per
 * step. Act checks the link, lets InReach measure the distance and spend a step of time, then runs
 * small state machines whose states stay in the object between steps. Bits in the control word
 * also stay until something clears them, so a change of state must clear what the state before it
 * set. ToStored and ToActive exchange the running and stored forms, carrying target, give-up
 * distance, remaining time and attack altitude, while the manoeuvre states start afresh.
 */
#include "world/ai/attack_behaviors.h"

#include "engine/sound/sound_sources.h"
#include "engine/vos/vos_system.h"
#include "world/ai/soul.h"
#include "world/core/mission_world.h"
#include "world/core/object_messages.h"
#include "world/core/phys_body.h"
#include "world/core/think_block.h"
#include "world/data/game_tables.h"
#include "world/data/random_numbers.h"
#include "world/objects/vbase_object.h"

namespace {

constexpr int32_t kStrafeBits = CB_STRAFE_LEFT | CB_STRAFE_RIGHT;
// Altitudes in 16.16: Rise climbs to 2.0 units and Lower sinks to 1.0.
constexpr Fixed kTurretUp = 0x20000;
constexpr Fixed kTurretDown = 0x10000;

// Hands the target the address of the link word, so the word must stay where it is until DropLink
// has run. A word of 0 is read as no link.
void AddLink(VOSObject* target, int32_t* word)
{
    *word = 0;
    if (target) target->HandleMessage(OM_ADDLINK, reinterpret_cast<intptr_t>(word));
}

// Withdraws the link and forgets the target.
void DropLink(VOSObject** target, int32_t* word)
{
    // With the word at 0 the link is already gone and the target must not be called through its
    // pointer.
    if (*target && *word) (*target)->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(word));
    *word = 0;
    *target = nullptr;
}

// The strafe side: 0x10 when SyncRandom (0, 1) gives 1, else 0x20.
int32_t StrafeChoice() { return SyncRandom(0, 1) == 1 ? CB_STRAFE_LEFT : CB_STRAFE_RIGHT; }

// A mission without sound sources stays silent.
void PlayAtUnit(const char* name, const PhysBody& body)
{
    if (SoundSources* sound = CurrentMission().sound) sound->Add(name, body.x, body.y, 0x10000, 0, 0, 0, 0, 0);
}

} // namespace

// ---- AttackBehaviorA ----

AttackBehaviorA::AttackBehaviorA(VOSObject* newTarget, int32_t giveUpDistance, int32_t timeLimit)
    : target(newTarget), giveUp(giveUpDistance), timeLeft(timeLimit)
{
    AddLink(target, &targetLink);
}

AttackBehaviorA::~AttackBehaviorA() { DropTarget(); }

void AttackBehaviorA::DropTarget() { DropLink(&target, &targetLink); }

intptr_t AttackBehaviorA::HandleMessage(int32_t code, intptr_t)
{
    return code == BM_GET_TARGET ? reinterpret_cast<intptr_t>(LinkedTarget()) : 0;
}

bool AttackBehaviorA::InReach(const ThinkBlock& block, int64_t* distance, Fixed* tx, Fixed* ty)
{
    const PhysBody& body = *block.motion;
    TargetPosition(target, tx, ty);
    *distance = SquaredPixelDistance(*tx, *ty, body.x, body.y);
    // The step is spent before the test, so a limit of 3 gives true, true and then false at the
    // third call.
    timeLeft = WrapSub(timeLeft, 1);
    if (*distance >= giveUp || timeLeft <= 0) {
        // This nulls target, so a caller must leave it alone after a false answer.
        DropTarget();
        return false;
    }
    return true;
}

// ---- Target1BehaviorA ----

Target1BehaviorA::Target1BehaviorA(VOSObject* newTarget, int32_t giveUpDistance, int32_t timeLimit)
    : AttackBehaviorA(newTarget, giveUpDistance, timeLimit)
{
}

// The stored form registers a link of its own, so the target has two until this object is deleted,
// which withdraws only this one. A lost link is passed on as null.
BehaviorS* Target1BehaviorA::ToStored() { return new Target1BehaviorS(LinkedTarget(), giveUp, timeLeft); }

void Target1BehaviorA::Strafe(int32_t* word) { SetBits(word, StrafeChoice()); }

// The length of a sideways run in steps, drawn between the words +0x74 and +0x78.
void Target1BehaviorA::DrawStrafeTime(const ObjectPars& p) { counter = SyncRandom(p.At(0x74), p.At(0x78)); }

// Closing in starts above +0x5C and ends below +0x60; backing off starts below +0x68 and ends
// above +0x64. When neither is under way the unit holds its distance and runs the manoeuvre
// states. Firing comes last because it reads what the earlier blocks settled in this step.
int32_t Target1BehaviorA::Act(ThinkBlock* block, Soul* soul, QueueD** output)
{
    int32_t* word = SoulControlWord(soul, &spare_);
    const uint32_t flags = SoulFlags(soul);
    if (output) *output = nullptr;
    if (!target || !targetLink) return 1;
    const PhysBody& body = *block->motion;
    const ObjectPars& p = *block->parameters;
    Fixed tx = 0, ty = 0;
    int64_t d = 0;
    if (!InReach(*block, &d, &tx, &ty)) return 1;
    // At difficulty 1 or lower the unit closes in and backs off without sideways runs; those made
    // while holding the distance happen at every difficulty.
    const bool strafing = DifficultyLevel() > 1;
    // Taken at the first step, or at the first one after Target1BehaviorA_Z's climb: the word is
    // wiped so that no older bit lingers, and the distance picks the opening state. At a middle
    // distance manoeuvre 3 starts a sideways run in this same step.
    if (approach < 0) {
        *word = 0;
        turnState = 0;
        // State 5 matches no case of the manoeuvre switch, which leaves counter to runSideways
        // while closing in or backing off.
        manoeuvre = 5;
        if (d > p.At(0x5C)) {
            SetBits(word, CB_FAST_FORWARD);
            approach = 1;
            backOff = 0;
            if (strafing) {
                Strafe(word);
                DrawStrafeTime(p);
            }
        } else if (d < p.At(0x68)) {
            SetBits(word, CB_BACKWARD);
            backOff = 1;
            approach = 0;
            if (strafing) {
                Strafe(word);
                DrawStrafeTime(p);
            }
        } else {
            approach = 0;
            backOff = 0;
            manoeuvre = 3;
        }
    }
    // Values under 128 lie to the left and those from 128 up to the right, so 250 is 6/256 of a
    // circle to the right.
    const int32_t b = RelativeBearing(body, tx, ty);
    // A sideways run while closing in or backing off changes side at 0.
    auto runSideways = [&] {
        if (!strafing) return;
        counter = WrapSub(counter, 1);
        if (counter == 0) {
            ClearBits(word, kStrafeBits);
            Strafe(word);
            DrawStrafeTime(p);
        }
    };
    // Closing in.
    if (approach == 0) {
        if (d > p.At(0x5C)) {
            SetBits(word, CB_FAST_FORWARD);
            ClearBits(word, kStrafeBits);
            approach = 1;
            manoeuvre = 5;
            if (strafing) {
                // The time is drawn before the side here, while the backing-off branch draws the
                // side first. Both draws come from SyncRandom, so swapping them would change which
                // draw decides what.
                DrawStrafeTime(p);
                Strafe(word);
            }
        }
    } else if (approach == 1) {
        if (d < p.At(0x60)) {
            ClearBits(word, CB_FAST_FORWARD | kStrafeBits);
            approach = 0;
            // The manoeuvre switch below turns state 0 into a pause in this same step, unless the
            // backing-off test sets 5 first.
            manoeuvre = 0;
        } else {
            runSideways();
        }
    }
    // Backing off.
    if (backOff == 0) {
        if (d < p.At(0x68)) {
            SetBits(word, CB_BACKWARD);
            ClearBits(word, kStrafeBits);
            backOff = 1;
            manoeuvre = 5;
            if (strafing) {
                Strafe(word);
                DrawStrafeTime(p);
            }
        }
    } else if (backOff == 1) {
        if (d > p.At(0x64)) {
            ClearBits(word, CB_BACKWARD | kStrafeBits);
            backOff = 0;
            manoeuvre = 0;
        } else {
            runSideways();
        }
    }
    // Turning.
    const int32_t leftLimit = p.At(0x84), rightLimit = p.At(0x88);
    // A turn starts only while the bearing lies between the two limits, outside the firing cone,
    // and each running turn has its own stopping limit. Around dead astern a turn is not reversed
    // at once: turning right goes on for b from 112 to 127 and turning left for b from 128 to 144,
    // so a target behind does not make the unit swing to and fro.
    switch (turnState) {
    case 0:
        if (b >= 128 && b <= rightLimit) {
            SetBits(word, CB_TURN_RIGHT);
            turnState = 1;
        } else if (b >= leftLimit && b < 128) {
            SetBits(word, CB_TURN_LEFT);
            turnState = 2;
        }
        break;
    case 1:
        if (b > p.At(0x90)) {
            ClearBits(word, CB_TURN_RIGHT);
            turnState = 0;
        } else if (b >= leftLimit && b < 112) {
            ClearBits(word, CB_TURN_RIGHT);
            SetBits(word, CB_TURN_LEFT);
            turnState = 2;
        }
        break;
    case 2:
        if (b < p.At(0x8C)) {
            ClearBits(word, CB_TURN_LEFT);
            turnState = 0;
        } else if (b > 144 && b <= rightLimit) {
            SetBits(word, CB_TURN_RIGHT);
            ClearBits(word, CB_TURN_LEFT);
            turnState = 1;
        }
        break;
    default:
        break;
    }
    // Keeping the distance: pause, then a sideways run, then a pause.
    switch (manoeuvre) {
    case 0:
        counter = SyncRandom(p.At(0x7C), p.At(0x80));
        ClearBits(word, kStrafeBits);
        manoeuvre = 4;
        break;
    case 4:
        counter = WrapSub(counter, 1);
        // A pause drawn as 2 ends at the second step after the draw, and the side is chosen at the
        // step after that.
        if (counter == 0) manoeuvre = 3;
        break;
    case 3:
        DrawStrafeTime(p);
        if (SyncRandom(0, 1) == 1) {
            ClearBits(word, CB_STRAFE_LEFT);
            SetBits(word, CB_STRAFE_RIGHT);
            manoeuvre = 1;
        } else {
            SetBits(word, CB_STRAFE_LEFT);
            ClearBits(word, CB_STRAFE_RIGHT);
            manoeuvre = 2;
        }
        break;
    case 1:
    case 2:
        counter = WrapSub(counter, 1);
        if (counter == 0) {
            ClearBits(word, manoeuvre == 1 ? CB_STRAFE_RIGHT : CB_STRAFE_LEFT);
            counter = SyncRandom(p.At(0x7C), p.At(0x80));
            manoeuvre = 4;
        }
        break;
    default:
        break;
    }
    // Firing.
    const bool ahead = b < leftLimit || b > rightLimit;
    const bool holding = approach == 0 && backOff == 0;
    // Rockets wait for the pause, state 4, while the gun also fires during the sideways runs.
    // Neither fires while closing in or backing off, and the bit is cleared as soon as a condition
    // fails because it would otherwise stay set.
    if (flags & kAttackMissiles) {
        if (ahead && holding && manoeuvre == 4) SetBits(word, CB_ROCKET);
        else ClearBits(word, CB_ROCKET);
    } else {
        if (ahead && holding) SetBits(word, CB_GUN);
        else ClearBits(word, CB_GUN);
    }
    return 0;
}

// ---- Target1BehaviorA_Z ----

Target1BehaviorA_Z::Target1BehaviorA_Z(VOSObject* newTarget, int32_t giveUpDistance, int32_t timeLimit,
                                       int32_t altitude)
    : Target1BehaviorA(newTarget, giveUpDistance, timeLimit), attackAltitude(altitude)
{
}

BehaviorS* Target1BehaviorA_Z::ToStored()
{
    return new Target1BehaviorS_Z(LinkedTarget(), giveUp, timeLeft, attackAltitude);
}

// Climbs until the rounded altitude reaches attackAltitude, then hands the step to the plain
// attack. A climbing step returns before InReach, so it spends no time and checks no distance.
// Sinking below the altitude later resumes the climb with the other control bits left as they are.
int32_t Target1BehaviorA_Z::Act(ThinkBlock* block, Soul* soul, QueueD** output)
{
    int32_t* word = SoulControlWord(soul, &spare_);
    if (output) *output = nullptr;
    if (!target || !targetLink) return 1;
    // Moving on to -2 keeps later climbing steps from wiping the word again, yet stays negative so
    // that the plain attack still makes its first-step choice.
    if (approach == -1) {
        *word = 0;
        approach = -2;
    }
    if (FixedRound(block->altitude->x) < attackAltitude) {
        SetBits(word, CB_UP);
        ClearBits(word, CB_DOWN);
        return 0;
    }
    ClearBits(word, CB_UP | CB_DOWN);
    return Target1BehaviorA::Act(block, soul, output);
}

// ---- Target2BehaviorA ----

Target2BehaviorA::Target2BehaviorA(VOSObject* newTarget, int32_t giveUpDistance, int32_t timeLimit)
    : AttackBehaviorA(newTarget, giveUpDistance, timeLimit)
{
}

BehaviorS* Target2BehaviorA::ToStored() { return new Target2BehaviorS(LinkedTarget(), giveUp, timeLeft); }

// Act calls this in phase 1, after setting word_. Phase 2 lets the next Act begin to turn and
// fire.
int32_t Target2BehaviorA::Rise(ThinkBlock* block)
{
    if (block->altitude->x >= kTurretUp) {
        ClearBits(word_, CB_UP | CB_DOWN);
        phase = 2;
    } else {
        SetBits(word_, CB_UP);
        ClearBits(word_, CB_DOWN);
    }
    return 0;
}

// Answers 1 once the turret is down. While sinking, the whole word is overwritten, which ends
// turning and firing along with the climb.
int32_t Target2BehaviorA::Lower(ThinkBlock* block, uint32_t flags)
{
    if (flags & kTurretEndsAtOnce) {
        *word_ = 0;
        return 1;
    }
    if (block->altitude->x > kTurretDown) {
        *word_ = CB_DOWN;
        return 0;
    }
    ClearBits(word_, CB_UP | CB_DOWN);
    return 1;
}

int32_t Target2BehaviorA::Act(ThinkBlock* block, Soul* soul, QueueD** output)
{
    word_ = SoulControlWord(soul, &spare_);
    const uint32_t flags = SoulFlags(soul);
    if (output) *output = nullptr;
    // Tested before the target, which is already lost whenever the turret sinks.
    if (phase == 3) return Lower(block, flags);
    const PhysBody& body = *block->motion;
    if (!target || !targetLink) {
        // A turret that has not begun to rise has nothing to lower, so it finishes at once.
        if (phase == 0) return 1;
        PlayAtUnit("SFX.Game_TurrDown", body);
        phase = 3;
        return 0;
    }
    Fixed tx = 0, ty = 0;
    int64_t d = 0;
    // Called during the rise as well, so rising spends the time limit, unlike the climb of
    // Target1BehaviorA_Z.
    if (!InReach(*block, &d, &tx, &ty)) {
        if (phase == 0) return 1;
        phase = 3;
        return 0;
    }
    // The negative values of turnState carry the start: -1 begins the rise with its sound, and -2
    // lasts until phase 2, where the word is wiped once more before turning begins.
    if (turnState == -1) {
        *word_ = 0;
        phase = 1;
        turnState = -2;
        PlayAtUnit("SFX.Game_TurrUp", body);
    }
    if (phase == 1) return Rise(block);
    if (turnState < 0) {
        *word_ = 0;
        turnState = 0;
    }
    const int32_t b = RelativeBearing(body, tx, ty);
    // A turn runs on through straight ahead. With the target at 200 the right bit is set, b grows
    // to 255 as the unit turns, wraps to 0 and the bit is cleared.
    switch (turnState) {
    case 0:
        if (b >= 128 && b < 249) {
            SetBits(word_, CB_TURN_RIGHT);
            turnState = 1;
        } else if (b > 7 && b < 128) {
            SetBits(word_, CB_TURN_LEFT);
            turnState = 2;
        }
        break;
    case 1:
        if (b < 7) {
            ClearBits(word_, CB_TURN_RIGHT);
            turnState = 0;
        } else if (b > 7 && b < 112) {
            SetBits(word_, CB_TURN_LEFT);
            ClearBits(word_, CB_TURN_RIGHT);
            turnState = 2;
        }
        break;
    case 2:
        if (b > 249) {
            ClearBits(word_, CB_TURN_LEFT);
            turnState = 0;
        } else if (b > 144 && b < 249) {
            SetBits(word_, CB_TURN_RIGHT);
            ClearBits(word_, CB_TURN_LEFT);
            turnState = 1;
        }
        break;
    default:
        break;
    }
    const int32_t fire = (flags & kAttackMissiles) ? CB_ROCKET : CB_GUN;
    // Fires for b from 0 to 6 and from 250 to 255, whether or not the turret is still turning.
    if (b < 7 || b > 249) SetBits(word_, fire);
    else ClearBits(word_, fire);
    return 0;
}

// ---- Stored forms ----

Target1BehaviorS::Target1BehaviorS(VOSObject* newTarget, int32_t giveUpDistance, int32_t left)
    : target(newTarget), giveUp(giveUpDistance), timeLeft(left)
{
    AddLink(target, &targetLink);
}

Target1BehaviorS::~Target1BehaviorS() { DropLink(&target, &targetLink); }

// The attack resumes with the time it had left, as the stored form spends none, but begins again
// at its first step.
BehaviorA* Target1BehaviorS::ToActive() { return new Target1BehaviorA(LinkedTarget(), giveUp, timeLeft); }

Target1BehaviorS_Z::Target1BehaviorS_Z(VOSObject* newTarget, int32_t giveUpDistance, int32_t left, int32_t altitude)
    : Target1BehaviorS(newTarget, giveUpDistance, left), attackAltitude(altitude)
{
}

BehaviorA* Target1BehaviorS_Z::ToActive()
{
    return new Target1BehaviorA_Z(LinkedTarget(), giveUp, timeLeft, attackAltitude);
}

BehaviorA* Target2BehaviorS::ToActive() { return new Target2BehaviorA(LinkedTarget(), giveUp, timeLeft); }
