/*
 * Tests the window shell on the headless platform, at two levels. The first fixture puts the shell
 * state together by hand and calls the window procedure and the mouse reader directly on the
 * test's thread, so messages they post stay queued for inspection. The second runs WinMain as a
 * whole, with the game's main function on its own thread and events posted from there. In both,
 * key and mouse callbacks write to a log that a global pointer selects, and the fixture must set
 * that pointer before events arrive.
 */
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "platform/headless/headless_window.h"
#include "platform/periodic_timer.h"
#include "support/fake_engine_services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using platform::HeadlessWindow;
using platform::KeyMessageParam;
using platform::Message;
using platform::MouseObject;
using platform::MouseRecord;
using platform::WindowMessage;

namespace {

// What reached the input layer, in order.
struct InputLog {
    // The threaded tests append from the main thread while the game thread checks the sizes.
    std::mutex mutex;
    std::vector<std::vector<int>> keys;  // {pressed, scan code}
    std::vector<std::vector<int>> mouse; // {bits, dx, dy}
    // What the key callback returns: 1 means the key was consumed, 0 sends it on to default
    // processing.
    int keyResult = 1;
};
// The callbacks have no parameter for a context, so they find the current fixture's log here.
InputLog* g_log = nullptr;

int LogKey(int pressed, int scanCode)
{
    std::lock_guard<std::mutex> lock(g_log->mutex);
    g_log->keys.push_back({pressed, scanCode});
    return g_log->keyResult;
}

void LogMouse(uint32_t bits, int dx, int dy)
{
    std::lock_guard<std::mutex> lock(g_log->mutex);
    g_log->mouse.push_back({static_cast<int>(bits), dx, dy});
}

// A release sets both of the last two flags, as a Windows key-up message does: the key was down
// before, and it is now going up.
intptr_t Key(int scanCode, bool released = false) { return KeyMessageParam(scanCode, false, false, released, released); }

// The shell's state set up as WinMain leaves it, on a headless window.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        g_log = &log_;
        ShellState& sh = Shell();
        auto w = std::make_unique<HeadlessWindow>();
        // A plain pointer for the test's own use; the shell owns the window from the next line on.
        window_ = w.get();
        sh.window = std::move(w);
        sh.mouse = window_->CreateMouseDevice();
        sh.mouse->SetNotification(&sh.mouseEvent);
        sh.mouse->Acquire();
        sh.active = 1;
        sh.input.onKeyEvent = LogKey;
        sh.input.onMouseEvent = LogMouse;
        sh.input.keyboardReady = &ready_;
        // Keys are swallowed until this is 1, so the fixture starts with the input layer ready.
        ready_ = 1;
    }

    // Takes the messages off the queue, so a second call returns just what was posted in between.
    std::vector<Message> Posted()
    {
        std::vector<Message> out;
        Message m;
        while (window_->PeekMessage(m)) out.push_back(m);
        return out;
    }

    ScopedEngineContext context_;
    InputLog log_;
    std::atomic<int32_t> ready_{0};
    HeadlessWindow* window_ = nullptr;
};

TEST_F(ShellTest, KeysReachTheInputLayerAsScanCodes)
{
    log_.keyResult = 1;
    EXPECT_EQ(MainWindowProc(WindowMessage::KeyDown, 0, Key(0x1E)), 0);
    EXPECT_EQ(MainWindowProc(WindowMessage::SysKeyDown, 0, Key(0x38)), 0);
    EXPECT_EQ(MainWindowProc(WindowMessage::SysKeyUp, 0, Key(0x38, true)), 0);
    // The flag in the second argument does not reach the input layer: the scan code still arrives
    // as 0x48.
    EXPECT_EQ(MainWindowProc(WindowMessage::KeyUp, 0, KeyMessageParam(0x48, true, false, true, true)), 0);
    EXPECT_EQ(log_.keys, (std::vector<std::vector<int>>{{1, 0x1E}, {1, 0x38}, {0, 0x38}, {0, 0x48}}));
    // Consumed keys never reach default processing.
    EXPECT_TRUE(window_->DefaultProcCalls().empty());

    // Keys the input layer leaves alone go on to default processing.
    log_.keyResult = 0;
    window_->SetDefaultResults({7});
    // The shell hands back the result of default processing, 7 here, instead of the 0 it returns
    // for a consumed key.
    EXPECT_EQ(MainWindowProc(WindowMessage::SysKeyDown, 0, Key(0x3E)), 7);
    ASSERT_EQ(window_->DefaultProcCalls().size(), 1u);
    EXPECT_EQ(window_->DefaultProcCalls()[0].message, WindowMessage::SysKeyDown);
}

