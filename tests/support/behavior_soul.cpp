/*
 * Runs a unit's behaviours one step at a time through Think and answers their questions through
 * HandleMessage. What the eyes return decides whether the movement is turned into its stored form
 * to make way for an attack; a finished attack turns it back, so an attack and a movement do not
 * act in the same step. The soul owns its behaviours through raw pointers and frees them when it
 * is destroyed. Release deletes the soul itself, so Think returns at once after calling it.
 */
#include "support/behavior_soul.h"

#include "engine/vos/plane.h"
#include "engine/vos/vos_system.h"
#include "world/core/object_messages.h"
#include "world/core/think_block.h"

namespace worldtest {

BehaviorSoul::BehaviorSoul() { controls.controlWord = &controlWord; }

BehaviorSoul::~BehaviorSoul()
{
    delete eyes;
    delete movement;
    delete storedMovement;
    delete attack;
}

void BehaviorSoul::Release()
{
    // The flag lives outside the soul, so a test can still read it after the delete.
    if (released) *released = true;
    delete this;
}

void BehaviorSoul::QueueCommand(int32_t command) { commands.Push(&command); }

int32_t BehaviorSoul::PopCommand()
{
    int32_t command = -1;
    commands.Pop(&command);
    return command;
}

int32_t BehaviorSoul::Think(ThinkBlock* block)
{
    ++thinks;
    QueueD* seen = nullptr;
    lastEyesAnswer = 0;
    if (eyes) {
        lastEyesAnswer = eyes->Act(block, this, &seen);
    } else {
        // Without eyes the soul resets the contact rings itself, skipping parts with a non-zero
        // flag word or no sensor. The second bound holds if partCount exceeds kMaxObjectParts.
        for (int32_t i = 0; i < block->partCount && i < kMaxObjectParts; ++i)
            if (block->partFlags[i] == 0 && block->partSensors[i]) ResetPtrRing(block->partSensors[i]->contacts);
    }
    if (attack) {
        if (attack->Act(block, this, nullptr) == 1) {
            delete attack;
            attack = nullptr;
            // The resumed movement first acts in the next step, as the attack has used this one.
            if (storedMovement) {
                movement = storedMovement->ToActive();
                delete storedMovement;
                storedMovement = nullptr;
            }
            if (object) object->HandleMessage(OM_RESTORE_ORP, 0);
        }
    } else if (lastEyesAnswer == 2 && movement && attackMaker && seen) {
        // The stored form is made from the live movement, so it must come before the delete.
        storedMovement = movement->ToStored();
        delete movement;
        movement = nullptr;
        if (object) object->HandleMessage(OM_RESTORE_ORP, 0);
        attack = attackMaker(static_cast<VOSObject*>(seen->PopPtr()), block);
        ++attacksStarted;
    } else if (movement) {
        if (movement->Act(block, this, nullptr) == 1) {
            Release();
            return 1;
        }
    }
    if (block->health <= 0) {
        Release();
        return 1;
    }
    return 0;
}

intptr_t BehaviorSoul::HandleMessage(int32_t code, intptr_t argument)
{
    switch (code) {
    case SM_CONTROLS:
        return reinterpret_cast<intptr_t>(&controls);
    case SM_GET_TARGET:
        if (attack) return attack->HandleMessage(BM_GET_TARGET, 0);
        return eyes ? eyes->HandleMessage(BM_GET_TARGET, 0) : 0;
    case SM_NOTIFY:
        return takeHits ? 1 : 0;
    case SM_SET_BEHAVIOR:
        // The soul takes ownership of the new movement, so it must come from new.
        delete movement;
        movement = reinterpret_cast<BehaviorA*>(argument);
        return 1;
    case SM_GET_CONTROL_WORD:
        return reinterpret_cast<intptr_t>(&controlWord);
    case SM_GET_COMMANDS:
        return answerCommands ? reinterpret_cast<intptr_t>(&commands) : 0;
    case SM_IS_HOSTILE: {
        auto* other = reinterpret_cast<VOSObject*>(argument);
        if (!object || !other || other == object) return 0;
        const auto side = static_cast<uint32_t>(other->HandleMessage(OM_GET_SIDE, 0));
        const auto hostile = static_cast<uint32_t>(object->HandleMessage(OM_GET_HOSTILE_MASK, 0));
        // Side 4 against mask 6 leaves 4, hence hostile; side 8 against mask 6 leaves 0.
        return (side & hostile) != 0 ? 1 : 0;
    }
    case SM_FLAGS:
        return static_cast<intptr_t>(flags);
    case SM_OBJECT:
        return reinterpret_cast<intptr_t>(object);
    default:
        return Soul::HandleMessage(code, argument);
    }
}

} // namespace worldtest
