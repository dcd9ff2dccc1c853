// Pick-ups lying on the map: a bonus built from a map record comes back a
// while after it was taken, one dropped by a dying unit is gone once taken.
// The units' contact collectors find them on the fourth plane and ask them
// what they offer (OM_GET_BONUS); the unit applies the effect itself.
#pragma once

#include "world/core/vobject_l.h"
#include "world/painters/overlay_painters.h"

#include <cstdint>

class ObjectBody;
class Soul;
struct ObjectPars;

// What a bonus answers to OM_GET_BONUS.
struct BonusOffer {
    int32_t kind = 0;
    int32_t amount = 0;
};

class VBonus : public VObjectL {
public:
    // From a map record of kind 10.
    VBonus(VOS_System* system, const uint8_t* record);
    // Dropped at whole pixels (x, y); respawnDelay -1: never comes back.
    VBonus(VOS_System* system, int32_t kind, int32_t amount, int32_t x, int32_t y, int32_t respawnDelay,
           int32_t invisible);
    // A bonus deleted without its insertion gives its parts back here.
    ~VBonus() override;

    void PreStep() override;
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    BonusPainter* picture = nullptr;
    ObjectBody* body = nullptr;
    int32_t kind = 0;
    int32_t amount = 0;
    // x, y, spin angle, countdown (0 available, -1 taken this step, above 0
    // waiting); the picture reads it.
    BonusPlace display;
    int32_t respawnDelay = -1;

private:
    void MakePicture();
    void Offer(BonusOffer* offer);
    bool inserted_ = false;
};

// The map's respawn value: 0 and 2160 both stand for 8640; 101 steps more.
int32_t BonusRespawnDelay(int32_t recordValue);

// Builder of map kind 10.
VOSObject* BuildBonus(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
