/*
 * Gives a soul its default life: a step empties the contact rings of the parts whose flag is 0
 * and, once health is used up, ends the soul.
 */
#include "world/ai/soul.h"

#include "engine/system/stack_queue.h"
#include "engine/vos/plane.h"
#include "engine/vos/vos_system.h"
#include "world/core/object_messages.h"
#include "world/core/think_block.h"

void Soul::Attach(VOSObject* target)
{
    object = target;
    if (object) object->HandleMessage(OM_SET_SOUL, reinterpret_cast<intptr_t>(this));
}

void Soul::Release() { delete this; }

int32_t Soul::Think(ThinkBlock* block)
{
    if (!block) return 0;
    const int32_t parts = block->partCount < kMaxObjectParts ? block->partCount : kMaxObjectParts;
    for (int32_t i = 0; i < parts; ++i) {
        if (block->partFlags[i] != 0 || !block->partSensors[i]) continue;
        // Popping until null empties the ring, so old contacts do not pile up.
        while (PopPtrRing(block->partSensors[i]->contacts)) {
        }
    }
    if (block->health > 0) return 0;
    // The base Release deletes this soul, so no member may be touched after the call.
    Release();
    return 1;
}

intptr_t Soul::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == SM_SET_VIEW_LINK && object) object->HandleMessage(OM_SET_VIEW_LINK, argument);
    return 0;
}
