// Scripted input for the headless backend, so that a whole program run can be
// driven by a test: key strokes and mouse records posted to the headless
// window as the headless clock passes. The steps come from VORN_HEADLESS_INPUT.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class HeadlessWindow;

// One step of a script. Steps are separated by ';' or line ends:
//   wait MS       let MS milliseconds of the headless clock pass
//   key CODE      press and release the key of that scan code (0x01 Esc)
//   down CODE     press it; up CODE releases it
//   button N      press and release mouse button N (0 left, 1 right)
//   move DX DY    a relative mouse movement
//   repeat        go back to the first step (the loop must wait)
//   limit MS      end the process with code 124 once MS more milliseconds
//                 of the headless clock have passed (a test's guard against
//                 a hang; only the first limit counts)
struct InputScriptStep {
    enum class Kind { Wait, Key, Down, Up, Button, Move, Repeat, Limit };
    Kind kind = Kind::Wait;
    int32_t a = 0, b = 0;
};

// The steps of a script; false with a message naming the bad step.
bool ParseInputScript(const std::string& text, std::vector<InputScriptStep>& steps, std::string& error);

class HeadlessInputScript {
public:
    HeadlessInputScript(std::vector<InputScriptStep> steps, HeadlessWindow& window);
    // The headless clock reads ms: runs every step that is due.
    void OnClock(unsigned ms);
    bool Done() const;

private:
    void Perform(const InputScriptStep& step);

    mutable std::mutex mutex_;
    std::vector<InputScriptStep> steps_;
    HeadlessWindow& window_;
    size_t next_ = 0;
    bool waiting_ = false;
    unsigned waitUntil_ = 0;
    bool limited_ = false;
    unsigned limit_ = 0;
};

} // namespace platform
