/*
 * Keeps one atomic Display pointer, null until SetDisplay, which is never deleted here.
 */
#include "platform/display.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<Display*> g_display{nullptr};
}
Display* GetDisplay() { return g_display.load(); }
void SetDisplay(Display* display) { g_display.store(display); }
} // namespace platform
