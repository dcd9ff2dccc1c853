// The start-up shell's process-wide state, in the engine context.
#pragma once

#include "platform/display.h"
#include "platform/mouse_device.h"
#include "platform/signal_event.h"
#include "platform/window.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The words of the command line, entry 0 the program name.
struct ArgumentVector {
    static constexpr int kMaxEntries = 32;
    int count = 0;
    char* entries[kMaxEntries + 1] = {}; // a null entry follows the last one
    std::vector<char> buffer;            // the texts the entries point into
};

// Where the shell delivers keys and mouse events: the input layer, unless a
// test points them elsewhere.
struct ShellInput {
    int (*onKeyEvent)(int pressed, int scanCode) = nullptr;
    void (*onMouseEvent)(uint32_t eventBits, int dx, int dy) = nullptr;
    std::atomic<int32_t>* keyboardReady = nullptr;
};

struct ShellState {
    ShellState();

    std::unique_ptr<platform::Window> window;
    platform::Display* display = nullptr;
    platform::MouseDevice* mouse = nullptr;
    // Signalled by the mouse device when it buffered data.
    platform::SignalEvent mouseEvent;
    // 1 while the program is active and the mouse should be acquired (main
    // thread).
    int32_t active = 0;
    platform::ScreenRect clientRect;
    // Bit 0: the display offers 320 x 200.
    uint32_t displayCapabilities = 0;
    ArgumentVector arguments;
    // Set to 1 by the game thread when GameMain has returned.
    std::atomic<int32_t> quit{0};
    // GameMain's result, the program's exit code.
    std::atomic<int32_t> exitCode{0};
    std::thread gameThread;

    ShellInput input;
    // Makes the main window; the backend's by default. Tests hand in their own.
    std::function<std::unique_ptr<platform::Window>()> windowFactory;
};
