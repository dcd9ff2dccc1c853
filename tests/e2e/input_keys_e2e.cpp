// Keys typed into a real SDL window on the X display (xdotool, XTEST) reach
// the input layer as set-1 scan codes: strokes, chords and Shift.
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "platform/periodic_timer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// The desktop bus library that SDL's start-up loads keeps a buffer for the
// whole process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

constexpr const char* kTitle = "vorn input keys";
constexpr int32_t R = kKeyReleaseBit;

// The set-1 scan codes (extended keys folded) of the keys this test types.
// Stands in for the SDL backend's key translation until the window backend
// delivers the keys itself.
const std::map<SDL_Scancode, int> kScanCodes = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02},      {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_A, 0x1E},      {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_F1, 0x3B},     {SDL_SCANCODE_UP, 0x48},     {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_LCTRL, 0x1D},  {SDL_SCANCODE_C, 0x2E},
};

pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

class InputKeysE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        InitTimers(9);
        ResetInputState();
        InitInput();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow(kTitle, 0, 0, 320, 200, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
    }

    // Pumps the window's events into the input layer, as the main thread
    // does, and reads the queues, as the game thread does, until xdotool has
    // finished and wanted key messages have come.
    int Pump(pid_t typist, int wanted)
    {
        int messages = 0;
        bool typing = true;
        const Uint32 deadline = SDL_GetTicks() + 20000;
        while ((typing || messages < wanted) && SDL_GetTicks() < deadline) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) continue;
                auto it = kScanCodes.find(e.key.keysym.scancode);
                if (it == kScanCodes.end()) {
                    ADD_FAILURE() << "unexpected key " << SDL_GetScancodeName(e.key.keysym.scancode);
                    continue;
                }
                if (KeyboardReady.load() != 1) continue;
                OnKeyEvent(e.type == SDL_KEYDOWN ? 1 : 0, it->second);
                ++messages;
            }
            if (HasKeyStroke())
                strokes_.push_back(WaitKeyStroke());
            else
                FetchKeyStrokes();
            if (HasCommandEvent())
                events_.push_back(WaitCommandEvent(nullptr));
            else
                FetchCommandEvents();
            if (typing) {
                int status = 0;
                if (waitpid(typist, &status, WNOHANG) == typist) {
                    typing = false;
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed";
                }
            }
            SDL_Delay(2);
        }
        return messages;
    }

    SDL_Window* window_ = nullptr;
    std::vector<int32_t> strokes_;
    std::vector<int32_t> events_;
};

TEST_F(InputKeysE2E, TypedKeysArriveAsScanCodes)
{
    AddSingleKeyChord(500, 0x2E, 1, 0);                     // C alone
    const uint8_t keys[2] = {0x1D, 0x2E}, wanted[2] = {1, 1}; // Ctrl+C
    AddKeyChord(501, keys, wanted, 2, 1);

    const pid_t typist = Spawn({"xdotool", "search", "--sync", "--name", kTitle, "windowfocus", "--sync", "%1",
                                "key", "--delay", "30", "Escape", "1", "q", "a", "z", "space", "Return", "BackSpace",
                                "Tab", "F1", "Up", "Left", "keydown", "shift", "key", "a", "keyup", "shift", "keydown", "ctrl",
                                "key", "c", "keyup", "ctrl"});
    ASSERT_GT(typist, 0) << "xdotool not found";

    const std::vector<int32_t> typed = {0x01, 0x02, 0x10, 0x1E, 0x2C, 0x39, 0x1C, 0x0E, 0x0F, 0x3B, 0x48, 0x4B};
    std::vector<int32_t> expected;
    for (int32_t k : typed) {
        expected.push_back(k);
        expected.push_back(k | R);
    }
    for (int32_t k : {0x2A, 0x1E, 0x1E | R, 0x2A | R, 0x1D, 0x2E, 0x2E | R, 0x1D | R}) expected.push_back(k);

    EXPECT_EQ(Pump(typist, static_cast<int>(expected.size())), static_cast<int>(expected.size()));

    for (int i = 0; i < 4; ++i) { // what is still queued
        while (HasKeyStroke()) strokes_.push_back(WaitKeyStroke());
        while (HasCommandEvent()) events_.push_back(WaitCommandEvent(nullptr));
        FetchKeyStrokes();
        FetchCommandEvents();
    }
    EXPECT_EQ(strokes_, expected);
    // C alone fires first (the older chord), then Ctrl+C; only Ctrl+C reports
    // its release.
    EXPECT_EQ(events_, (std::vector<int32_t>{500, 501, 501 | R}));
    EXPECT_EQ(GetModifierState(0), 0);
    EXPECT_EQ(GetModifierState(2), 0);
}

} // namespace
