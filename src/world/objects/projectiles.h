// The munitions of guns and of grenade launchers: bullets (every third
// shot of a plain gun with a visible tracer), fireballs that wait their
// delay before they fly, and grenades lobbed over everything in an arc.
// Each ends in one VBurst; bullets and fireballs stop on the first body
// they may hit or, low down, on a wall.
#pragma once

#include "world/core/phys_body.h"
#include "world/core/vobject_l.h"
#include "world/data/game_tables.h"

#include <cstdint>

class ObjectSensor;
class SpritePainter;

// Where an arming bullet says it is: far outside every map.
constexpr int32_t kArmingPlace = static_cast<int32_t>(0xFF000000u);

// Bullet and fireball: the owner, its id and altitude, the body and the
// sensor, the contact and wall tests and the burst.
class VGunShot : public VObjectL {
public:
    VGunShot(VOS_System* system, int32_t x, int32_t y, int32_t heading, VOSObject* owner, const WeaponPars& weapon,
             int32_t flags);

    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    ObjectLink owner;
    ObjectSensor* sensor = nullptr;
    WeaponPars weapon;
    PhysBody body;
    int32_t ownerId = 0;
    int32_t flags = 0;
    int32_t altitude = 0;
    int32_t arming = 0;
    SpritePainter* painter = nullptr;

protected:
    // The rest of the step after the shot's own end test: while arming only
    // the contacts are dropped; else the first hittable contact explodes it
    // (unless it exploded already), then the wall test.
    void TestHits(bool exploded);
    void StepBody();
    // At the victim's altitude, or the shot's own; -1 sets bit 27.
    void Explode(VOSObject* victim);

    bool noFlameKind_ = false; // guns of kind 4 burst without a flame
};

class VBullet : public VGunShot {
public:
    VBullet(VOS_System* system, int32_t x, int32_t y, int32_t heading, VOSObject* owner, const WeaponPars& weapon,
            int32_t flags, int32_t tracer);

    void PreStep() override;
    void Step() override;
    void OnInsert() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    int32_t done = 0;
    int32_t life = 0;
    int32_t tracer = 0;
};

class VFireBall : public VGunShot {
public:
    VFireBall(VOS_System* system, int32_t x, int32_t y, int32_t heading, VOSObject* owner, const WeaponPars& weapon,
              int32_t flags);

    void PreStep() override;
    void Step() override;
    void OnInsert() override;

    int32_t state = 0; // 0 waiting, 1 flying, 2 done
    int32_t countdown = 0;
};

// The grenade's height at launch and at the top of its arc (16.16).
constexpr int32_t kGrenadeHeight = 0x2D413;
constexpr int32_t kGrenadePeak = 0x562F0B;

class VGrenade : public VObjectL {
public:
    VGrenade(VOS_System* system, int32_t offset, VOSObject* launcher, const WeaponPars& weapon, int32_t flags);

    void PreStep() override;
    void Step() override;
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    ObjectLink owner;
    WeaponPars weapon;
    PhysBody body;
    int32_t flags = 0;
    SpritePainter* painter = nullptr;
    int32_t state = 0; // 0 waiting, 1 flying, 2 done
    int32_t countdown = 0;
    int32_t height = 0; // 16.16
    int32_t rise = 0;
    int32_t peak = 0;
};
