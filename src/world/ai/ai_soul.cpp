/*
 * Decides what a computer-driven unit does in each step. Think lets the first that applies act: an
 * installed behaviour, a target left by Notify, a fresh sighting, the movement, then the attack.
 * Messages only leave work for the next Think, a linked target or a waiting behaviour, so no
 * running behaviour is deleted under them. The movement is kept in stored form while something
 * else runs and is made active again when that ends. The behaviours are owned through raw
 * pointers, and once Think returns 1 the soul has been released and must not be used.
 */
#include "world/ai/ai_soul.h"

#include "common/fixed.h"
#include "world/ai/behavior.h"
#include "world/ai/behavior_factories.h"
#include "world/ai/eyes_behaviors.h"
#include "world/core/mission_world.h"
#include "world/core/object_messages.h"
#include "world/core/think_block.h"
#include "world/core/world_services.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/data/speech.h"
#include "world/objects/hit_record.h"

#include "engine/vos/vos_system.h"

namespace {

constexpr uint32_t kPlayersSide = 0x2;

intptr_t Arg(void* p) { return reinterpret_cast<intptr_t>(p); }

enum RadioGroup : int32_t {
    RG_TAUNT = 0,
    RG_ENEMY_DYING = 1,
    RG_SPOTTED = 2,
    RG_ALLY_DYING = 4,
    RG_WOUNDED = 5,
    RG_FRIENDLY_FIRE = 6,
};

} // namespace

AI_Soul::AI_Soul(uint8_t* record)
{
    // No player stands behind this soul. The null status bar is also what SayTaunt looks for: a
    // victim without one is not taunted.
    controls.playerIndex = -1;
    controls.name[0] = 0;
    controls.controlWord = &controlWord;
    controls.statusBar = nullptr;
    flags = static_cast<AIFlags>(RecordWord(record, MR_AI_FLAGS));
    // The movement first: a record that stops the game leaves nothing made.
    movement = MakeMovementBehavior(record);
    eyes = new EyesBehaviorA;
}

AI_Soul::~AI_Soul() { FreeAll(); }

// This class only zeroes targetLink; a nonzero value can come only through the address sent with
// OM_ADDLINK. The target may be read only while the link is nonzero, and the address must be
// withdrawn before the soul goes.
void AI_Soul::DropTarget()
{
    if (targetLink && target) target->HandleMessage(OM_REMOVELINK, Arg(&targetLink));
    targetLink = 0;
}

void AI_Soul::FreeAll()
{
    DropTarget();
    delete eyes;
    eyes = nullptr;
    delete attack;
    attack = nullptr;
    delete movement;
    movement = nullptr;
    delete storedMovement;
    storedMovement = nullptr;
    delete installed;
    installed = nullptr;
    if (pending) delete pendingBehavior;
    pendingBehavior = nullptr;
    pending = 0;
}

void AI_Soul::Attach(VOSObject* newObject)
{
    if (object) object->HandleMessage(OM_RESTORE_ORP, 0);
    Soul::Attach(newObject);
}

void AI_Soul::Release()
{
    FreeAll();
    Soul::Release();
}

void AI_Soul::StoreMovement()
{
    // Without an active movement the form already stored is kept: a behaviour installed during an
    // attack finds the movement stored when the attack began, and ResumeMovement later brings that
    // one back.
    if (!movement) return;
    BehaviorS* stored = movement->ToStored();
    delete movement;
    movement = nullptr;
    delete storedMovement;
    storedMovement = stored;
}

void AI_Soul::ResumeMovement()
{
    if (!storedMovement) return;
    delete movement;
    movement = storedMovement->ToActive();
    delete storedMovement;
    storedMovement = nullptr;
}

void AI_Soul::StartAttack(VOSObject* newTarget, ThinkBlock* block)
{
    // 4096 is already past kTauntPause (1536), so the first taunt of an attack need not wait.
    tauntTimer = kTauntAfterAttackStart;
    delete attack;
    attack = MakeAttackBehavior(flags, newTarget, block);
    if (object) object->HandleMessage(OM_RESTORE_ORP, 0);
}

