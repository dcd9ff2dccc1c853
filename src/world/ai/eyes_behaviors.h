// The eyes: behaviours through which a soul perceives the objects around its
// unit from the contacts its sight sensors collect. EyesBehaviorA reports
// the hostile objects that came into sight this step (the AI soul attacks
// the first); BEyesBehaviorA keeps the player's list of objects in sight,
// locks a target for the guided rockets, takes the target commands (T
// cycles the lock, L toggles the lock mode) and fills the cockpit's target
// and radar words. Neither moves the unit.
#pragma once

#include "engine/system/stack_queue.h"
#include "world/ai/behavior.h"
#include "world/objects/containers.h"

#include <cstdint>

struct WeaponPars;

constexpr int32_t kEyesQueueCapacity = 8;
// The player's target commands.
constexpr int32_t kCommandCycleTarget = 212; // T
constexpr int32_t kCommandLockMode = 204;    // L

// What the eyes read of the current rocket's weapon entry.
struct RocketLock {
    bool guided = false;
    uint32_t lockMask = 0; // the classes it locks on
    int32_t halfAngle = 0; // 256ths of a turn
};
// The entry of the weapon in the unit's current rocket slot; a slot or a
// weapon id outside the tables counts as unguided.
RocketLock CurrentRocketLock(const ThinkBlock& block);
RocketLock RocketLockOf(int32_t weaponId);

class EyesBehaviorA : public BehaviorA {
public:
    EyesBehaviorA();
    BehaviorS* ToStored() override;
    // Hands out the seen queue and answers 2 when it holds objects, else 0.
    int32_t Act(ThinkBlock* block, Soul* soul, QueueD** output) override;
    int32_t Kind() const override { return BK_EYES; }
    void ScanSensor(ThinkBlock* block, int32_t part, Soul* soul);

    QueueD seen;
};

class EyesBehaviorS : public BehaviorS {
public:
    BehaviorA* ToActive() override { return new EyesBehaviorA; }
    int32_t Kind() const override { return BK_EYES; }
};

class BEyesBehaviorA : public BehaviorA {
public:
    BEyesBehaviorA();
    // Withdraws the target's link; the perception list withdraws its own.
    ~BEyesBehaviorA() override;
    BehaviorS* ToStored() override;
    int32_t Act(ThinkBlock* block, Soul* soul, QueueD** output) override;
    int32_t Kind() const override { return BK_EYES; }
    // BM_GET_TARGET: the locked target or null; BM_FILL_HUD: the cockpit's
    // target and radar words, answer 1.
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    void GatherSensor(ThinkBlock* block, int32_t part);
    void TrackTarget(ThinkBlock* block, Soul* soul);
    int32_t KeepTarget(ThinkBlock* block, const RocketLock& rocket);
    void SelectTarget(ThinkBlock* block, bool cycling, VOSObject* self);
    // The command queue holds 32-bit commands.
    void RunCommands(Queue* commands, ThinkBlock* block, Soul* soul);
    int32_t ScanCorridor(const PhysBody& body, int32_t length, const VOSObject* excluded);
    bool Locked() const { return target && targetLink; }

    QueueD out;
    int32_t sights = 0;
    ObjectsContainer perception;
    int32_t targetView[3] = {};
    int32_t targetPair[2] = {};
    int32_t targetPicture = -1;
    VOSObject* target = nullptr;
    int32_t targetLink = 0;
    int32_t lockMode = 0;

private:
    int32_t FillHud(const BehaviorHudRequest& request);
    bool Eligible(VOSObject* c, const ThinkBlock& block, const RocketLock& rocket, VOSObject* self) const;
};

class BEyesBehaviorS : public BehaviorS {
public:
    BehaviorA* ToActive() override { return new BEyesBehaviorA; }
    int32_t Kind() const override { return BK_EYES; }
};
