// `HudStatus`: the local player's cockpit status for one drawn frame, filled
// by the mission run, the player soul, its object and its behaviour, and read
// by the status bar, which keeps the previous frame's copy to find changes.
// Members in order; all signed 32-bit except the title pointer.
#pragma once

#include <cstdint>

struct HudStatus {
    int32_t paused = 0;        // 1 while paused with no menu and no help picture
    int32_t objective = 0;     // index of the map's current objective
    int32_t heading = 0;       // 0..255 per turn
    int32_t gunKind = 0;
    int32_t rocketKind = 0;
    int32_t rocketMode = 0;    // also the pylon picture's frame
    int32_t life = 0;          // percent, 0..100
    int32_t rocketSlot = 0;    // 0..3
    int32_t ammunition[4] = {}; // rounds left in rocket slots 0..3
    int32_t targetImage = 0;   // "SB.TargetImage%i", -1 none
    int32_t targetX = 0;       // marker anchor, screen-layer pixels
    int32_t targetY = 0;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    int32_t targetLife = 0;    // percent
    int32_t targetLocked = 0;  // non-zero: closed frame
    int32_t clockSeconds = 0;  // mission steps / 108
    int32_t sector = 0;        // column bits 0-7, row bits 8-15, from 0
    int32_t unused22 = 0;
    int32_t light1 = 0;
    int32_t light2 = 0;
    int32_t aimingLine = 0;
    int32_t bonusTimers[5] = {};
    int32_t unused31to57[27] = {};
    const char* missionTitle = nullptr; // clock page
    int32_t missionSeconds = 0;
    int32_t kills = 0;
    int32_t score = 0;
    int32_t bestTime = 0;
    int32_t bestKills = 0;
    int32_t bestScore = 0;
};
