/*
 * Turns rectangles given by their centre into the corner form used on the plane, and lets a body
 * answer queries by asking its owner. The conversion happens in place, so a fresh centre must be
 * in rect before each attach or move.
 */
#include "world/core/collision_parts.h"

#include "engine/vos/vos_system.h"
#include "world/core/object_messages.h"

namespace {
constexpr int32_t kPartLinks = 4;
} // namespace

void CentreToCorner(ShapeRectData* rect)
{
    // A width of 5 centred at 10 starts at 10 - 2 = 8.
    rect->x -= rect->width >> 1;
    rect->y -= rect->height >> 1;
}

ObjectBody::ObjectBody() : Body(kPartLinks) {}

void ObjectBody::AttachToPlane(Plane*) {}

void ObjectBody::AttachWithOwner(Plane* target, VOSObject* newOwner)
{
    Body::AttachToPlane(target);
    owner = newOwner;
    shapeRect.data = &rect;
    shape = &shapeRect;
    CentreToCorner(&rect);
}

void ObjectBody::MarkMoved()
{
    // A second call without a new centre would shift the rectangle by half its size again.
    CentreToCorner(&rect);
    Body::MarkMoved();
}

intptr_t ObjectBody::HandleMessage(int32_t code, intptr_t)
{
    // Until AttachWithOwner has set an owner, every query gives 0.
    if (!owner) return 0;
    switch (code) {
    case kBodyMedium:
        return owner->HandleMessage(OM_GET_MEDIUM, 0);
    case kBodyQuery5:
        return owner->HandleMessage(7, 0);
    case kBodySide:
        return owner->HandleMessage(OM_GET_SIDE, 0);
    case kBodyOwner:
        return reinterpret_cast<intptr_t>(owner);
    default:
        return 0;
    }
}

ObjectSensor::ObjectSensor() : Sensor(kPartLinks) {}

void ObjectSensor::AttachToPlane(Plane* target)
{
    Sensor::AttachToPlane(target);
    shapeRect.data = &rect;
    shape = &shapeRect;
    CentreToCorner(&rect);
}

void ObjectSensor::MarkMoved()
{
    CentreToCorner(&rect);
    Sensor::MarkMoved();
}
