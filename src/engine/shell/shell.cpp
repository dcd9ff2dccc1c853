/*
 * Connects the window, the mouse device and the game through one ShellState. The main thread waits
 * in RunMessageLoop, which sends window messages to MainWindowProc and mouse data to
 * ReadMouseBuffer; both pass input on through the callbacks in ShellInput. The game thread stores
 * its exit code, then the quit flag, then posts a wake-up, and the loop ends once it sees the
 * flag. The game thread uses the window up to its last step, so WinMain joins it before tearing
 * anything down.
 */
#include "engine/shell/shell.h"

#include "engine/services.h"
#include "engine/system/engine_context.h"
#include "platform/message_box.h"

#include <cstdlib>

using platform::Message;
using platform::MouseObject;
using platform::MouseReadResult;
using platform::MouseRecord;
using platform::WaitResult;
using platform::WindowMessage;

namespace {

// A call to onMouseEvent carries exactly one of these bits; the button events carry zero movement.
enum MouseEventBits : uint32_t {
    kMove = 1,
    kLeftDown = 2,
    kLeftUp = 4,
    kRightDown = 8,
    kRightUp = 16,
    kMiddleDown = 32,
    kMiddleUp = 64,
};

constexpr int kF11ScanCode = 0x57;
// Parameters in the Windows key message layout: repeat count 1 in the low word, scan code 0x44 in
// bits 16 to 23. The release also sets bits 30 and 31, for a key that was down and is going up.
constexpr intptr_t kF10DownParam = 0x00440001;
constexpr intptr_t kF10UpParam = static_cast<intptr_t>(uintptr_t{0xC0440001});

void Acquire(ShellState& sh)
{
    if (sh.mouse) sh.mouse->Acquire();
}

void Unacquire(ShellState& sh)
{
    if (sh.mouse) sh.mouse->Unacquire();
}

void RefreshClientRect(ShellState& sh)
{
    if (sh.window) sh.clientRect = sh.window->ClientRect();
}

void PostToWindow(ShellState& sh, WindowMessage message)
{
    if (sh.window) sh.window->PostMessage(Message{message, 0, 0});
}

intptr_t DefaultProcessing(ShellState& sh, WindowMessage message, uintptr_t wParam, intptr_t lParam)
{
    return sh.window ? sh.window->DefaultProc(Message{message, wParam, lParam}) : 0;
}

intptr_t KeyMessage(ShellState& sh, WindowMessage message, uintptr_t wParam, intptr_t lParam)
{
    // Until keyboardReady is 1, keys are dropped without default processing either.
    if (!sh.input.keyboardReady || sh.input.keyboardReady->load() != 1) return 0;
    const int scanCode = platform::ScanCodeOf(lParam);
    if (scanCode == kF11ScanCode) {
        // The press already sends both halves of F10, so the release has nothing left to do.
        if (message == WindowMessage::KeyUp) return 0;
        // F11 stands for the menu key F10 and never reaches the game.
        DefaultProcessing(sh, WindowMessage::SysKeyDown, platform::kVirtualKeyF10, kF10DownParam);
        return DefaultProcessing(sh, WindowMessage::SysKeyUp, platform::kVirtualKeyF10, kF10UpParam);
    }
    const int pressed = (message == WindowMessage::KeyDown || message == WindowMessage::SysKeyDown) ? 1 : 0;
    // A nonzero result consumes the key; on zero, or without a callback, default processing gets
    // it as well.
    if (sh.input.onKeyEvent && sh.input.onKeyEvent(pressed, scanCode) != 0) return 0;
    return DefaultProcessing(sh, message, wParam, lParam);
}

void MouseEvent(ShellState& sh, uint32_t bits, int dx, int dy)
{
    if (sh.input.onMouseEvent) sh.input.onMouseEvent(bits, dx, dy);
}

[[noreturn]] void StartupFailure(ShellState& sh, const char* text)
{
    platform::ShowMessageBox(kMainWindowTitle, text);
    // std::exit does not unwind WinMain, so the display and the window are released here. The
    // display was obtained from the window, so the pointers to it are cleared first.
    platform::SetDisplay(nullptr);
    sh.display = nullptr;
    sh.window.reset();
    std::exit(1);
}

void RunMessageLoop(ShellState& sh)
{
    for (;;) {
        // Without a mouse device there is no event to wait on, and only messages and wake-ups end
        // the wait.
        switch (sh.window->Wait(sh.mouse ? &sh.mouseEvent : nullptr)) {
        case WaitResult::MouseData:
        case WaitResult::Wake:
            ReadMouseBuffer();
            break;
        case WaitResult::Message: {
            Message m;
            while (sh.window->PeekMessage(m)) {
                // Quit ends only this drain; the outer loop leaves on the quit flag alone.
                if (m.message == WindowMessage::Quit) break;
                MainWindowProc(m.message, m.wParam, m.lParam);
            }
            break;
        }
        }
        // The flag is looked at only after a wait returns, which is why the game thread must
        // follow it with a wake-up.
        if (sh.quit.load(std::memory_order_acquire) == 1) return;
    }
}

} // namespace

ShellState& Shell() { return CurrentEngine().shell; }

int GameThreadMain(void*)
{
    ShellState& sh = Shell();
    // Without installed services nothing runs and the exit code stays 0.
    if (EngineServices* services = GetEngineServices())
        sh.exitCode.store(services->GameMain(sh.arguments.count, sh.arguments.entries));
    // The release store comes after the exit code, so a thread that reads quit as 1 with acquire
    // order also sees the code.
    sh.quit.store(1, std::memory_order_release);
    if (sh.window) sh.window->PostWake();
    return 0;
}

