// The armed unit: the base of everything that moves, fights and can be
// destroyed (hero ship, helicopters, boats, troopers, turrets). Built from
// its map record, steered by its soul through the control word, carried by
// its collision parts, damaged through the armour table, and dying in a
// burst. VGroundObj, VAirObj and VWaterObj fix the medium, the border layer
// and the starting altitude; the concrete units add painters and a name.
#pragma once

#include "world/core/phys_body.h"
#include "world/core/think_block.h"
#include "world/core/vobject_l.h"
#include "world/data/game_tables.h"
#include "world/objects/containers.h"
#include "world/objects/ground_borders.h"

#include <cstdint>

class LifeBarPainter;
class ObjectPainter;
class Painter;
class Soul;
class TextPainter;
struct SoulControls;
struct HudStatus;
struct HitRecord;

constexpr const char* kUnitModule = "OBJECTS\\vbase";
constexpr int kUnitSoundEffects = 6;
constexpr int kUnitSoundNameSize = 32;
constexpr int kBonusTimers = 5;

// Unit flags (record +0x04).
enum UnitFlags : uint32_t {
    UF_CONTACT_COLLECTOR = 0x01,
    UF_MANY_BORDER_PASSES = 0x02,
    UF_TARGET_IF = 0x08,
    UF_ALTITUDE_CONTROLS = 0x10,
    UF_BIRTH_FLASH = 0x20,
    UF_DROPS_BONUSES = 0x40,
};

// Hidden-mode switches.
enum HiddenSwitch : uint32_t {
    HS_INVULNERABLE = 1,
    HS_ENDLESS_ROCKETS = 2,
    HS_THROUGH_BORDERS = 4,
};

// Control word bits.
enum ControlBit : int32_t {
    CB_GUN = 0x1,
    CB_ROCKET = 0x2,
    CB_FORWARD = 0x4,
    CB_BACKWARD = 0x8,
    CB_STRAFE_LEFT = 0x10,
    CB_STRAFE_RIGHT = 0x20,
    CB_TURN_LEFT = 0x40,
    CB_TURN_RIGHT = 0x80,
    CB_FAST_FORWARD = 0x100,
    CB_FAST_BACKWARD = 0x200,
    CB_FAST_STRAFE_LEFT = 0x400,
    CB_FAST_STRAFE_RIGHT = 0x800,
    CB_FAST_TURN_LEFT = 0x1000,
    CB_FAST_TURN_RIGHT = 0x2000,
    CB_UP = 0x4000,
    CB_DOWN = 0x8000,
};

struct UnitSoundEffect {
    char name[kUnitSoundNameSize] = {};
    int32_t a = 0;
    int32_t b = 0;
};

// The first movement entry (forward), the second (strafe) and the first turn
// entry of the body take the control word's targets and steps.
void ApplyMoveControls(int32_t word, PhysBody* body, const ObjectPars* p);
// The altitude body's first movement entry.
void ApplyAltitudeControls(int32_t word, PhysBody* body, const ObjectPars* p);

// Reads "%s.FX": six entries of a name of at most 31 characters with its
// terminator and two words; anything else is fatal naming the resource.
void ReadUnitSoundEffects(const uint8_t* bytes, uint32_t size, const char* resourceName,
                          UnitSoundEffect out[kUnitSoundEffects]);

// The percentage of HudStatus: 0 when the maximum rounds to 0.
int32_t HealthPercent(int32_t maximum, int32_t health);

class VBaseObject : public VObjectLM {
public:
    VBaseObject(VOS_System* system, uint8_t* record, const ObjectPars* defaults, uint8_t n, Soul* soul);
    ~VBaseObject() override;

    void PreStep() override;
    void Step() override;
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    virtual void OnCollide(VOSObject* other) { (void)other; }
    virtual int32_t FireRocket(int32_t slot) { (void)slot; return 0; }
    virtual int32_t FireGun(int32_t slot) { (void)slot; return 0; }
    virtual void OnGunFired(int32_t weaponId) { (void)weaponId; }
    virtual void OnGunStopped(int32_t weaponId) { (void)weaponId; }
    virtual void Die(int32_t quiet);
    virtual void OnDamage(int32_t damage);
    virtual void UpdateParts(int32_t notify);
    virtual void SelectGun(int32_t slot);
    virtual void SelectRocket(int32_t slot);
    virtual void PostStep();
    virtual void UpdateContacts() {}

    int32_t ControlWord() const;
    bool IsPlayerCraft() const;

    int32_t rescanState = 0;
    int32_t partsDirty = 0;
    int32_t stepsSincePartsMoved = 0;
    uint32_t partFlags = 0;
    int32_t quietRemoval = 0;
    int32_t objectId = 0;
    Soul* soul = nullptr;
    SoulControls* controls = nullptr;
    int32_t viewed = 0;
    uint32_t dropKinds = 0;
    int32_t dropAmount = 0;
    int32_t respawnDelay = 0;
    int32_t bonusTimers[kBonusTimers] = {};
    LifeBarPainter* lifeBar = nullptr;
    ObjectPainter* mainPainter = nullptr;
    Painter* secondPainter = nullptr;
    TextPainter* label = nullptr;
    PhysBody motion;
    PhysBody altitudeBody;
    int32_t altitudeEntry = 0;
    int32_t forwardEntry = 0;
    int32_t strafeEntry = 0;
    int32_t turnEntry = 0;
    uint32_t flags = 0;
    int32_t recordId = 0;
    uint32_t requiredStateBits = 0;
    int32_t stateMask = 0;
    uint32_t lockClass = 0;
    int32_t stateCounterIndex = 0;
    int32_t stateCounterTarget = 0;
    ObjectPars parameters;
    ObjectPars parametersBackup;
    OWPPars weapons;
    ThinkBlock think;
    GroundBorders borders;
    int32_t borderPending = 0;
    int32_t borderPasses = 1;
    int32_t engineState = -1;
    int32_t engineSound = -1;
    UnitSoundEffect soundEffects[kUnitSoundEffects];
    int32_t pendingDamage = 0;
    uint32_t hiddenSwitches = 0;
    int32_t bulletCounter = 0;
    int32_t kills = 0;
    int32_t score = 0;
    int32_t gunSound = -1;
    int32_t gunFiring = -1;

protected:
    void StartEngineSound();
    void RemoveEngineSound();

private:
    void CreateParts();
    void RemoveParts();
    void Rescan();
    intptr_t Hit(const HitRecord& hit);
    intptr_t KillCredit(VOSObject* victim);
    void Cheat(int32_t which);
    void Acknowledge();
    void FillStatus(HudStatus* status);
    void SetSoul(Soul* newSoul);

    bool inserted_ = false;
    char cheatText_[40] = {};
};

class VGroundObj : public VBaseObject {
public:
    VGroundObj(VOS_System* system, uint8_t* record, const ObjectPars* defaults, uint8_t n, Soul* soul);
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
};

class VAirObj : public VBaseObject {
public:
    VAirObj(VOS_System* system, uint8_t* record, const ObjectPars* defaults, uint8_t n, Soul* soul);
    void PreStep() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
};

class VWaterObj : public VBaseObject {
public:
    VWaterObj(VOS_System* system, uint8_t* record, const ObjectPars* defaults, uint8_t n, Soul* soul);
    ~VWaterObj() override;
    void PostStep() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    ObjShapeContainer hulls;
};
