// The explosion that carries every hit: a sensor on the first collision plane
// for five steps that sends one OM_HIT to each body entering it (the
// attacker's own included), with its flame picture and sound.
#pragma once

#include "world/core/vobject_l.h"
#include "world/data/game_tables.h"
#include "world/objects/hit_record.h"

#include <cstdint>

class ObjectSensor;

// Bursts with bit 25 or 26 made since the program started.
uint32_t& BurstCounter();

class VBurst : public VObjectL {
public:
    VBurst(VOS_System* system, VOSObject* attacker, VOSObject* victim, const WeaponPars& weapon, int32_t x,
           int32_t y, int32_t flags, int32_t altitude);

    void PreStep() override;
    void Step() override;
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    ObjectLink attacker;
    ObjectLink victim;
    ObjectSensor* sensor = nullptr;
    WeaponPars weapon;
    int32_t x = 0; // 16.16
    int32_t y = 0;
    int32_t flags = 0;
    int32_t altitude = 0;
    int32_t countdown = 0;
};