TEST_F(ShellTest, KeysBeforeTheInputLayerIsReadyAreSwallowed)
{
    // Neither 0 nor 2 counts as ready: a key then returns 0 and reaches neither the log nor
    // default processing, not even F11's scan code 0x57.
    for (int32_t notReady : {0, 2}) {
        ready_ = notReady;
        EXPECT_EQ(MainWindowProc(WindowMessage::KeyDown, 0, Key(0x1E)), 0);
        EXPECT_EQ(MainWindowProc(WindowMessage::SysKeyDown, 0, Key(0x57)), 0);
    }
    EXPECT_TRUE(log_.keys.empty());
    EXPECT_TRUE(window_->DefaultProcCalls().empty());
}

TEST_F(ShellTest, F11BecomesAnF10PressForDefaultProcessing)
{
    // One result for each expected default call. A translated key makes two calls, a press and a
    // release, and returns the second result: 9 and then 11. The plain KeyUp in between makes none
    // and returns 0.
    window_->SetDefaultResults({5, 9, 5, 11});
    EXPECT_EQ(MainWindowProc(WindowMessage::KeyDown, 0, Key(0x57)), 9);
    EXPECT_EQ(MainWindowProc(WindowMessage::KeyUp, 0, Key(0x57, true)), 0);
    EXPECT_EQ(MainWindowProc(WindowMessage::SysKeyUp, 0, Key(0x57, true)), 11);
    EXPECT_TRUE(log_.keys.empty());

    std::vector<Message> calls = window_->DefaultProcCalls();
    ASSERT_EQ(calls.size(), 4u);
    for (int i : {0, 2}) {
        EXPECT_EQ(calls[i].message, WindowMessage::SysKeyDown);
        EXPECT_EQ(calls[i].wParam, platform::kVirtualKeyF10);
        // Bits 16 to 23 hold F10's scan code 0x44 and the low word a repeat count of 1. The
        // release below adds the two top bits, which gives 0xC0440001.
        EXPECT_EQ(calls[i].lParam, 0x00440001);
        EXPECT_EQ(calls[i + 1].message, WindowMessage::SysKeyUp);
        EXPECT_EQ(calls[i + 1].wParam, platform::kVirtualKeyF10);
        EXPECT_EQ(static_cast<uint32_t>(calls[i + 1].lParam), 0xC0440001u);
    }
}

TEST_F(ShellTest, ActivationAcquiresAndReleasesTheMouse)
{
    ShellState& sh = Shell();
    struct Step {
        WindowMessage message;
        uintptr_t wParam;
        int32_t active;
        bool acquired;
    };
    // The steps build on each other. Entering a menu or sizing loop clears active and releases the
    // mouse; leaving it sets active but leaves the mouse released until the user message comes.
    // That message acquires the mouse while active is 1 and does nothing at 0. An activation
    // parameter of 2 is stored as 1.
    const Step steps[] = {
        {WindowMessage::ActivateApp, 0, 0, false},   {WindowMessage::ActivateApp, 2, 1, true},
        {WindowMessage::EnterMenuLoop, 0, 0, false}, {WindowMessage::ExitMenuLoop, 0, 1, false},
        {WindowMessage::User, 0, 1, true},           {WindowMessage::EnterSizeMove, 0, 0, false},
        {WindowMessage::User, 0, 0, false},          {WindowMessage::ExitSizeMove, 0, 1, false},
        {WindowMessage::ActivateApp, 1, 1, true},
    };
    for (const Step& s : steps) {
        MainWindowProc(s.message, s.wParam, 0);
        EXPECT_EQ(sh.active, s.active) << static_cast<int>(s.message);
        EXPECT_EQ(sh.mouse->IsAcquired(), s.acquired) << static_cast<int>(s.message);
    }
    // Each end of a loop posted the user message that re-acquires.
    std::vector<Message> posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, WindowMessage::User);
    EXPECT_EQ(window_->DefaultProcCalls().size(), std::size(steps));
}

TEST_F(ShellTest, WithoutAMouseDeviceActivationStillFollows)
{
    // With no device, the user message and the buffer read have to return without touching it.
    Shell().mouse = nullptr;
    MainWindowProc(WindowMessage::ActivateApp, 0, 0);
    EXPECT_EQ(Shell().active, 0);
    MainWindowProc(WindowMessage::User, 0, 0);
    ReadMouseBuffer();
    EXPECT_TRUE(log_.mouse.empty());
}

