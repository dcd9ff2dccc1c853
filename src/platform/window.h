// The program's one main window and its event pump. Everything here runs on
// the main thread, except PostWake and PostMessage, which any thread may call.
#pragma once

#include "platform/display.h"
#include "platform/mouse_device.h"
#include "platform/signal_event.h"

#include <cstdint>
#include <memory>

namespace platform {

// What the pump hands to the window procedure.
enum class WindowMessage : uint32_t {
    Destroy,       // the user asked to close the window
    Move,
    Size,
    DisplayChange,
    ActivateApp,   // wParam 1: the program became active, 0: it lost activation
    EnterMenuLoop,
    ExitMenuLoop,
    EnterSizeMove,
    ExitSizeMove,
    KeyDown,       // lParam: see KeyMessageParam
    KeyUp,
    SysKeyDown,    // a key with Alt held, Alt itself or F10
    SysKeyUp,
    User,          // posted by the program itself
    Quit,          // ends the draining of one wake-up
};

struct Message {
    WindowMessage message = WindowMessage::User;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Key messages: bits 0-15 repeat count (1), bits 16-23 the PC set-1 scan code
// with the E0 prefix folded away, bit 24 set for an extended (E0) key, bit 29
// set while Alt is held, bit 30 the key's previous state (1 down), bit 31 set
// for a release.
intptr_t KeyMessageParam(int scanCode, bool extended, bool altHeld, bool wasDown, bool released);
inline int ScanCodeOf(intptr_t lParam) { return static_cast<int>((static_cast<uintptr_t>(lParam) >> 16) & 0xFF); }

// Virtual-key code of F10, the key a window's default processing treats as
// the menu key.
constexpr uintptr_t kVirtualKeyF10 = 0x79;

// A rectangle in screen coordinates, right and bottom exclusive.
struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum class WaitResult {
    MouseData, // the mouse event was signalled
    Wake,      // PostWake was called
    Message,   // messages wait for PeekMessage
};

class Window {
public:
    virtual ~Window() = default;

    // Opens the window (title in UTF-8) with a client area of width x height
    // (the logical size; the backend scales it). False on failure.
    virtual bool Create(const char* title, int width, int height) = 0;

    // The window's display: the 8-bit primary surface it presents.
    virtual Display& GetDisplay() = 0;
    // The system mouse; nullptr when the backend has none.
    virtual MouseDevice* CreateMouseDevice() = 0;

    // Blocks until the mouse event is signalled, a wake-up is posted or a
    // message waits, in that order of precedence. mouseEvent may be null.
    virtual WaitResult Wait(SignalEvent* mouseEvent) = 0;
    // Takes the oldest waiting message.
    virtual bool PeekMessage(Message& out) = 0;
    virtual void PostMessage(const Message& message) = 0;
    // Wakes Wait from any thread.
    virtual void PostWake() = 0;

    // What a window does with a message its procedure leaves alone.
    virtual intptr_t DefaultProc(const Message& message);

    virtual ScreenRect ClientRect() const = 0;
    virtual bool IsMinimised() const = 0;
    virtual void SetCursorPosition(int x, int y) = 0;
};

// The backend's main window: SDL, or headless when IsHeadless().
std::unique_ptr<Window> CreateMainWindow();

} // namespace platform
