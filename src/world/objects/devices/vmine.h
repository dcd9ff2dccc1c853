// The sea mine of map kind 7: a hidden mine lies under water and surfaces
// while a hostile ship or ground unit is near, a floating one bobs on the
// surface all the time; either explodes when such a unit touches it or when
// weapons destroy it. It carries its own parameter block, health and sound
// list, with no soul and no weapons.
#pragma once

#include "world/core/phys_body.h"
#include "world/core/vobject_l.h"
#include "world/data/game_tables.h"
#include "world/objects/devices/kept_soul.h"
#include "world/objects/vbase_object.h"

#include <cstdint>

class ObjectBody;
class ObjectSensor;
class Soul;
class StillPainter_OS;
struct HitRecord;

constexpr const char* kMineModule = "OBJECTS\\vmine";

enum MineState : int32_t {
    MINE_DOWN = 0,
    MINE_RISING = 1,
    MINE_SINKING = 2,
    MINE_UP = 3,
};

class VMine : public VObjectL {
public:
    // defaults: the kind's entry of GAME.ObjectsPars (null when the table
    // has none; fatal only when the record asks for it).
    VMine(VOS_System* system, const uint8_t* record, const ObjectPars* defaults);
    ~VMine() override;

    void PreStep() override;
    void Step() override;
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    ObjectSensor* proximity = nullptr;
    ObjectSensor* contact = nullptr;
    ObjectBody* body = nullptr;
    ObjectPars parameters;
    UnitSoundEffect soundEffects[kUnitSoundEffects];
    StillPainter_OS* picture = nullptr;
    PhysBody position;
    PhysBody altitude;
    int32_t scoreValue = 0;
    int32_t recordId = 0;
    uint32_t requiredState = 0;
    int32_t stateBits = 0;
    int32_t findId = 0;
    uint32_t side = 0;
    uint32_t hostileMask = 0;
    int32_t reportCounter = 0; // record +0xD0: the event counter's number
    int32_t reportTarget = 0;  // record +0xD4: its target count
    int32_t health = 0;
    int32_t pendingDamage = 0;
    int32_t maxHealth = 0;
    uint32_t controlWord = 0;
    int32_t state = MINE_DOWN;
    int32_t floating = 0;
    int32_t stayUp = 0;
    int32_t pulseCountdown = 0;
    int32_t pulseFlag = 0;

private:
    void PlaceParts(int32_t notify);
    void Pulse();
    bool IsThreat(void* body);
    bool FirstThreat(ObjectSensor* sensor);
    void Explode();
    intptr_t Hit(const HitRecord& hit);
    bool inserted_ = false;
    KeptSoul keptSoul_;
};

VOSObject* BuildMine(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