int WinMain(const char* commandLine)
{
    ShellState& sh = Shell();

    sh.window = sh.windowFactory ? sh.windowFactory() : platform::CreateMainWindow();
    if (!sh.window || !sh.window->Create(kMainWindowTitle, 640, 480))
        StartupFailure(sh, "Could not create the main window.");

    platform::Display& display = sh.window->GetDisplay();
    if (!display.SetMode(640, 480)) StartupFailure(sh, "Could not set the display mode 640 x 480 x 8.");
    sh.display = &display;
    platform::SetDisplay(&display);
    sh.displayCapabilities = display.HasMode(320, 200) ? 1u : 0u;

    sh.mouse = sh.window->CreateMouseDevice();
    if (sh.mouse) {
        sh.mouse->SetNotification(&sh.mouseEvent);
        sh.mouse->Acquire();
    }

    sh.active = 1;
    RefreshClientRect(sh);
    sh.window->SetCursorPosition(sh.clientRect.left + 160, sh.clientRect.top + 120);

    // The game thread reads the vector without a lock, so it must be complete before the thread
    // starts.
    BuildArgumentVector(commandLine, sh.arguments);

    // These are reset before the game thread starts: a later reset could wipe out what that thread
    // has set, and an old quit of 1 would end the message loop after its first wait.
    if (sh.input.keyboardReady) sh.input.keyboardReady->store(0);
    sh.quit.store(0);
    sh.exitCode.store(0);
    sh.gameThread = std::thread(GameThreadMain, nullptr);

    RunMessageLoop(sh);

    // The game thread is done with the display before it goes.
    sh.gameThread.join();
    // The mouse and the display are raw pointers obtained from the window, so both are let go
    // before the window is destroyed.
    if (sh.mouse) {
        sh.mouse->Unacquire();
        sh.mouse->SetNotification(nullptr);
        sh.mouse = nullptr;
    }
    platform::SetDisplay(nullptr);
    sh.display = nullptr;
    sh.window.reset();
    return sh.exitCode.load();
}

// Updates the shell's state for a message and then lets default processing have it too; only the
// key messages take their result from KeyMessage.
intptr_t MainWindowProc(WindowMessage message, uintptr_t wParam, intptr_t lParam)
{
    ShellState& sh = Shell();
    switch (message) {
    case WindowMessage::Destroy:
        PostToWindow(sh, WindowMessage::Quit);
        break;
    case WindowMessage::Move:
    case WindowMessage::Size:
    case WindowMessage::DisplayChange:
        // An inactive or minimised window keeps the last rectangle it had.
        if (sh.active && sh.window && !sh.window->IsMinimised()) RefreshClientRect(sh);
        break;
    case WindowMessage::ActivateApp:
        if (wParam == 1 || wParam == 2) {
            sh.active = 1;
            Acquire(sh);
        } else {
            sh.active = 0;
            Unacquire(sh);
        }
        break;
    case WindowMessage::EnterMenuLoop:
    case WindowMessage::EnterSizeMove:
        sh.active = 0;
        Unacquire(sh);
        break;
    case WindowMessage::ExitMenuLoop:
    case WindowMessage::ExitSizeMove:
        // The mouse is not acquired here but when the posted User message is handled on a later
        // turn of the loop, by which time active is 1.
        PostToWindow(sh, WindowMessage::User);
        sh.active = 1;
        break;
    // User brings the mouse in line with active as it is now, so a post that arrives after the
    // program was deactivated releases the mouse instead.
    case WindowMessage::User:
        if (sh.active) Acquire(sh);
        else Unacquire(sh);
        break;
    case WindowMessage::KeyDown:
    case WindowMessage::KeyUp:
    case WindowMessage::SysKeyDown:
    case WindowMessage::SysKeyUp:
        return KeyMessage(sh, message, wParam, lParam);
    case WindowMessage::Quit:
        break;
    }
    return DefaultProcessing(sh, message, wParam, lParam);
}

void ReadMouseBuffer()
{
    ShellState& sh = Shell();
    if (!sh.mouse) return;
    int dx = 0, dy = 0;
    for (;;) {
        MouseRecord r;
        MouseReadResult result = sh.mouse->GetRecord(r);
        if (result == MouseReadResult::InputLost) {
            // Reacquiring is left to the User message; movement summed before the loss is still
            // delivered below.
            PostToWindow(sh, WindowMessage::User);
            break;
        }
        if (result != MouseReadResult::Record) break;
        // Bit 7 tells a press from a release: on Button1, 0x80 sends kRightDown and 0 sends
        // kRightUp.
        const bool down = (r.data & 0x80) != 0;
        switch (r.object) {
        case MouseObject::AxisX:
            dx += r.data;
            break;
        case MouseObject::AxisY:
            dy += r.data;
            break;
        case MouseObject::AxisZ:
            break;
        case MouseObject::Button0:
            MouseEvent(sh, down ? kLeftDown : kLeftUp, 0, 0);
            break;
        case MouseObject::Button1:
            MouseEvent(sh, down ? kRightDown : kRightUp, 0, 0);
            break;
        case MouseObject::Button2:
            MouseEvent(sh, down ? kMiddleDown : kMiddleUp, 0, 0);
            break;
        }
    }
    // X records of 3, -1 and 2 become one move of 4; a drain whose sums are both 0 sends none.
    // Button events have gone out by now, even those recorded after the movement.
    if (dx != 0 || dy != 0) MouseEvent(sh, kMove, dx, dy);
}
