// The mission run: one mission from its loading screen to its result, stepped
// in lock-step by the frame tick and recorded into the film; its records and
// its answers to the engine: the running flag and the records the fatal path
// closes the film with, and the result code a finished mission leaves for the
// main flow and the base hub. The main flow calls MissionRun on the game
// thread.
#pragma once

#include "game/mission_result.h"
#include "world/core/mission_world.h"

#include <cstdint>

struct KeptMapData;

inline constexpr int32_t kMenuResultRestart = 6;
inline constexpr int32_t kStartSyncInterval = 2;
inline constexpr int32_t kStartBlockResendInterval = 200;
// The start block: mission id, difficulty, seed, the pilot's name in 36
// bytes, then the sender's `BonusObjectsOn`.
inline constexpr int32_t kRunStartBlockSize = 52;

// Plays one mission (a film when the params' mode is 2) and fills result.
// The main flow sets beforehand: the frame exchange's players (a film's or
// the default mission's through SetExchangePlayers), `BonusObjectsOn`, and
// for a film the game seed and the name table (OpenFilmPlayback) of the
// current mission world, whose words the run carries into its own.
void MissionRun(MissionParams* params, MissionResult* result, KeptMapData* kept);

// `BonusObjectsOn`: the main flow's word that this machine would make bonus
// objects ("-bonus" or the params' flag); the players agree on the leader's.
void SetBonusObjectsOn(int32_t on);
int32_t BonusObjectsOn();

// The records of the running (or last) mission.
MissionParams* GetMissionSetup();
MissionResult* GetMissionResult();
// 1 while a mission run is under way.
int32_t MissionRunning();

// The end of a run: steps and seed from the world, the code (0x10 with the
// mission's score added when every objective is done, else 2 when no player
// lives or a failing bit is set, else 1; then 0 for the default mission and
// 3 when the in-game menu ended it with its result 6), the state word and
// the failing mask.
void FillMissionResult(const MissionParams& params, MissionResult& result, bool menuEndedIt);

// One frame of the running mission drawn as its loop draws it (tests and
// benchmarks call it from inside the run).
void DrawMissionFrame();

// Test seams: called after every world step of the run (its first and last
// included) and once per drawn frame after the frame is shown.
using MissionRunHook = void (*)();
MissionRunHook SetMissionStepHook(MissionRunHook hook);
MissionRunHook SetMissionFrameHook(MissionRunHook hook);
