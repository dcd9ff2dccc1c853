// The soldiers and boats of the factory: VTrooper (map kind 3, a soldier who
// raises his rocket launcher before each launch) and VGunKid (kind 6, a
// soldier with a gun) on the ground; VViper (kind 11, an armed boat that
// rocks and hovers) and VEBoat (kind 5, an escape boat) on the water. Each
// adds its picture, an animation, gun flashes, a few answers and a death
// animation on the ground.
#pragma once

#include "world/objects/vbase_object.h"

#include <cstdint>

class GunsPainter;

// The trooper's launcher states.
enum TrooperState : int32_t {
    TS_IDLE = 0,
    TS_RAISING = 5,
    TS_RAISED = 6,
    TS_LOWERING = 7,
};

class VTrooper : public VGroundObj {
public:
    VTrooper(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul);

    void PreStep() override;
    // The base's step, then the launch once the launcher is up.
    void Step() override;
    void OnInsert() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    // Raises the launcher first: the launch comes when it is up.
    int32_t FireRocket(int32_t slot) override;
    void Die(int32_t quiet) override;

    int32_t state = TS_IDLE;
    int32_t armed = 0;
    int32_t counter = 0;
};

class VGunKid : public VGroundObj {
public:
    VGunKid(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul);

    void PreStep() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    void OnGunFired(int32_t weaponId) override;
    void OnGunStopped(int32_t weaponId) override;
    void Die(int32_t quiet) override;

    int32_t state = 0; // 0 idle, 1 firing
    int32_t counter = 0;
    GunsPainter* guns = nullptr;
};

class VViper : public VWaterObj {
public:
    VViper(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul);

    void PreStep() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    void OnGunFired(int32_t weaponId) override;
    void OnGunStopped(int32_t weaponId) override;
    void Die(int32_t quiet) override;

    GunsPainter* guns = nullptr;
    int32_t rockingDirection = 0; // 0 rising, 1 falling
    int32_t shadowAltitude = 0x21F0B;
    int32_t shadowStep = 0x380;

private:
    void SwitchFlashes(int32_t weaponId, bool on);
};

class VEBoat : public VWaterObj {
public:
    VEBoat(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul);

    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    void Die(int32_t quiet) override;
};

// The factory's builders of map kinds 3, 6, 11 and 5.
VOSObject* BuildTrooper(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
VOSObject* BuildGunKid(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
VOSObject* BuildViper(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
VOSObject* BuildEscapeBoat(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
