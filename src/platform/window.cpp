/*
 * Packs a key's state into a message parameter and picks the headless or the SDL window, which the
 * caller still has to open with Create.
 */
#include "platform/window.h"

#include "platform/headless/headless_window.h"
#include "platform/periodic_timer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/settings.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

// The first press of extended key 0x48 gives 0x01480001; its release also sets bits 30 and 31,
// giving 0xC1480001.
intptr_t KeyMessageParam(int scanCode, bool extended, bool altHeld, bool wasDown, bool released)
{
    uintptr_t p = 1;
    p |= static_cast<uintptr_t>(scanCode & 0xFF) << 16;
    if (extended) p |= uintptr_t{1} << 24;
    if (altHeld) p |= uintptr_t{1} << 29;
    if (wasDown) p |= uintptr_t{1} << 30;
    if (released) p |= uintptr_t{1} << 31;
    return static_cast<intptr_t>(p);
}

intptr_t Window::DefaultProc(const Message&) { return 0; }

std::unique_ptr<Window> CreateMainWindow()
{
    if (IsHeadless()) {
        auto window = std::make_unique<HeadlessWindow>();
        // A test drives the run through the scripted input.
        const std::string script = SettingText("VORN_HEADLESS_INPUT");
        std::string error;
        // A script that cannot be started ends the process with status 2, so a test does not go on
        // without its input.
        if (!script.empty() && !window->StartInputScript(script, error)) {
            std::fprintf(stderr, "VORN_HEADLESS_INPUT: %s\n", error.c_str());
            std::exit(2);
        }
        return window;
    }
    return std::make_unique<SdlWindow>();
}

} // namespace platform
