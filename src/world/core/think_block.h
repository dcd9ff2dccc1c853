// The block of an armed unit that its soul reads and writes each step
// (Soul::Think) and that OM_GET_THINK_BLOCK answers.
#pragma once

#include <cstdint>

struct ObjectPars;
struct OWPPars;
struct FrameMatrix;
class PhysBody;
class Body;
class Sensor;

constexpr int kMaxObjectParts = 4;

struct ThinkBlock {
    ObjectPars* parameters = nullptr; // the working copy
    OWPPars* weapons = nullptr;
    FrameMatrix* frameMatrix = nullptr;
    PhysBody* motion = nullptr;
    PhysBody* altitude = nullptr; // x is the altitude
    int32_t health = 0;           // 16.16
    int32_t maxHealth = 0;
    int32_t scoreValue = 0;
    uint32_t hostileMask = 0;
    uint32_t sideBits = 0;
    int32_t soulParameters[8] = {}; // record +0xA8 on
    // The collision part table.
    int32_t partCount = 0;
    int32_t partKinds[kMaxObjectParts] = {};
    int32_t partFlags[kMaxObjectParts] = {}; // 0: the soul drains the sensor's contacts
    Sensor* partSensors[kMaxObjectParts] = {};
    Body* partBodies[kMaxObjectParts] = {};
    // Weapon state.
    int32_t gunSlot = 0;
    int32_t rocketSlot = 0;
    int32_t rocketFireMode = 0;
    int32_t rocketCounter = 0;
    int32_t rocketInterval = 0;
    int32_t launcherSide = 0;
    int32_t gunCounter = 0;
    int32_t gunInterval = 0;
    int32_t muzzleSide = 0;
};
