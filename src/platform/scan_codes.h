// PC set-1 scan codes of the host's keys. The game names keys by their set-1
// code; an extended key (one sent with the E0 prefix) is folded onto the code
// behind the prefix and only flagged as extended, so the cursor block and the
// keypad share codes, as do both Ctrl and both Alt keys.
#pragma once

#include <cstdint>

namespace platform {

struct PcScanCode {
    uint8_t code = 0; // 0: the key has no set-1 code
    bool extended = false;
};

// sdlScancode is an SDL_Scancode value.
PcScanCode PcScanCodeFromSdl(int sdlScancode);

} // namespace platform
