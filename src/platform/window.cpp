#include "platform/window.h"

#include "platform/headless/headless_window.h"
#include "platform/periodic_timer.h"
#include "platform/sdl/sdl_window.h"

namespace platform {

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
    if (IsHeadless()) return std::make_unique<HeadlessWindow>();
    return std::make_unique<SdlWindow>();
}

} // namespace platform