int32_t AI_Soul::Think(ThinkBlock* block)
{
    if (!block) return 0;
    woundTimer = WrapAdd(woundTimer, 1);
    tauntTimer = WrapAdd(tauntTimer, 1);
    QueueD* seen = nullptr;
    const int32_t sight = eyes ? eyes->Act(block, this, &seen) : 0;

    if (pending) {
        delete installed;
        delete attack;
        attack = nullptr;
        StoreMovement();
        pending = 0;
        installed = pendingBehavior;
        pendingBehavior = nullptr;
    }

    if (installed) {
        // Targets named while an installed behaviour runs are forgotten.
        DropTarget();
        if (installed->Act(block, this, nullptr) == 1) {
            delete installed;
            installed = nullptr;
            ResumeMovement();
            if (object) object->HandleMessage(OM_RESTORE_ORP, 0);
        }
    } else if (targetLink) {
        if (movement) {
            StoreMovement();
            StartAttack(target, block);
        } else {
            // A further hit by the unit already under attack must not restart the attack, so only
            // a different target, or no attack at all, starts one.
            const intptr_t current = attack ? attack->HandleMessage(BM_GET_TARGET, 0) : 0;
            if (current != Arg(target)) StartAttack(target, block);
        }
        DropTarget();
    } else if (sight == 2 && movement && seen) {
        StoreMovement();
        if (object) object->HandleMessage(OM_RESTORE_ORP, 0);
        auto* first = static_cast<VOSObject*>(seen->PopPtr());
        // PopPtr's marker for an empty queue is turned into null before it can pass for an object.
        StartAttack(first == kQueueEmptyPtr ? nullptr : first, block);
        SaySpotted();
    } else if (movement) {
        if (movement->Act(block, this, nullptr) == 1) {
            // The movement has run out: a hit of the whole health, taken
            // through this soul, and the unit leaves quietly.
            HitRecord hit;
            hit.damageClass = 0;
            hit.x = 0;
            hit.y = 0;
            hit.altitude = -1;
            // Notify accepts a hit without an attacker before it looks at any flag, so none can
            // refuse this one.
            hit.attacker = nullptr;
            hit.flags = kWholeHealthHit;
            if (object) object->HandleMessage(OM_HIT, Arg(&hit));
            object = nullptr;
            Release();
            return 1;
        }
    } else if (attack) {
        const int32_t done = attack->Act(block, this, nullptr);
        // The taunt comes before a finished attack is deleted, since SayTaunt asks the attack for
        // its victim.
        if (block->health > 0) SayTaunt();
        if (done == 1) {
            delete attack;
            attack = nullptr;
            ResumeMovement();
            if (!(flags & AI_KEEP_PARTS) && object) object->HandleMessage(OM_SHRINK_PARTS, 0);
        }
    }

    if (block->health > 0) SayWounded(block);
    if (block->health > 0) return 0;
    // Allied and Say still need object, so the line comes before it is cleared.
    SayDying();
    object = nullptr;
    Release();
    return 1;
}

// Returns 1 when the hit is taken. A friend's hit returns before the retargeting, so it changes
// neither the target nor hitFlag, even when taken; AI_ANY_ATTACKER skips that test.
int32_t AI_Soul::Notify(VOSObject* attacker)
{
    if (!attacker) return 1;
    if (attacker == object && !(flags & AI_TAKES_OWN)) return 0;
    if (!(flags & AI_ANY_ATTACKER)) {
        const auto theirs = static_cast<uint32_t>(attacker->HandleMessage(OM_GET_SIDE, 0));
        const auto* own = object ? reinterpret_cast<const ThinkBlock*>(object->HandleMessage(OM_GET_THINK_BLOCK, 0))
                                 : nullptr;
        const uint32_t ours = own ? own->sideBits : 0;
        // One shared bit makes a friend: 0x2 against 0x6 does, 0x4 against 0x2 does not. Without
        // an object, ours is 0 and nobody counts as a friend.
        if (theirs & ours) {
            SayFriendlyFire();
            return (flags & AI_TAKES_FRIENDS) ? 1 : 0;
        }
    }
    // Retarget.
    if (attacker == object) return 1;
    // The old link goes first, because DropTarget still needs the old target.
    DropTarget();
    if (!(flags & AI_PASSIVE)) {
        target = attacker;
        attacker->HandleMessage(OM_ADDLINK, Arg(&targetLink));
    }
    hitFlag = 1;
    return 1;
}

