// The soul of every computer-driven unit whose map record asks for one:
// eyes that report hostile objects coming into sight, a movement behaviour
// from the record and, while it fights, an attack. It switches between
// moving and attacking, lets a trigger zone install a behaviour for a while,
// decides which hits its unit takes and whom the unit attacks next, and
// speaks the unit's radio lines. It ends when its unit dies or its movement
// runs out (the unit then leaves quietly).
#pragma once

#include "world/ai/soul.h"

#include <cstdint>

class BehaviorA;
class BehaviorS;
class EyesBehaviorA;

// The AI soul's flags word, from the map record's AI flags.
using AIFlags = uint32_t;
enum AIFlag : uint32_t {
    AI_MISSILES = 0x01,       // the attacks fire missiles instead of guns
    AI_PASSIVE = 0x02,        // never takes an attacker or a sighted object as target
    AI_TAKES_OWN = 0x04,      // takes hits whose attacker is the unit itself
    AI_ANY_ATTACKER = 0x08,   // every attacker becomes the target, friend or foe
    AI_TAKES_FRIENDS = 0x10,  // takes hits from friends
    AI_CLIMB_ATTACK = 0x20,   // Target1BehaviorA_Z
    AI_TURRET = 0x40,         // Target2BehaviorA
    AI_WOUNDED_LINE = 0x80,   // may say the wounded line
    AI_QUIET = 0x100,         // never the spotted, taunt and friendly-fire lines
    AI_KEEP_PARTS = 0x200,    // no OM_SHRINK_PARTS when an attack ends
    AI_NO_DYING_LINE = 0x400, // never the dying line
    AI_TURRET_ENDS = 0x800,   // the turret ends at once instead of sinking
};

// Radio lines: groups of the speech table and their duration in steps.
constexpr int32_t kRadioDuration = 256;
constexpr int32_t kTauntAfterAttackStart = 4096;
constexpr int32_t kTauntPause = 1536;
constexpr int32_t kWoundedPause = 1024;

class AI_Soul : public Soul {
public:
    explicit AI_Soul(uint8_t* record);
    // Frees what the soul still owns (a soul the factory deletes unused).
    ~AI_Soul() override;

    // A soul moved to another object first gives the old one its
    // parameters back (OM_RESTORE_ORP).
    void Attach(VOSObject* object) override;
    // Withdraws the target's link, deletes every behaviour, then the soul.
    void Release() override;
    int32_t Think(ThinkBlock* block) override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    void StartAttack(VOSObject* target, ThinkBlock* block);
    // SM_NOTIFY: whether the unit takes a hit from that attacker.
    int32_t Notify(VOSObject* attacker);
    void SaySpotted();
    void SayTaunt();
    void SayWounded(const ThinkBlock* block);
    void SayDying();
    void SayFriendlyFire();

    SoulControls controls;
    AIFlags flags = 0;
    EyesBehaviorA* eyes = nullptr;
    BehaviorA* attack = nullptr;
    BehaviorA* movement = nullptr;
    BehaviorS* storedMovement = nullptr;
    int32_t controlWord = 0;
    VOSObject* target = nullptr;
    int32_t targetLink = 0;
    int32_t pending = 0;
    BehaviorA* installed = nullptr;
    BehaviorA* pendingBehavior = nullptr;
    int32_t woundTimer = 0;
    int32_t hitFlag = 0;
    int32_t tauntTimer = 0;

private:
    void FreeAll();
    void DropTarget();
    void StoreMovement();
    void ResumeMovement();
    bool Allied() const;
    void Say(int32_t group, int32_t kind, class VStatusBar* bar);
};

// The factory's maker for records of soul kind 1.
Soul* MakeAISoul(uint8_t* record);
