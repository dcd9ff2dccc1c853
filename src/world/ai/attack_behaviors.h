// The attack behaviours an AI soul fights with, one target each held by a
// link: Target1BehaviorA manoeuvres around its target (closing in, backing
// off, running sideways and firing when the target is ahead),
// Target1BehaviorA_Z first climbs to its attack altitude, and
// Target2BehaviorA is the pop-up turret that rises, turns, fires and sinks
// again. They steer by the soul's control word over the attack words of
// the unit's parameter record; every random choice is SyncRandom's.
#pragma once

#include "world/ai/behavior.h"

#include <cstdint>

struct ObjectPars;

// The attack flags the behaviours read of the soul (SM_FLAGS).
constexpr uint32_t kAttackMissiles = 0x01;
constexpr uint32_t kTurretEndsAtOnce = 0x800;

// What every attack holds: one target through a link, the give-up distance
// (squared whole pixels) and the time left; BM_GET_TARGET answers the
// target while it is linked. Deleting the attack withdraws the link.
class AttackBehaviorA : public BehaviorA {
public:
    ~AttackBehaviorA() override;
    int32_t Kind() const override { return BK_ATTACK; }
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    VOSObject* LinkedTarget() const { return targetLink ? target : nullptr; }

    int32_t targetLink = 0;
    VOSObject* target = nullptr;
    int32_t giveUp = 0;
    int32_t timeLeft = 0;

protected:
    // target null: the attack finishes at its first step.
    AttackBehaviorA(VOSObject* target, int32_t giveUpDistance, int32_t timeLimit);
    // The squared distance to the target and the target's position; one step
    // of the time limit spent. False, the link withdrawn and the target
    // forgotten, when the target is at the give-up distance or the time is up.
    bool InReach(const ThinkBlock& block, int64_t* distance, Fixed* tx, Fixed* ty);
    void DropTarget();
};

class Target1BehaviorA : public AttackBehaviorA {
public:
    Target1BehaviorA(VOSObject* target, int32_t giveUpDistance, int32_t timeLimit);
    BehaviorS* ToStored() override;
    int32_t Act(ThinkBlock* block, Soul* soul, QueueD** output) override;

    int32_t approach = -1; // -1 first step (-2 after the climb), 0, 1 closing in
    int32_t backOff = 0;
    int32_t turnState = 0;
    int32_t manoeuvre = 0; // 0 to 5
    int32_t counter = 0;

protected:
    int32_t spare_ = 0;

private:
    void Strafe(int32_t* word);
    void DrawStrafeTime(const ObjectPars& p);
};

class Target1BehaviorA_Z : public Target1BehaviorA {
public:
    Target1BehaviorA_Z(VOSObject* target, int32_t giveUpDistance, int32_t timeLimit, int32_t attackAltitude);
    BehaviorS* ToStored() override;
    int32_t Act(ThinkBlock* block, Soul* soul, QueueD** output) override;

    int32_t attackAltitude = 0; // whole units
};

class Target2BehaviorA : public AttackBehaviorA {
public:
    Target2BehaviorA(VOSObject* target, int32_t giveUpDistance, int32_t timeLimit);
    BehaviorS* ToStored() override;
    int32_t Act(ThinkBlock* block, Soul* soul, QueueD** output) override;

    int32_t Rise(ThinkBlock* block);
    int32_t Lower(ThinkBlock* block, uint32_t flags);

    int32_t turnState = -1; // -1 first step, -2 rising, 0, 1 right, 2 left
    int32_t phase = 0;      // 0 down, 1 rising, 2 up, 3 sinking

private:
    int32_t* word_ = nullptr;
    int32_t spare_ = 0;
};

// The stored forms: each keeps its own link in the target while it holds
// one and withdraws it when deleted.
class Target1BehaviorS : public BehaviorS {
public:
    Target1BehaviorS(VOSObject* target, int32_t giveUpDistance, int32_t timeLeft);
    ~Target1BehaviorS() override;
    BehaviorA* ToActive() override;
    int32_t Kind() const override { return BK_ATTACK; }
    VOSObject* LinkedTarget() const { return targetLink ? target : nullptr; }

    int32_t targetLink = 0;
    VOSObject* target = nullptr;
    int32_t giveUp = 0;
    int32_t timeLeft = 0;
};

class Target1BehaviorS_Z : public Target1BehaviorS {
public:
    Target1BehaviorS_Z(VOSObject* target, int32_t giveUpDistance, int32_t timeLeft, int32_t attackAltitude);
    BehaviorA* ToActive() override;

    int32_t attackAltitude = 0;
};

class Target2BehaviorS : public Target1BehaviorS {
public:
    using Target1BehaviorS::Target1BehaviorS;
    BehaviorA* ToActive() override;
};
