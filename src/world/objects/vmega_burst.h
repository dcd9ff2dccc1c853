// The chain explosion of kind-5 rockets and of dying objects: fourteen
// events in two rings around its centre, each a burst (or, in the inner
// ring, now and then a smoke cloud), placed and timed by SyncRandom.
#pragma once

#include "world/core/vobject_l.h"
#include "world/data/game_tables.h"

#include <cstdint>

constexpr int32_t kMegaBurstEvents = 14;

class VMegaBurst : public VObjectL {
public:
    VMegaBurst(VOS_System* system, VOSObject* attacker, VOSObject* victim, const WeaponPars& weapon, int32_t x,
               int32_t y, int32_t flags, int32_t altitude);

    void PreStep() override;
    void Step() override;
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    ObjectLink attacker;
    ObjectLink victim;
    WeaponPars weapon;
    int32_t centreX = 0; // 16.16
    int32_t centreY = 0;
    int32_t flags = 0;
    int32_t altitude = 0;
    int32_t countdown = 0;
    int32_t events = 0;
    int32_t x = 0; // 16.16, the next event's place
    int32_t y = 0;
    int32_t nextDelay = 0;
    int32_t smoke = 0;

private:
    void PlaceNext();
};
