/*
 * A script of steps is queued by the chainable methods and consumed by Pass, which the idle hook
 * calls from inside the loop under test. Ticks are fired first on each pass, then the front step
 * acts and is removed, unless it is still waiting. Running out of steps, or a condition that stays
 * false, ends in an exception thrown through that loop.
 */
#include "support/screen_driver.h"

#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "platform/periodic_timer.h"

#include <chrono>
#include <thread>

namespace testsupport {

namespace {
// The hook is a plain function without a context argument, so it reaches the driver through this
// pointer; it serves one driver at a time.
ScreenDriver* g_driver = nullptr;
constexpr int kShift = 0x2A;
}

ScreenDriver::ScreenDriver()
{
    platform::SetHeadless(true);
    InitTimers(9);
    ResetInputState();
    InitInput();
    InitKeyboard();
    g_driver = this;
    previousHook_ = SetIdleHook(&ScreenDriver::IdleHookEntry);
}

ScreenDriver::~ScreenDriver()
{
    // The hook goes first, so no pass can reach the input layer while it is being shut down.
    SetIdleHook(previousHook_);
    g_driver = nullptr;
    ShutdownKeyboard();
    ShutdownInput();
    ResetInputState();
    ShutdownTimers();
}

void ScreenDriver::IdleHookEntry()
{
    if (g_driver) g_driver->Pass();
}

ScreenDriver& ScreenDriver::Add(Step step)
{
    steps_.push_back(std::move(step));
    return *this;
}

ScreenDriver& ScreenDriver::Key(int scanCode, int pressed)
{
    Step s;
    s.kind = Step::Kind::Key;
    s.scanCode = scanCode;
    s.pressed = pressed;
    return Add(std::move(s));
}

ScreenDriver& ScreenDriver::Press(int scanCode) { return Key(scanCode, 2); }
ScreenDriver& ScreenDriver::Down(int scanCode) { return Key(scanCode, 1); }
ScreenDriver& ScreenDriver::Up(int scanCode) { return Key(scanCode, 0); }

// Three steps, so the key arrives one pass after Shift goes down and Shift is released one pass
// later.
ScreenDriver& ScreenDriver::ShiftPress(int scanCode) { return Down(kShift).Press(scanCode).Up(kShift); }

ScreenDriver& ScreenDriver::Move(int dx, int dy)
{
    Step s;
    s.kind = Step::Kind::Mouse;
    s.bits = 1;
    s.dx = dx;
    s.dy = dy;
    return Add(std::move(s));
}

ScreenDriver& ScreenDriver::Mouse(uint32_t eventBits)
{
    Step s;
    s.kind = Step::Kind::Mouse;
    s.bits = eventBits;
    return Add(std::move(s));
}

ScreenDriver& ScreenDriver::Wait(int passes)
{
    Step s;
    s.kind = Step::Kind::Wait;
    s.passes = passes;
    return Add(std::move(s));
}

ScreenDriver& ScreenDriver::Call(std::function<void()> check)
{
    Step s;
    s.kind = Step::Kind::Call;
    s.call = std::move(check);
    return Add(std::move(s));
}

ScreenDriver& ScreenDriver::Until(std::function<bool()> condition)
{
    Step s;
    s.kind = Step::Kind::Until;
    s.condition = std::move(condition);
    return Add(std::move(s));
}

void ScreenDriver::Ticks(int n) { platform::FireTimerTicks(n); }

void ScreenDriver::Pass()
{
    ++passes_;
    platform::FireTimerTicks(ticksPerPass_);
    if (passPause_ > 0) std::this_thread::sleep_for(std::chrono::microseconds(passPause_));
    if (steps_.empty()) {
        // With the default limit, 2000 quiet passes return and the next one throws.
        if (++idle_ > idleLimit_) throw ScreenStalled();
        return;
    }
    idle_ = 0;
    Step& s = steps_.front();
    switch (s.kind) {
    case Step::Kind::Key:
        if (s.pressed == 2) {
            OnKeyEvent(1, s.scanCode);
            OnKeyEvent(0, s.scanCode);
        } else {
            OnKeyEvent(s.pressed, s.scanCode);
        }
        break;
    case Step::Kind::Mouse: OnMouseEvent(s.bits, s.dx, s.dy); break;
    case Step::Kind::Wait:
        // The count is kept in the queued step itself. Wait(3) returns early twice and is removed
        // on the third pass, so the next step runs on the fourth; Wait(0) still uses one pass.
        if (--s.passes > 0) return;
        break;
    case Step::Kind::Until:
        if (!s.condition()) {
            // Failed checks are counted apart from idle_, which is reset whenever a step is
            // queued.
            if (++untilPasses_ > idleLimit_) throw ScreenStalled();
            return;
        }
        untilPasses_ = 0;
        break;
    case Step::Kind::Call: {
        // The step is removed before the check runs, so a check that itself enters a waiting loop
        // gets the next step and not itself again, and ScriptDone no longer counts it.
        std::function<void()> call = std::move(s.call);
        steps_.pop_front();
        call();
        return;
    }
    }
    steps_.pop_front();
}

} // namespace testsupport
