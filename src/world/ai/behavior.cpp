/*
 * Gives the behaviours their distances, bearings and target positions, and reads a soul's control
 * word, object and flags through messages, with a fallback for a null soul.
 */
#include "world/ai/behavior.h"

#include "engine/vos/geometry.h"
#include "engine/vos/vos_system.h"
#include "world/ai/soul.h"
#include "world/core/object_messages.h"
#include "world/core/phys_body.h"

int64_t SquaredPixelDistance(Fixed x1, Fixed y1, Fixed x2, Fixed y2)
{
    // Each difference is rounded before it is squared: offsets of 3.0 and 4.0 pixels give 25.
    const int64_t dx = FixedRound(WrapSub(x1, x2));
    const int64_t dy = FixedRound(WrapSub(y1, y2));
    return dx * dx + dy * dy;
}

int32_t WholeHeading(const PhysBody& body) { return WrapAngle256(FixedRound(body.heading)); }

int32_t RelativeBearing(const PhysBody& body, Fixed px, Fixed py)
{
    const int32_t to = DirectionAngle(FixedRound(body.x), FixedRound(body.y), FixedRound(px), FixedRound(py));
    return WrapAngle256(WrapSub(to, FixedRound(body.heading)));
}

bool TargetPosition(VOSObject* object, Fixed* x, Fixed* y)
{
    // Starts as zeros, so an object that writes nothing yields (0, 0). The caller's x and y are
    // set even when the answer is false.
    int32_t target[3] = {};
    const intptr_t answer = object->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target));
    *x = target[0];
    *y = target[1];
    return answer != 0;
}

int32_t* SoulControlWord(Soul* soul, int32_t* spare)
{
    auto* word = soul ? reinterpret_cast<int32_t*>(soul->HandleMessage(SM_GET_CONTROL_WORD, 0)) : nullptr;
    return word ? word : spare;
}

VOSObject* SoulObject(Soul* soul)
{
    return soul ? reinterpret_cast<VOSObject*>(soul->HandleMessage(SM_OBJECT, 0)) : nullptr;
}

uint32_t SoulFlags(Soul* soul) { return soul ? static_cast<uint32_t>(soul->HandleMessage(SM_FLAGS, 0)) : 0; }
