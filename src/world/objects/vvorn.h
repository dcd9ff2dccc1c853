// The hero ship every player flies: an armed water unit of map kind 13 with
// its 9 x 9 picture matrix, the guns' muzzle flashes, an idle bobbing of its
// picture and a hovering shadow, and a death that leaves its wreck picture on
// the ground. The player soul builds it from its start place's template.
#pragma once

#include "world/objects/vbase_object.h"

#include <cstdint>

class GunsPainter;

constexpr const char* kHeroShipName = "HeroShip";
constexpr uint8_t kHeroMatrixSize = 9;
constexpr uint8_t kHeroCentreCell = 40;
constexpr int32_t kHeroBobPeriod = 66;
constexpr int32_t kHeroHoverStart = 0x21F0B;
constexpr int32_t kHeroHoverStep = 0x380;
constexpr int32_t kHeroHoverLow = 0xC000;
constexpr int32_t kHeroHoverHigh = 0x2D400;

class VVorn : public VWaterObj {
public:
    VVorn(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul);
    ~VVorn() override;

    void PreStep() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    void OnGunFired(int32_t weaponId) override;
    void OnGunStopped(int32_t weaponId) override;
    void Die(int32_t quiet) override;

    GunsPainter* guns = nullptr;
    int32_t bobbingDirection = 0; // 0 while the centre frame rises, 1 while it falls
    int32_t hoverAltitude = kHeroHoverStart;
    int32_t hoverStep = kHeroHoverStep;

private:
    void SwitchFlashes(int32_t weaponId, bool on);
};

// The factory's builder of map kind 13.
VOSObject* BuildVVorn(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