TEST_F(ShellTest, ClientRectangleIsRefreshedOnlyWhileActiveAndShown)
{
    ShellState& sh = Shell();
    window_->SetClientRect({10, 20, 650, 500});
    MainWindowProc(WindowMessage::Move, 0, 0);
    EXPECT_EQ(sh.clientRect.left, 10);
    EXPECT_EQ(sh.clientRect.bottom, 500);

    window_->SetClientRect({30, 40, 670, 520});
    window_->SetMinimised(true);
    MainWindowProc(WindowMessage::Size, 0, 0);
    // Still the old rectangle: a minimised window, like an inactive program below, must not
    // replace the last good one.
    EXPECT_EQ(sh.clientRect.left, 10);
    window_->SetMinimised(false);
    sh.active = 0;
    MainWindowProc(WindowMessage::DisplayChange, 0, 0);
    EXPECT_EQ(sh.clientRect.left, 10);
    sh.active = 1;
    MainWindowProc(WindowMessage::DisplayChange, 0, 0);
    EXPECT_EQ(sh.clientRect.top, 40);
}

TEST_F(ShellTest, DestroyPostsAQuitMessage)
{
    MainWindowProc(WindowMessage::Destroy, 0, 0);
    std::vector<Message> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WindowMessage::Quit);
    // Posting the quit message does not replace default processing; the destroy message goes there
    // as well.
    EXPECT_EQ(window_->DefaultProcCalls().size(), 1u);
}

TEST_F(ShellTest, MouseDrainGivesButtonsFirstThenTheMergedMovement)
{
    // Each button has its own pair of bits: 2 and 4 for button 0, 8 and 16 for button 1, 32 and 64
    // for button 2, press before release. Buttons are reported in order of arrival with no
    // movement. The X steps 3 and 4 are summed, so a single event with bit 1 and (7, -2) comes
    // last.
    const MouseRecord records[] = {
        {MouseObject::AxisX, 3},    {MouseObject::Button0, 0x80}, {MouseObject::AxisY, -2},
        {MouseObject::AxisZ, 120},  {MouseObject::Button1, 0x80}, {MouseObject::AxisX, 4},
        {MouseObject::Button2, 0x80}, {MouseObject::Button2, 0},  {MouseObject::Button1, 0},
        {MouseObject::Button0, 0},
    };
    for (const MouseRecord& r : records) window_->PostMouseRecord(r);
    ReadMouseBuffer();
    EXPECT_EQ(log_.mouse,
              (std::vector<std::vector<int>>{{2, 0, 0}, {8, 0, 0}, {32, 0, 0}, {64, 0, 0}, {16, 0, 0}, {4, 0, 0},
                                             {1, 7, -2}}));

    // Movement that sums to nothing gives no event; the wheel is ignored.
    log_.mouse.clear();
    window_->PostMouseRecord({MouseObject::AxisX, 5});
    window_->PostMouseRecord({MouseObject::AxisX, -5});
    window_->PostMouseRecord({MouseObject::AxisZ, -120});
    ReadMouseBuffer();
    EXPECT_TRUE(log_.mouse.empty());
}

TEST_F(ShellTest, LostMouseAsksForTheUserMessage)
{
    window_->PostMouseRecord({MouseObject::AxisY, 6});
    // Lost with a record still waiting. The read gives no event and posts the user message instead
    // of acquiring the device itself.
    window_->LoseMouse();
    ReadMouseBuffer();
    EXPECT_TRUE(log_.mouse.empty());
    std::vector<Message> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WindowMessage::User);
    // The user message acquires the device again while the program is active.
    MainWindowProc(WindowMessage::User, 0, 0);
    EXPECT_TRUE(Shell().mouse->IsAcquired());
    window_->PostMouseRecord({MouseObject::AxisY, 6});
    ReadMouseBuffer();
    // A movement of 6 and not 12: the record from before the loss is not delivered later.
    EXPECT_EQ(log_.mouse, (std::vector<std::vector<int>>{{1, 0, 6}}));
}

// The whole shell on the headless backend, with GameMain on its own thread.
class ShellThreaded : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        g_log = &log_;
        ShellState& sh = Shell();
        sh.input.onKeyEvent = LogKey;
        sh.input.onMouseEvent = LogMouse;
        sh.input.keyboardReady = &ready_;
        // Set on purpose, so that a test can see WinMain clear it.
        ready_ = 1;
        owned_ = std::make_unique<HeadlessWindow>();
        window_ = owned_.get();
        // Gives the window away, so the factory works for one call. The plain pointer kept above
        // is good just as long as the shell holds the window.
        sh.windowFactory = [this] { return std::unique_ptr<platform::Window>(std::move(owned_)); };
    }

    // Waits on the game thread until the main thread has logged n events.
    void WaitForLog(size_t keys, size_t mouse)
    {
        // Bounded, so an event that does not come fails the test instead of hanging it. The lock
        // is dropped before yielding; otherwise the main thread could not append.
        for (int i = 0; i < 100000; ++i) {
            {
                std::lock_guard<std::mutex> lock(log_.mutex);
                if (log_.keys.size() >= keys && log_.mouse.size() >= mouse) return;
            }
            std::this_thread::yield();
        }
        ADD_FAILURE() << "the main thread did not deliver the events";
    }

    ScopedEngineContext context_;
    InputLog log_;
    std::atomic<int32_t> ready_{0};
    HeadlessWindow* window_ = nullptr;
    std::unique_ptr<HeadlessWindow> owned_;
};

