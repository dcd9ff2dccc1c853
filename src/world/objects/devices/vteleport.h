// The teleport of map kind 19: objects of its class that enter its zone are
// sent to a destination, at once, or one at a time through a sequence (come
// near the centre, wait, go in, come out) with its pictures and sounds.
// Devices of this family follow the object they serve by asking its
// position and hold it through a link word.
#pragma once

#include "common/fixed.h"
#include "engine/vos/vos_system.h"
#include "world/objects/devices/kept_soul.h"
#include "world/core/vobject_l.h"

#include <cstdint>

class ObjectSensor;
class Soul;
class StaticPainterA;
struct ObjectPars;

enum TeleportFlags : uint32_t {
    TELEPORT_SEQUENCE = 0x1,
    TELEPORT_PICTURE = 0x2,
};

enum TeleportState : int32_t {
    TP_IDLE = 0,
    TP_APPROACH = 1,
    TP_CENTRE = 2,
    TP_GOING_IN = 3,
    TP_COMING_OUT = 4,
};

// The squared whole-pixel distance from the object's position to (cx, cy);
// -1 when the object does not answer.
int64_t SquaredDistanceTo(VOSObject* object, int32_t cx, int32_t cy);
// The class of an object for the devices: the low four bits of its record id.
int32_t TriggerClassOf(VOSObject* object);

class VTeleport : public VOSObject {
public:
    VTeleport(VOS_System* system, const uint8_t* record);

    void PreStep() override;
    void Step() override;
    void OnInsert() override;
    void OnRemove() override;
    // Answers 0; keeps a soul the factory attached (OM_SET_SOUL).
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    StaticPainterA* teleportPicture = nullptr;
    StaticPainterA* effectPicture = nullptr;
    ObjectSensor* sensor = nullptr;
    int32_t triggerClass = 0;
    uint32_t requiredState = 0;
    int32_t stateBits = 0;
    uint32_t flags = 0;
    int32_t state = TP_IDLE;
    int32_t timer = 0;
    int32_t destination[3] = {}; // x, y 16.16, heading 0 to 255
    VOSObject* current = nullptr;
    ObjectLink link;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t ambientSound = -1;

private:
    KeptSoul keptSoul_;
    void DiscardContacts();
    void Idle();
    void RemoveEffect();
    StaticPainterA* Effect(int32_t priority, uint8_t level, int32_t atX, int32_t atY);
    int32_t CentreX() const { return WrapAdd(x, width >> 1); }
    int32_t CentreY() const { return WrapAdd(y, height >> 1); }
};

VOSObject* BuildTeleport(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
