// The collision parts of the world's objects: an ObjectBody that others
// detect and an ObjectSensor that detects others, each a rectangle whose
// owner writes its centre before attaching or moving it (the part turns it
// into the top-left corner for the plane). Units carry them on the four
// planes; the plane deletes the parts a unit removed.
#pragma once

#include "engine/vos/collision_shape.h"
#include "engine/vos/plane.h"

#include <cstdint>

class VOSObject;

// What a body's holder learns of the body's owner through HandleMessage.
enum ObjectBodyQuery : int32_t {
    kBodyMedium = 4, // the owner's OM_GET_MEDIUM
    kBodyQuery5 = 5, // the owner's answer to message 7
    kBodySide = 7,   // the owner's OM_GET_SIDE
    kBodyOwner = 8,  // the owner itself
};

class ObjectBody : public Body {
public:
    ObjectBody();

    // Attaching goes through AttachWithOwner; this does nothing.
    void AttachToPlane(Plane* target) override;
    // The centre in rect becomes the corner, then the plane is told.
    void MarkMoved() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    // Body::AttachToPlane, then the owner and the shape are set and the
    // centre in rect becomes the corner.
    void AttachWithOwner(Plane* target, VOSObject* newOwner);

    CollisionShape shapeRect{SHAPE_RECT, nullptr};
    ShapeRectData rect{0, 0, 1, 1}; // whole pixels
    VOSObject* owner = nullptr;
};

class ObjectSensor : public Sensor {
public:
    ObjectSensor();

    // Sensor::AttachToPlane, then the shape is set and the centre in rect
    // becomes the corner.
    void AttachToPlane(Plane* target) override;
    void MarkMoved() override;

    CollisionShape shapeRect{SHAPE_RECT, nullptr};
    ShapeRectData rect{0, 0, 1, 1};
};

// x - width / 2, y - height / 2, halves rounded down.
void CentreToCorner(ShapeRectData* rect);
