// Keys typed into the real SDL window on the X display (xdotool, through
// XTEST) travel the whole road: the SDL backend, the shell's window procedure
// on the main thread, the input layer, and the game thread's queues, where
// they arrive as set-1 scan codes. A mouse click arrives as the left-button
// key.
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "platform/periodic_timer.h"
#include "support/fake_engine_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int32_t R = kKeyReleaseBit;

pid_t Spawn(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// The end of a long list, where a difference beyond the printed part hides.
std::string Tail(const std::vector<int32_t>& v)
{
    std::string s = "ends with";
    for (size_t i = v.size() > 12 ? v.size() - 12 : 0; i < v.size(); ++i) s += " " + std::to_string(v[i]);
    return s;
}

struct Received {
    std::vector<int32_t> strokes;
    std::vector<int32_t> events;
    bool typistDone = false;
    int typistStatus = -1;
};

// The game thread's side: reads the queues the way the game's loops do,
// waiting through the idle hook, until xdotool has finished and enough has
// come (or a time-out).
void Receive(pid_t typist, size_t strokes, size_t events, Received& out)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!out.typistDone) {
            int status = 0;
            if (waitpid(typist, &status, WNOHANG) == typist) {
                out.typistDone = true;
                out.typistStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        bool took = false;
        if (HasKeyStroke()) {
            out.strokes.push_back(WaitKeyStroke());
            took = true;
        } else {
            FetchKeyStrokes();
        }
        if (HasCommandEvent()) {
            out.events.push_back(WaitCommandEvent(nullptr));
            took = true;
        } else {
            FetchCommandEvents();
        }
        if (out.typistDone && out.strokes.size() >= strokes && out.events.size() >= events) return;
        if (!took) IdleWait();
    }
}

TEST(InputKeysE2E, TypedKeysReachTheGameThreadAsScanCodes)
{
    platform::SetHeadless(false);
    ScopedEngineContext context;
    FakeEngineServices services;

    const std::vector<int32_t> typed = {0x01, 0x02, 0x10, 0x1E, 0x2C, 0x39, 0x1C, 0x0E,
                                        0x0F, 0x3B, 0x48, 0x4B, 0x4D, 0x50, 0x53, 0x58};
    std::vector<int32_t> expected;
    for (int32_t k : typed) {
        expected.push_back(k);
        expected.push_back(k | R);
    }
    // Shift held over "a", Ctrl held over "c"; the cursor block shares the
    // keypad's codes.
    for (int32_t k : {0x2A, 0x1E, 0x1E | R, 0x2A | R, 0x1D, 0x2E, 0x2E | R, 0x1D | R, 0x47, 0x47 | R, 0x49, 0x49 | R})
        expected.push_back(k);
    const std::vector<int32_t> expectedEvents = {500, 501, 501 | R, 8};

    Received got;
    int32_t shiftedA = 0;
    services.gameMain = [&](int, char**) {
        InitSystem(0, 9, 0xFF);
        AddSingleKeyChord(500, 0x2E, 1, 0);                       // C alone
        const uint8_t keys[2] = {0x1D, 0x2E}, wanted[2] = {1, 1}; // Ctrl+C
        AddKeyChord(501, keys, wanted, 2, 1);
        AddSingleKeyChord(8, kMouseKeyLeftButton, 1, 0);
        SetMouseKeyMode(0);

        const pid_t typist = Spawn({"xdotool", "search", "--sync", "--name", kMainWindowTitle, "windowfocus", "--sync",
                                    "%1", "key", "--delay", "30", "Escape", "1", "q", "a", "z", "space", "Return",
                                    "BackSpace", "Tab", "F1", "Up", "Left", "Right", "Down", "Delete", "F12",
                                    "keydown", "shift", "key", "a", "keyup", "shift", "keydown", "ctrl", "key", "c",
                                    "keyup", "ctrl", "key", "Home", "Page_Up", "click", "1"});
        EXPECT_GT(typist, 0) << "xdotool could not be started";
        if (typist > 0) Receive(typist, expected.size(), expectedEvents.size(), got);
        OnKeyStroke(0x2A, 1);
        shiftedA = TranslateKeyStroke(0x1E | R);
        OnKeyStroke(0x2A, 0);
        ShutdownSystem();
        return 0;
    };
    EXPECT_EQ(WinMain("-e2e"), 0);
    EXPECT_EQ(services.gameMainCalls.load(), 1);

    EXPECT_TRUE(got.typistDone);
    EXPECT_EQ(got.typistStatus, 0) << "xdotool failed";
    EXPECT_EQ(got.strokes, expected) << Tail(got.strokes) << " / " << Tail(expected);
    // C alone fires first (the older chord), then Ctrl+C; only Ctrl+C reports
    // its release; the click is the left-button key.
    EXPECT_EQ(got.events, expectedEvents);
    EXPECT_EQ(shiftedA, 0x8041);
}

} // namespace
