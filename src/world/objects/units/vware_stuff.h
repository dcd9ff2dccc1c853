// Destructible things that stand still: VBuilding, a rectangle of health and
// armour on two collision planes that reports to the mission and bursts when
// destroyed, and VWareStuff over it, the stacks of barrels (map kind 16) and
// boxes (map kind 15) with their picture on the ground and their wreck.
#pragma once

#include "world/core/vobject_l.h"
#include "world/objects/vbase_object.h"

#include <cstdint>

class LifeBarPainter;
class ObjectBody;
class StaticPainterI;
struct HitRecord;

class VBuilding : public VObjectL {
public:
    VBuilding(VOS_System* system, const uint8_t* record, int32_t variant);
    ~VBuilding() override;

    void PreStep() override {}
    // Applies the damage gathered in the step; destroyed once at 0 or below.
    void Step() override;
    // The sound list, then both bodies on their planes.
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    // The report, the sound, the burst and the removal.
    virtual void Destroy();

    ObjectBody* firstBody = nullptr;
    ObjectBody* secondBody = nullptr;
    uint32_t partFlags = 0;
    int32_t findId = 0;
    LifeBarPainter* lifeBar = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0; // whole pixels
    int32_t heading = 0;                         // 256ths of a turn
    uint32_t flags = 0;
    int32_t variant = 0;
    int32_t scoreValue = 0;
    int32_t recordId = 0;
    uint32_t requiredState = 0;
    int32_t stateBits = 0;
    uint32_t lockWord = 0;
    int32_t reportCounter = 0;
    int32_t reportTarget = 0;
    uint32_t side = 0;
    uint32_t hostileMask = 0;
    int32_t armorClass = 0;
    int32_t secondArmorWord = 0;
    UnitSoundEffect soundEffects[kUnitSoundEffects];
    int32_t pendingDamage = 0; // 16.16
    int32_t maxHealth = 0;     // 16.16
    int32_t health = 0;        // 16.16

protected:
    bool inserted_ = false;

private:
    intptr_t Hit(const HitRecord& hit);
};

class VWareStuff : public VBuilding {
public:
    // variant 0: barrels, 1: boxes.
    VWareStuff(VOS_System* system, const uint8_t* record, int32_t variant);
    ~VWareStuff() override;

    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    // The wreck on the ground, then the building's destruction.
    void Destroy() override;

    const char* BaseName() const { return variant == 0 ? "Barrel0" : "Box0"; }

    StaticPainterI* ground = nullptr;
};

// The factory's builders for map kinds 16 (barrels) and 15 (boxes).
VOSObject* BuildBarrels(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
VOSObject* BuildBoxes(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
