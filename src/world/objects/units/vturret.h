// The turrets of the factory's map kinds 23 (gun turret) and 24 (rocket
// turret): fixed emplacements in the water that rise to fight and sink back
// out of reach. Down at 1.0 or below they are hidden, off the small map and
// without collision bodies; above 1.0 they are up, their picture rising
// frame by frame with the altitude up to 2.0.
#pragma once

#include "world/objects/vbase_object.h"

#include <cstdint>

class GunsPainter;
class StillPainter_OS;

// What sets the two turrets apart.
struct TurretClass {
    const char* pictureName;
    const char* name; // answered, so the sound list is "<name>.FX"
    const char* gunsName; // null: no flashes
    int32_t burstKind;
    int32_t scoreWhenNone;
    int32_t targetPicture;
    const char* deathName;
};

const TurretClass& TurretClassOf(int32_t variant);

class VTurret : public VWaterObj {
public:
    // variant 0: gun turret, 1: rocket turret.
    VTurret(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul, int32_t variant);
    ~VTurret() override;

    void PreStep() override;
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    void OnGunFired(int32_t weaponId) override;
    void OnGunStopped(int32_t weaponId) override;
    void Die(int32_t quiet) override;
    // The base's placing, then the bodies parked outside the world while
    // down; the sensors stay.
    void UpdateParts(int32_t notify) override;

    // The picture painter, held in the second painter slot (null without a view).
    StillPainter_OS* Picture() const;

    GunsPainter* guns = nullptr;
    int32_t variant = 0;
    int32_t up = 0;
    const TurretClass& kind;
};

// The factory's builders of map kinds 23 and 24.
VOSObject* BuildGunTurret(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
VOSObject* BuildRocketTurret(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
