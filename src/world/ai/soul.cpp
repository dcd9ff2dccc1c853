#include "world/ai/soul.h"

#include "engine/vos/vos_system.h"
#include "world/core/collision_parts.h"
#include "world/core/object_messages.h"

void Soul::Attach(VOSObject* target)
{
    object = target;
    if (target) target->HandleMessage(OM_SET_SOUL, reinterpret_cast<intptr_t>(this));
}

void Soul::Release() { delete this; }

int32_t Soul::Think(ThinkBlock* block)
{
    if (!block) return 0;
    const int32_t parts = block->partCount < kMaxCollisionParts ? block->partCount : kMaxCollisionParts;
    for (int32_t i = 0; i < parts; ++i) {
        ObjectSensor* sensor = block->partSensors[i];
        if (block->partFlags[i] != 0 || !sensor) continue;
        while (PtrRingHasItems(sensor->contacts)) PopPtrRing(sensor->contacts);
    }
    if (block->health > 0) return 0;
    Release();
    return 1;
}

intptr_t Soul::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == SM_SET_VIEW_LINK && object) object->HandleMessage(OM_SET_VIEW_LINK, argument);
    return 0;
}
