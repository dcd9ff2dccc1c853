// The fixture hub's golden frames: variant 0 with its seven doors on the
// headless screen, the cursor in the middle, faded in, and then with the
// nearest door opened by Tab. The hub's tests hold the frames to their
// checksums; the closing run compares the real window with the first.
#pragma once

#include "platform/display.h"

#include <array>
#include <cstdint>
#include <vector>

namespace testsupport {

inline constexpr uint32_t kHubFadedInChecksum = 0xb04578ef;
inline constexpr uint32_t kHubDoorOpenChecksum = 0xf183abba;

struct HubFrame {
    std::vector<uint8_t> pixels; // 640 x 480
    std::array<platform::PaletteEntry, 256> palette{};
    uint32_t checksum = 0;
};

struct HubGoldenFrames {
    HubFrame fadedIn;
    HubFrame doorOpen;
    bool nearestDoorOpen = false; // the intercom's door, when the second was taken
    int32_t choice = 0;           // what the hub's loop returned (Ctrl+Alt+Insert: the login)
};

// Runs the hub's door loop on its own resources and screen; a frame unlike
// its golden one is also kept as hub_faded_in.png or hub_door_open.png.
HubGoldenFrames RenderHubGoldenFrames();

} // namespace testsupport