intptr_t AI_Soul::HandleMessage(int32_t code, intptr_t argument)
{
    switch (code) {
    case SM_CONTROLS:
        return Arg(&controls);
    case SM_GET_TARGET:
        return attack ? attack->HandleMessage(BM_GET_TARGET, 0) : 0;
    case SM_GET_SCORE:
    case SM_GET_COMMANDS:
        return 0;
    case SM_NOTIFY:
        return Notify(reinterpret_cast<VOSObject*>(argument));
    case SM_SET_BEHAVIOR:
        // The soul takes ownership of the argument. If one was still waiting, the newer replaces
        // it; the behaviour now running is left for Think to remove.
        if (pending && pendingBehavior) delete pendingBehavior;
        pendingBehavior = reinterpret_cast<BehaviorA*>(argument);
        pending = 1;
        return 1;
    case SM_GET_CONTROL_WORD:
        return Arg(&controlWord);
    case SM_IS_HOSTILE: {
        auto* other = reinterpret_cast<VOSObject*>(argument);
        if (!object || !other || other == object || (flags & AI_PASSIVE)) return 0;
        const auto side = static_cast<uint32_t>(other->HandleMessage(OM_GET_SIDE, 0));
        const auto mask = static_cast<uint32_t>(object->HandleMessage(OM_GET_HOSTILE_MASK, 0));
        return (side & mask) != 0 ? 1 : 0;
    }
    case SM_FLAGS:
        return static_cast<intptr_t>(flags);
    case SM_OBJECT:
        return Arg(object);
    default:
        return Soul::HandleMessage(code, argument);
    }
}

bool AI_Soul::Allied() const
{
    if (!object) return false;
    const auto* block = reinterpret_cast<const ThinkBlock*>(object->HandleMessage(OM_GET_THINK_BLOCK, 0));
    return block && (block->sideBits & kPlayersSide);
}

void AI_Soul::Say(int32_t group, int32_t kind, VStatusBar* bar)
{
    if (bar) bar->AddMessageId(object, PickSpeech(group), kRadioDuration, kind, 0);
}

// FreeRandom is drawn only once the conditions before it hold, so every
// machine draws it as often as its own view needs.
void AI_Soul::SaySpotted()
{
    if (flags & AI_QUIET) return;
    if (FreeRandom(0, 16) != 1) return;
    if (Allied()) return;
    Say(RG_SPOTTED, 1, CurrentMission().statusBar);
}

void AI_Soul::SayTaunt()
{
    if (flags & AI_QUIET) return;
    if (tauntTimer <= kTauntPause) return;
    if (FreeRandom(0, 16) != 1) return;
    // The timer restarts even if no line follows. Counting one a step from 0, it passes 1536 at
    // the 1537th step, when the next draw can come.
    tauntTimer = 0;
    auto* victim = attack ? reinterpret_cast<VOSObject*>(attack->HandleMessage(BM_GET_TARGET, 0)) : nullptr;
    if (!victim || Allied()) return;
    const auto* theirs = reinterpret_cast<const SoulControls*>(victim->HandleMessage(OM_GET_CONTROLS, 0));
    if (!theirs || !theirs->statusBar) return;
    Say(RG_TAUNT, 1, theirs->statusBar);
}

void AI_Soul::SayWounded(const ThinkBlock* block)
{
    if (!(flags & AI_WOUNDED_LINE) || !hitFlag || !Allied()) return;
    // A maximum of 101 halves to 50, so a health of 49 counts as wounded and 50 does not.
    if (!(DivTrunc(block->maxHealth, 2) > block->health)) return;
    if (woundTimer <= kWoundedPause) return;
    woundTimer = 0;
    hitFlag = 0;
    Say(RG_WOUNDED, 2, CurrentMission().statusBar);
}

void AI_Soul::SayDying()
{
    if (flags & AI_NO_DYING_LINE) return;
    if (FreeRandom(0, 8) != 1) return;
    if (Allied()) Say(RG_ALLY_DYING, 2, CurrentMission().statusBar);
    else Say(RG_ENEMY_DYING, 1, CurrentMission().statusBar);
}

void AI_Soul::SayFriendlyFire()
{
    if (flags & AI_QUIET) return;
    if (FreeRandom(0, 8) != 1) return;
    // Allied is tested after the draw, so units of other sides use up a random number too.
    if (!Allied()) return;
    Say(RG_FRIENDLY_FIRE, 2, CurrentMission().statusBar);
}

Soul* MakeAISoul(uint8_t* record) { return new AI_Soul(record); }
