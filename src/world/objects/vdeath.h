// Wrecks: VDeath keeps a dead unit's motion (its body with the movement and
// turn entries, and its parameter block) and burns, puffing smoke every 32
// steps, until its soul finishes; VDeathAir, the wreck of a helicopter killed
// in the air, also sinks with the unit's altitude body under an
// AirDeathSoul and crashes with the death animation, which stays on the
// ground. The dying helicopter makes the VDeathAir.
#pragma once

#include "world/core/phys_body.h"
#include "world/core/vobject_l.h"
#include "world/data/game_tables.h"

#include <cstdint>

class MatrixPainter_OS;
class Soul;

constexpr int32_t kDeathNameSize = 34;
constexpr int32_t kSmokeEvery = 32;

// What the dying unit hands over: its body with the entries' handles, and
// its altitude body with that entry's handle.
struct DeathMotion {
    PhysBody* body = nullptr;
    int32_t forward = 0;
    int32_t strafe = 0;
    int32_t turn = 0;
    PhysBody* altitudeBody = nullptr;
    int32_t altitudeEntry = -1;
};

class VDeath : public VObjectLM {
public:
    VDeath(VOS_System* system, const ObjectPars* parameters, const DeathMotion& motion, const char* name);
    // A wreck deleted before its insertion gives up its picture and soul.
    ~VDeath() override;

    void PreStep() override;
    void Step() override;
    void OnInsert() override { inserted_ = true; }
    // The picture goes, and a soul still held is released.
    void OnRemove() override;
    virtual void Crash();

    int32_t counter = 0;
    int32_t controlWord = 0;
    Soul* soul = nullptr;
    MatrixPainter_OS* picture = nullptr;
    char name[kDeathNameSize] = {};
    PhysBody body;
    PhysBody altitudeBody;
    int32_t altitudeEntry = -1;
    int32_t forwardEntry = 0;
    int32_t strafeEntry = 0;
    int32_t turnEntry = 0;
    ObjectPars parameters;

private:
    bool inserted_ = false;
};

class VDeathAir : public VDeath {
public:
    // The wreck drifts toward (driftX, driftY), 16.16.
    VDeathAir(VOS_System* system, const ObjectPars* parameters, const DeathMotion& motion, int32_t driftX,
              int32_t driftY, const char* name);

    void PreStep() override;
    // The death animation, stamped on the ground at its end; then removal.
    void Crash() override;
};

// The shadow altitude of a wreck at that altitude (16.16): altitude / 8 + 4.0.
int32_t WreckShadowAltitude(int32_t altitude);
