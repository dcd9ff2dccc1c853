// The collision parts of the world's objects: a body that others detect and a
// sensor that detects others, each a rectangle whose owner writes its centre
// and that turns it into the top-left corner when it is attached or marked
// moved. The plane deletes the parts an owner gave up.
#pragma once

#include "engine/vos/collision_shape.h"
#include "engine/vos/plane.h"

#include <cstdint>

class VOSObject;

// Body messages: what the holder of a sensor may ask the bodies it touches.
enum BodyMessage : int32_t {
    BM_GET_MEDIUM = 4, // the owner's OM_GET_MEDIUM
    BM_GET_KIND = 5,   // the owner's answer to message 7
    BM_GET_SIDE = 7,   // the owner's OM_GET_SIDE
    BM_GET_OWNER = 8,  // the owner itself
};

class ObjectBody : public Body {
public:
    ObjectBody();
    // Bodies are attached with AttachWithOwner.
    void AttachToPlane(Plane*) override {}
    void AttachWithOwner(Plane* plane, VOSObject* owner);
    void MarkMoved() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    ShapeRectData rect{0, 0, 1, 1};
    CollisionShape rectShape{SHAPE_RECT, &rect};
    VOSObject* owner = nullptr;
};

class ObjectSensor : public Sensor {
public:
    ObjectSensor();
    void AttachToPlane(Plane* plane) override;
    void MarkMoved() override;

    ShapeRectData rect{0, 0, 1, 1};
    CollisionShape rectShape{SHAPE_RECT, &rect};
};
