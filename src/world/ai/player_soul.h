// The soul of every player of a mission, local or remote: its controls point
// at the player's state word, which the craft reads to move and fire; it
// turns the player's commands into object messages, keeps the target lock
// and fills the cockpit record through its eyes, moves into a placeholder
// when the craft dies and brings the player back in a new craft (respawn
// mode) or takes the player out of the game. A behaviour installed by a
// trigger zone can fly the craft for a while (an autopilot).
#pragma once

#include "engine/system/stack_queue.h"
#include "world/ai/soul.h"

#include <cstdint>

class BehaviorA;
struct HudStatus;

constexpr int32_t kPlayerCommandCapacity = 16;
// Commands that may wait between two thinks: the eyes and the soul each push
// an end marker, which must still fit the ring of 16 (full at 15).
constexpr int32_t kPlayerCommandsWaiting = 14;
constexpr uint32_t kPlayerShipActivation = 0x40000003;

// Command codes the soul carries out itself.
enum PlayerCommand : int32_t {
    PC_GUN_1 = 177,
    PC_GUN_3 = 179,
    PC_FIRE_MODE_0 = 180,
    PC_FIRE_MODE_1 = 181,
    PC_ROCKET_1 = 182,
    PC_ROCKET_4 = 185,
    PC_LOCK_MODE = 204, // L, taken by the eyes
    PC_NEXT_TARGET = 212, // T, taken by the eyes
};

class PlayerSoul : public Soul {
public:
    enum Phase : int32_t {
        FLYING = 0,
        DEAD_RELEASE = 1, // waiting until every control is released
        DEAD_PRESS = 2,   // waiting for fire or fire missile
        DEAD_RETURN = 3,  // waiting for the release that brings the player back
        OUT = 4,
    };

    // Copies the record whole (its name terminated), makes the eyes and
    // spawns the craft.
    explicit PlayerSoul(const SoulControls* controls);
    // Frees the command queue (its member) and whatever the soul still owns.
    ~PlayerSoul() override;

    // Builds the craft from the player's start place: the fatal "ID==-1!!"
    // for a soul of no player, "NULL player!" for a player without a start
    // place in the table or without a craft built from its template.
    void Spawn();
    // Deletes the eyes and both behaviours, then the soul.
    void Release() override;
    int32_t Think(ThinkBlock* block) override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    // Carries out the queued commands up to an end marker it pushes.
    void RunCommands(ThinkBlock* block);
    // The dying craft's loaded rocket slots on a circle of 32 pixels and
    // one random bonus at its place.
    void DropLoot(ThinkBlock* block);
    // SM_GET_STATUS: only for the local player's soul.
    void FillStatus(HudStatus* status);

    int32_t phase = FLYING;
    SoulControls controls;
    int32_t viewRecord[3] = {}; // x, y (16.16), heading 0-255
    QueueD commands{4, kPlayerCommandCapacity, nullptr};
    int32_t kills = 0;
    int32_t score = 0;
    int32_t autopilotWord = 0;
    int32_t* playerWord = nullptr;
    BehaviorA* eyes = nullptr;
    int32_t pending = 0;
    BehaviorA* installed = nullptr;
    BehaviorA* pendingBehavior = nullptr;
    // The last SM_SET_VIEW_LINK, given again to each new craft (-1: none
    // yet), so that the viewed player's own marker and label stay hidden.
    int32_t viewLink = -1;

private:
    void DeleteBehaviors();
    int32_t WaitingCommands() const;
};
