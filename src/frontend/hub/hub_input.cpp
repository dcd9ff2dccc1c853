/*
 * Alternates between the key queue and the command event queue, taking at most one entry from each
 * per pass, and calls IdleWait only when a pass found neither.
 */
#include "frontend/hub/hub_input.h"

#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "frontend/menus/palette_fade.h"

#include <cstdint>

namespace {

constexpr int32_t kKeyF1 = 0x3B;
constexpr int32_t kEventCursorMoved = 7;

} // namespace

void WaitForAnyInput()
{
    for (bool done = false; !done;) {
        bool busy = false;
        if (HasKeyStroke()) {
            busy = true;
            const int32_t key = WaitKeyStroke();
            if (key == kKeyF1)
                ShowHelpScreen();
            else if (!(key & kKeyReleaseBit))
                done = true;
        } else {
            FetchKeyStrokes();
        }
        // Keys come first, so a press that ends the wait leaves pending command events in their
        // queue for the caller.
        if (!done && HasCommandEvent()) {
            busy = true;
            MouseState mouse{};
            if (WaitCommandEvent(&mouse) != kEventCursorMoved) done = true;
        } else if (!done) {
            FetchCommandEvents();
        }
        if (!busy && !done) IdleWait();
    }
}
