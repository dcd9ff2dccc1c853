// The frame ticks that step a running mission in lock-step: LiveFrameTick
// builds this player's frame packets, gathers every player's and decodes
// them, recording them into the film; FilmPlaybackTick takes the same
// packets from the film. Both are soft timers of period 1 on the game
// thread; GameClockTick counts the game-clock units the mission loop draws
// by, on the timer thread. The mission run installs and removes them.
#pragma once

#include "engine/system/stack_queue.h"
#include "game/game_keys.h"
#include "world/core/mission_world.h"

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int32_t kFrameBufferSize = 1024;
inline constexpr int32_t kCommandQueueSize = 10;
inline constexpr int32_t kRunsPerExchangeFrame = 5;
inline constexpr int32_t kDropPlayersAfterRuns = 2000;
inline constexpr int32_t kFailingSteps = 512;

// Commands routed to the mission loop rather than the packet, by the
// names the ticks and the loop use (the key bindings' codes).
inline constexpr int32_t kCmdEscape = kCmdMenu;
inline constexpr int32_t kCmdTab = kCmdObjectivesMode;
inline constexpr int32_t kCmdF1 = kCmdHelpPicture;
inline constexpr int32_t kCmdF2 = kCmdHelpHook;
inline constexpr int32_t kCmdF10 = kCmdGameMenuKey;
inline constexpr int32_t kCmdF11 = kCmdNextPlayer;
inline constexpr int32_t kCmdViewSmaller = kCmdLargerView; // =: the level goes down
inline constexpr int32_t kCmdViewLarger = kCmdSmallerView; // -: the level goes up

// The per-player tables of the ticks and the queues between them, the
// souls and the packets (the frame buffers are the players' own, made with
// their souls).
struct FrameTickState {
    const uint8_t* slots[kMaxPlayers] = {};
    int32_t lengths[kMaxPlayers] = {};
    int32_t frames[kMaxPlayers] = {};
    std::unique_ptr<Queue> commandQueues[kMaxPlayers];
    std::unique_ptr<Queue> outgoing;
    int clockSlot = -1;
    int tickTimer = -1;
    int32_t enable = 1;
};
FrameTickState& GetFrameTick();

// The ten command queues and the outgoing queue of 10 commands each;
// FreeFrameTickQueues lets them go.
void CreateFrameTickQueues();
void FreeFrameTickQueues();
void ClearPacketSlots();
// Queues the local player's command for the next packet; a command that
// would wrap onto unread ones is dropped.
void PushOutgoingCommand(int32_t code);

inline constexpr int32_t kSoulCommand = 1; // SM_COMMAND

// The step: the frame counter, then MissionStepAfterCounter: the failing
// countdown, planes 0, 2, 1 and 3, the object system's pre-step and frame
// step and the status bar's tick.
void MissionStep();
void MissionStepAfterCounter();

void LiveFrameTick(int32_t ticks);
void FilmPlaybackTick(int32_t ticks);
void GameClockTick(int32_t units);
// The game clock every 4 timer ticks and the frame tick of the film playing
// or of the live game; RemoveFrameTick frees both.
void InstallFrameTick();
void RemoveFrameTick();
