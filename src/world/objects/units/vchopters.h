// The enemy helicopters, armed air units of the factory: VChopterMI24 (map
// kinds 1 and 8, two variants), VChopterMI99 (kind 17) and VChopterMI666
// (kind 22). Over the air unit they add their picture with a rotor that
// turns above 3.0, a shadow that leaves the body as they climb, their gun
// flashes, a few answers, and a death: a burning wreck falling from the sky,
// or the crash animation on the spot when they die on the ground.
#pragma once

#include "common/fixed.h"
#include "world/objects/vbase_object.h"

#include <cstdint>

class GunsPainter;

// What sets one class of helicopter apart.
struct ChopterClass {
    const char* name;      // the picture, and the name answered (sound list "<name>.FX")
    const char* deathName; // the wreck's picture
    Fixed shadowAltitude;
    const char* gunsName; // null: no flashes
    int32_t gunsPriority;
    int32_t flashPoints;
    int32_t burstKind;
    int32_t scoreWhenNone;
    int32_t targetPicture;
    bool rotorTables; // 5 x 5 with the two frame sets; else 1 x 1 cycling frames 0 to 8
};

const ChopterClass& MI24Class(int32_t variant);
const ChopterClass& MI99Class();
const ChopterClass& MI666Class();

class VChopter : public VAirObj {
public:
    VChopter(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul, const ChopterClass& kind);
    // Clears the frame matrix's pointer at the rotor tables, as the removal
    // does, so the matrix frees nothing of the helicopter's.
    ~VChopter() override;

    void PreStep() override;
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    void OnGunFired(int32_t weaponId) override;
    void OnGunStopped(int32_t weaponId) override;
    void Die(int32_t quiet) override;

    const ChopterClass& kind;
    GunsPainter* guns = nullptr;
    uint8_t rotorA[25] = {};
    uint8_t rotorB[25] = {};
};

class VChopterMI24 : public VChopter {
public:
    // variant 0: map kind 1, 1: map kind 8.
    VChopterMI24(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul, int32_t variant);
    int32_t variant;
};

class VChopterMI99 : public VChopter {
public:
    VChopterMI99(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul);
};

class VChopterMI666 : public VChopter {
public:
    VChopterMI666(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul);
};

// The factory's builders of map kinds 1, 8, 17 and 22.
VOSObject* BuildMI24(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
VOSObject* BuildMI24CPF(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
VOSObject* BuildMI99(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
VOSObject* BuildMI666(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
