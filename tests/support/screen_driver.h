// Drives a screen's own loop in tests, through the idle hook every waiting
// loop of the game calls: each pass fires one timer tick of the headless
// clock, then hands the next step of a script to the real input layer (key
// presses and releases as PC scan codes, which also complete the key chords
// that queue command events; mouse moves and buttons), or runs a test's own
// check at that pass. Nothing waits on wall-clock time.
//
//   testsupport::ScreenDriver drive;          // timers at 9 ms, input, keyboard
//   drive.Press(0x1E).Wait(3).Press(0x1C);    // 'A', three quiet passes, Enter
//   int r = RunLoginScreen();                 // the loop consumes the script
//
// When the script is spent the driver gives the loop a number of quiet passes
// (SetIdleLimit) and then throws ScreenStalled, so a loop that never ends
// fails its test instead of hanging it. Used by the tests of every screen.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>

namespace testsupport {

struct ScreenStalled : std::runtime_error {
    ScreenStalled() : std::runtime_error("the screen's loop went on after its script ended") {}
};

class ScreenDriver {
public:
    // Starts the headless timers (9 ms), the input layer and the keyboard and
    // installs the driver as the idle hook.
    ScreenDriver();
    // Removes the hook and stops the input layer and the timers.
    ~ScreenDriver();
    ScreenDriver(const ScreenDriver&) = delete;
    ScreenDriver& operator=(const ScreenDriver&) = delete;

    // Each of these is one step, delivered at one pass, in order.
    ScreenDriver& Press(int scanCode);   // down, then up
    ScreenDriver& Down(int scanCode);
    ScreenDriver& Up(int scanCode);
    // Presses with Shift held around them.
    ScreenDriver& ShiftPress(int scanCode);
    // A mouse movement by (dx, dy) in mouse units.
    ScreenDriver& Move(int dx, int dy);
    // Mouse event bits as the platform gives them (2/4 left down/up, 8/16
    // right down/up).
    ScreenDriver& Mouse(uint32_t eventBits);
    // Passes without input.
    ScreenDriver& Wait(int passes);
    // Runs at its pass, before the loop goes on.
    ScreenDriver& Call(std::function<void()> check);
    // Quiet passes until the condition holds (then the script goes on at the
    // next pass); as many as the idle limit allows.
    ScreenDriver& Until(std::function<bool()> condition);

    // Quiet passes allowed once the script is spent (default 2000).
    void SetIdleLimit(int passes) { idleLimit_ = passes; }
    // Timer ticks fired per pass (default 1): a loop paced otherwise.
    void SetTicksPerPass(int ticks) { ticksPerPass_ = ticks < 1 ? 1 : ticks; }
    // A real pause after each pass, for loops that wait on another process
    // (the pace only: nothing is decided by the time).
    void SetPassPause(int microseconds) { passPause_ = microseconds; }
    // One pass by hand, as the idle hook runs it.
    void Pass();
    // Fires timer ticks without taking a script step.
    void Ticks(int n);

    int Passes() const { return passes_; }
    bool ScriptDone() const { return steps_.empty(); }

private:
    struct Step {
        enum class Kind { Key, Mouse, Wait, Call, Until } kind = Kind::Wait;
        int scanCode = 0;
        int pressed = 0;
        uint32_t bits = 0;
        int dx = 0;
        int dy = 0;
        int passes = 0;
        std::function<void()> call;
        std::function<bool()> condition;
    };
    static void IdleHookEntry();
    ScreenDriver& Add(Step step);
    // pressed: 0 up, 1 down, 2 down then up.
    ScreenDriver& Key(int scanCode, int pressed);

    std::deque<Step> steps_;
    int passes_ = 0;
    int idle_ = 0;
    int idleLimit_ = 2000;
    int ticksPerPass_ = 1;
    int passPause_ = 0;
    int untilPasses_ = 0;
    void (*previousHook_)() = nullptr;
};

} // namespace testsupport
