// `MissionResult`: what a mission run leaves for the main flow, the base hub
// and the top-gun table (32-bit words, in this order).
#pragma once

#include <cstdint>

// Result codes.
inline constexpr int32_t kMissionRunning = 1;  // also "ended otherwise"
inline constexpr int32_t kMissionFailed = 2;
inline constexpr int32_t kMissionRestart = 3;   // the in-game menu's result 6
inline constexpr int32_t kMissionWon = 0x10;    // all objectives done
inline constexpr int32_t kDefaultMissionRun = 0;

struct MissionResult {
    int32_t code = 0;
    uint32_t state = 0;        // the mission state word at the end
    uint32_t failingMask = 0;
    int32_t kills = 0;         // the local player's
    int32_t score = 0;         // the local player's, with the mission's score when won
    int32_t steps = 0;         // simulation steps the mission ran
    uint32_t seed = 0;
};
