// `MissionResult`: what one mission run leaves for the main flow, the base
// hub and, on a fatal error, for closing the film being recorded.
#pragma once

#include <cstdint>

struct MissionResult {
    // 1 while the mission runs; at the end 0x10 all objectives done, 2 failed,
    // 1 ended otherwise, 3 ended through the in-game menu's result 6, 0 the
    // default mission.
    int32_t code = 0;
    int32_t state = 0;       // the mission state word at the end
    int32_t failingMask = 0;
    int32_t kills = 0;
    int32_t score = 0;
    int32_t steps = 0;       // the frame counter at the end
    int32_t seed = 0;        // the game seed
};

inline constexpr int32_t kResultAllDone = 0x10;
inline constexpr int32_t kResultFailed = 2;
inline constexpr int32_t kResultEnded = 1;
inline constexpr int32_t kResultMenuEnded = 3;
inline constexpr int32_t kResultDefaultMission = 0;
