// A main window without a screen, for tests: the test posts messages and
// mouse records, the display keeps its frames in memory, and the window
// remembers what reached its default processing.
#pragma once

#include "platform/headless/headless_display.h"
#include "platform/headless/headless_input_script.h"
#include "platform/window.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class HeadlessWindow : public Window {
public:
    ~HeadlessWindow() override;
    bool Create(const char* title, int width, int height) override;
    Display& GetDisplay() override { return display_; }
    MouseDevice* CreateMouseDevice() override;
    WaitResult Wait(SignalEvent* mouseEvent) override;
    bool PeekMessage(Message& out) override;
    void PostMessage(const Message& message) override;
    void PostWake() override;
    intptr_t DefaultProc(const Message& message) override;
    ScreenRect ClientRect() const override;
    bool IsMinimised() const override;
    void SetCursorPosition(int x, int y) override;

    // Test side (any thread).
    HeadlessDisplay& Headless() { return display_; }
    void SetCreateFails(bool fails) { createFails_ = fails; }
    void SetMouseMissing(bool missing) { mouseMissing_ = missing; }
    // Buffers a record in the mouse device (when acquired) and wakes the pump.
    void PostMouseRecord(const MouseRecord& record);
    void LoseMouse();
    void SetClientRect(const ScreenRect& rect);
    void SetMinimised(bool minimised);
    // Default-processing results to hand out, in order (0 once they run out).
    void SetDefaultResults(std::vector<intptr_t> results);
    std::vector<Message> DefaultProcCalls() const;
    bool Created() const;
    int CursorX() const;
    int CursorY() const;
    int Waits() const;
    // Feeds the window the steps of an input script as the headless clock
    // passes (see headless_input_script.h), and plays the headless sound
    // device on that clock; false with a message when the script does not
    // parse.
    bool StartInputScript(const std::string& text, std::string& error);

private:
    void Notify();

    HeadlessDisplay display_;
    MouseDevice mouse_;
    bool createFails_ = false;
    bool mouseMissing_ = false;

    mutable std::mutex mutex_;
    std::condition_variable cond_;
    std::deque<Message> queue_;
    bool wake_ = false;
    bool created_ = false;
    bool minimised_ = false;
    ScreenRect client_{0, 0, 640, 480};
    int cursorX_ = 0, cursorY_ = 0;
    int waits_ = 0;
    std::vector<Message> defaultCalls_;
    std::deque<intptr_t> defaultResults_;
    std::unique_ptr<HeadlessInputScript> script_;
    unsigned scriptClockMs_ = 0; // the headless clock at the last tick (the script's thread only)
};

} // namespace platform
