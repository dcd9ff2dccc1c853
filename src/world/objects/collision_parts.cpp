/*
 * Connects an owner's rectangle to the plane's bodies and sensors, and passes a body's questions
 * on to its owner. The conversion from centre to corner happens in place, so the owner must write
 * a fresh centre before each attach or MarkMoved. A second call without one shifts the rectangle
 * again: width 10 at x 100 goes to 95, then 90.
 */
#include "world/objects/collision_parts.h"

#include "common/fixed.h"
#include "engine/vos/vos_system.h"
#include "world/core/object_messages.h"

namespace {

// The owner wrote the centre; the plane wants the top-left corner.
void CentreToCorner(ShapeRectData& r)
{
    // Sizes and places come from map records: the corner wraps in 32 bits.
    r.x = WrapSub(r.x, r.width >> 1);
    r.y = WrapSub(r.y, r.height >> 1);
}

} // namespace

ObjectBody::ObjectBody() : Body(4) {}

void ObjectBody::AttachWithOwner(Plane* plane, VOSObject* newOwner)
{
    Body::AttachToPlane(plane);
    owner = newOwner;
    shape = &rectShape;
    CentreToCorner(rect);
}

void ObjectBody::MarkMoved()
{
    // Converted first, so the base class is told of the move with the corner already in place.
    CentreToCorner(rect);
    Body::MarkMoved();
}

intptr_t ObjectBody::HandleMessage(int32_t code, intptr_t)
{
    // A body without an owner answers 0 to every message.
    if (!owner) return 0;
    switch (code) {
    case BM_GET_MEDIUM:
        return owner->HandleMessage(OM_GET_MEDIUM, 0);
    case BM_GET_KIND:
        return owner->HandleMessage(7, 0);
    case BM_GET_SIDE:
        return owner->HandleMessage(OM_GET_SIDE, 0);
    case BM_GET_OWNER:
        return reinterpret_cast<intptr_t>(owner);
    default:
        return 0;
    }
}

ObjectSensor::ObjectSensor() : Sensor(4) {}

void ObjectSensor::AttachToPlane(Plane* plane)
{
    Sensor::AttachToPlane(plane);
    shape = &rectShape;
    CentreToCorner(rect);
}

void ObjectSensor::MarkMoved()
{
    CentreToCorner(rect);
    Sensor::MarkMoved();
}
