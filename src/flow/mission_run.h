// The mission run's records and its answers to the engine: the running
// flag and the records the fatal path closes the film with, and the result
// code a finished mission leaves for the main flow and the base hub.
#pragma once

#include "game/mission_result.h"
#include "world/core/mission_world.h"

#include <cstdint>

inline constexpr int32_t kMenuResultRestart = 6;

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
