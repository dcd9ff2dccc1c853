// What an explosion hands to each body it reaches (OM_HIT's HitRecord) and
// the weapon word (BurstFlags) a munition carries into its explosion.
#pragma once

#include <cstdint>

class VOSObject;

// Bits of the weapon word; bits 0 to 15 are the weapon's index.
enum BurstFlags : uint32_t {
    BF_WEAPON_INDEX = 0xFFFFu,
    BF_POWERED = 0x00200000u,    // a bonus powered the shot
    BF_DIRECT_HIT = 0x00400000u, // set for the burst's victim only
    BF_DYING = 0x00800000u,      // the burst of a dying object
    BF_CHAIN = 0x01000000u,      // one of the bursts of a chain explosion
    BF_NO_PICTURE = 0x02000000u,
    BF_GUN = 0x04000000u,        // the burst of a gun munition
    BF_ON_WALL = 0x08000000u,    // exploded at altitude -1 (a wall or the ground)
};

// The flags word -1: the hit costs the victim its whole maximum health.
constexpr int32_t kWholeHealthHit = -1;

struct HitRecord {
    int32_t damageClass = 0;
    int32_t x = 0; // 16.16, the burst's centre
    int32_t y = 0;
    int32_t altitude = 0; // whole units; -1 reaches every layer
    VOSObject* attacker = nullptr;
    int32_t flags = 0; // BurstFlags
};
