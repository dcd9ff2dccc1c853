// The trigger zone of map kind 21: once the mission state holds its required
// bits it waits for an object of its class to reach its centre, then hands
// that object's soul a movement behaviour made from a stored map template
// and reports its state bits, ready for the next object.
#pragma once

#include "engine/vos/vos_system.h"
#include "world/objects/devices/kept_soul.h"
#include "world/core/vobject_l.h"

#include <cstdint>

class BehaviorA;
class ObjectSensor;
class Soul;
struct ObjectPars;

enum ZoneState : int32_t {
    ZONE_INACTIVE = 0,
    ZONE_ARMED = 1,
    ZONE_APPROACH = 2,
    ZONE_CENTRE = 3,
};

// What makes the zone's behaviour from a template record: the AI soul's
// MakeMovementBehavior unless a test installs its own. Returns the
// previous one.
using ZoneBehaviorMaker = BehaviorA* (*)(uint8_t* record);
ZoneBehaviorMaker SetZoneBehaviorMaker(ZoneBehaviorMaker maker);

class VAutoBehavior : public VOSObject {
public:
    VAutoBehavior(VOS_System* system, const uint8_t* record);

    void PreStep() override;
    void Step() override;
    void OnInsert() override;
    void OnRemove() override;
    // Answers 0; keeps a soul the factory attached (OM_SET_SOUL).
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    ObjectSensor* sensor = nullptr;
    int32_t triggerClass = 0;
    uint32_t requiredState = 0;
    int32_t stateBits = 0;
    uint32_t flags = 0;
    int32_t alternativeIndex = 0;
    int32_t alternativeResult = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t templateId = 0;
    int32_t state = ZONE_INACTIVE;
    ObjectLink link;
    int32_t timer = 0;

private:
    KeptSoul keptSoul_;
    void HandOver(VOSObject* object);
    int32_t CentreWait() const { return (flags & 1) ? 50 : 0; }
    bool activated_ = false;
};

VOSObject* BuildAutoBehavior(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