TEST_F(ShellThreaded, RunsGameMainAndEndsOnlyWhenItReturns)
{
    FakeEngineServices services;
    // Starts at -1, so the check for 0 also proves that the game function ran.
    std::atomic<int32_t> readyAtStart{-1};
    platform::Display* displayDuringGame = nullptr;
    services.gameMain = [&](int, char**) {
        readyAtStart = ready_.load();
        displayDuringGame = platform::GetDisplay();
        // Closing the window does not end the program.
        window_->PostMessage({WindowMessage::Destroy, 0, 0});
        // The key and mouse events posted after this must still arrive, which shows that the
        // message loop outlives a quit message.
        window_->PostMessage({WindowMessage::Quit, 0, 0});
        // Has to come before the key is posted, or the shell would swallow it.
        ready_ = 1;
        window_->PostMessage({WindowMessage::KeyDown, 0, Key(0x39)});
        window_->PostMouseRecord({MouseObject::Button0, 0x80});
        window_->PostMouseRecord({MouseObject::AxisX, -3});
        // Returning from here ends the program, so the game waits until the key and both mouse
        // events are logged. Two mouse entries result whether the shell drains both records at
        // once or one by one.
        WaitForLog(1, 2);
        return 0;
    };

    EXPECT_EQ(WinMain("-login  pilot\t-fast"), 0);

    EXPECT_EQ(services.gameMainCalls.load(), 1);
    EXPECT_EQ(services.arguments, (std::vector<std::string>{"VORN_WIN", "-login", "pilot", "-fast"}));
    EXPECT_EQ(readyAtStart.load(), 0); // cleared before the game thread started
    EXPECT_NE(displayDuringGame, nullptr);
    EXPECT_EQ(platform::GetDisplay(), nullptr); // released after the game thread ended
    EXPECT_EQ(Shell().window, nullptr);
    EXPECT_EQ(Shell().quit.load(), 1);
    EXPECT_EQ(Shell().displayCapabilities, 1u);
    EXPECT_EQ(log_.keys, (std::vector<std::vector<int>>{{1, 0x39}}));
    EXPECT_EQ(log_.mouse, (std::vector<std::vector<int>>{{2, 0, 0}, {1, -3, 0}}));
}

TEST_F(ShellThreaded, SetsUpTheMouseAndTheCursorBeforeTheGameStarts)
{
    FakeEngineServices services;
    window_->SetClientRect({100, 50, 740, 530});
    bool acquired = false;
    int cursorX = 0, cursorY = 0;
    // The values are read inside the game function because the shell gives up its window and mouse
    // before WinMain returns.
    services.gameMain = [&](int, char**) {
        acquired = Shell().mouse && Shell().mouse->IsAcquired();
        cursorX = window_->CursorX();
        cursorY = window_->CursorY();
        return 0;
    };
    EXPECT_EQ(WinMain(""), 0);
    EXPECT_TRUE(acquired);
    // 160 to the right of the left edge at 100, and 120 below the top edge at 50: a quarter of
    // this 640 by 480 rectangle each way.
    EXPECT_EQ(cursorX, 260);
    EXPECT_EQ(cursorY, 170);
}

TEST_F(ShellThreaded, WithoutServicesTheShellEndsAtOnce)
{
    // No FakeEngineServices is created in this test, so there is no game function to run; WinMain
    // still sets quit and returns 0.
    EXPECT_EQ(WinMain("x"), 0);
    EXPECT_EQ(Shell().quit.load(), 1);
}

TEST_F(ShellThreaded, NoWindowMeansAMessageAndExitCodeOne)
{
    window_->SetCreateFails(true);
    // Runs WinMain in a child process and matches the text against its error output, because the
    // shell exits the process here instead of returning 1.
    EXPECT_EXIT(WinMain(""), ::testing::ExitedWithCode(1), "Could not create the main window");
}

TEST_F(ShellThreaded, NoDisplayModeMeansAMessageAndExitCodeOne)
{
    window_->Headless().SetModeFails(true);
    EXPECT_EXIT(WinMain(""), ::testing::ExitedWithCode(1), "Could not set the display mode");
}

} // namespace
