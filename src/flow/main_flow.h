// `GameMain`: the game's main routine, run on the game thread; and the exit
// screen. The screens it runs and the mission run are reached through one
// table (`MainFlowScreens`), which tests replace with recording fakes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

struct GameSetup;
struct KeptMapData;
struct MissionParams;
struct MissionResult;

struct MainFlowScreens {
    std::function<void(int32_t slides)> playIntro;
    std::function<void()> playShortCredits;
    std::function<int()> runLoginScreen;
    std::function<int()> afterCommandLineLogin;
    std::function<int32_t(MissionParams&, MissionResult&, GameSetup&, KeptMapData&, int32_t)> runHub;
    std::function<void(MissionParams&, MissionResult&, KeptMapData&)> missionRun;
    std::function<void()> showExitPicture;
};
// The table in use: the game's own screens until replaced.
MainFlowScreens& CurrentMainFlowScreens();
MainFlowScreens DefaultMainFlowScreens();

// Runs the whole game with the command-line words (entry 0 the program name);
// returns the program's exit code: 1 when the start-up ends the game (no
// configuration, "-?", no game CD), else 0.
int GameMain(int argc, const char* const* argv);

// The exit screen: one of eight pictures faded in, a key, faded out.
void ShowExitPicture();
// Empties the input queues, waits for a key press or a command event other
// than a mouse movement (7), empties them again.
void WaitForKey();
// The exit screen's timer slot: adds the elapsed units to `ExitTickCounter`.
void ExitTick(int32_t count);
std::atomic<int32_t>& ExitTickCounter();
