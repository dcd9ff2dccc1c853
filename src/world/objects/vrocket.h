// The rockets of the units' rocket slots: VRocket rides its launcher for
// the weapon's delay, flies for its flight time trailing smoke and bursts
// on the first body it may hit, on a wall when low, or at the end;
// VRocketB flies straight, VRocketG homes on a target with a
// GRocket_Thinker. Kind-5 weapons end in a chain explosion.
#pragma once

#include "world/core/phys_body.h"
#include "world/core/vobject_l.h"
#include "world/data/game_tables.h"
#include "world/objects/thinker.h"

#include <cstdint>

class ObjectSensor;
class RocketPainter;

enum RocketState : int32_t {
    kRocketOnLauncher = 0,
    kRocketFlying = 1,
    kRocketExpired = 2,
};

class VRocket : public VObjectL {
public:
    VRocket(VOS_System* system, int32_t offset, VOSObject* launcher, const WeaponPars& weapon, int32_t weaponWord);

    void PreStep() override;
    void Step() override;
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    virtual void SetState(int32_t newState) = 0;
    // At the victim's altitude (the rocket's own without one).
    void Explode(VOSObject* victim);

    RocketPainter* painter = nullptr;
    ObjectSensor* sensor = nullptr;
    PhysBody body;
    ObjectLink launcher;
    WeaponPars weapon;
    int32_t launcherPlace[3] = {}; // x, y (16.16), heading 0-255
    int32_t launcherId = 0;
    int32_t offset = 0;
    uint32_t weaponWord = 0;
    int32_t altitude = 0;
    int32_t smokeCountdown = 0;
    int32_t sound = -1;
    int32_t state = kRocketOnLauncher;
    int32_t countdown = 0;
    int32_t arming = 0;

protected:
    // The straight flight.
    void AddFlight();
    // The steps of both classes: smoke, contacts, wall, sound. False when
    // the step ended in an arming step.
    bool StepRocket();
};

class VRocketB : public VRocket {
public:
    using VRocket::VRocket;
    void SetState(int32_t newState) override;
};

class VRocketG : public VRocket {
public:
    VRocketG(VOS_System* system, int32_t offset, VOSObject* launcher, const WeaponPars& weapon, int32_t weaponWord,
             VOSObject* target);

    void Step() override;
    void OnRemove() override;
    void SetState(int32_t newState) override;

    VOSObject* target = nullptr;
    ObjectPars motion;
    GRocket_Thinker thinker;
    ObjectLink targetLink;
    int32_t homing = 0;
    uint32_t controls = 0;
    int32_t forwardHandle = -1;
    int32_t turnHandle = -1;
    int32_t sidewaysHandle = -1;
};
