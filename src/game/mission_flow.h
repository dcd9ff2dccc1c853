// `MissionFlow`: the control words of the running mission, shared by the
// mission loop, the frame ticks, the in-game help and clock page and the
// in-game menu (one for the program, reset at the start of every run), and
// the program-wide `MenuKeyQueue` of raw key strokes for the open in-game
// menu. Also the main flow's list of run-time picture managers, whose scale
// the mission's view sets.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/system/stack_queue.h"

struct KeptMapData;
struct MissionParams;
struct MissionResult;
class SharedRTimeP;

inline constexpr int32_t kFailingIdle = 0x10000;
inline constexpr int32_t kCdPollPeriod = 55;

struct MissionFlow {
    int32_t running = 0;
    MissionParams* params = nullptr;
    MissionResult* result = nullptr;
    KeptMapData* kept = nullptr;
    // `BonusObjectsOn` as the main flow set it for the next run (kept by
    // ResetMissionFlow).
    int32_t bonusObjectsOn = 0;

    // Written by the timer thread's game-clock slot, read and cleared by the
    // game thread.
    std::atomic<int32_t> gameClock{0};
    int32_t runCounter = 0;
    int32_t exchangeFrame = 0;
    int32_t pendingCommand = -1;
    int32_t endRequest = 0;
    int32_t gameOver = 0;
    int32_t paused = 0;
    int32_t pauseRequest = 0;
    int32_t pauseToggleSeen = 0;
    int32_t menuOpen = 0;
    int32_t menuResult = 0;
    int32_t helpShown = 0;
    int32_t clockPageShown = 0;
    int32_t tipsRequest = 0;
    int32_t tipsInputSeen = 0;
    int32_t tipsIdle = 0;
    int32_t failingCountdown = kFailingIdle;
    int32_t exchangeResetCountdown = 0;
    int32_t soundCountdown = 0;
    int32_t cdCountdown = kCdPollPeriod;
};

MissionFlow& GetMissionFlow();
// The running (or last) mission's kept map data.
KeptMapData* GetKeptMapData();

// Every word from the game clock on back to its start value (the running
// flag and the three records stay); the mission state word and the life-bars
// flag to 0; the mouse movement shift from the pilot's mouse speed; the
// scale of every run-time picture manager to 1.0.
void ResetMissionFlow();

// Raw key strokes for the open in-game menu (10 entries).
Queue& MenuKeyQueue();
void EmptyMenuKeyQueue();

// The main flow's run-time picture managers (it adds its own at start-up).
std::vector<SharedRTimeP*>& RuntimePictureManagers();
// Sets the scale pair of every manager in the list.
void SetRuntimePictureScale(int32_t scale);
