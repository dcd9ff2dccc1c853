// A stand-in for the game flow's side of the engine's services: GameMain runs
// what the test gives it, the mission flag is set by the test, and every
// film close is counted.
#pragma once

#include "engine/services.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class FakeEngineServices : public EngineServices {
public:
    // Installs itself in the current engine context; the destructor puts the
    // previous services back.
    FakeEngineServices();
    ~FakeEngineServices() override;

    int GameMain(int argc, char** argv) override;
    int32_t MissionRunning() override { return missionRunning.load(); }
    MissionParams* GetMissionSetup() override { return missionSetup; }
    MissionResult* GetMissionResult() override { return missionResult; }
    void CloseFilm(const MissionParams* params, const MissionResult* result) override;

    // What GameMain does (on the game thread); nothing by default.
    std::function<int(int argc, char** argv)> gameMain;
    std::atomic<int32_t> missionRunning{0};
    MissionParams* missionSetup = nullptr;
    MissionResult* missionResult = nullptr;
    // Called by CloseFilm after it counted the close.
    std::function<void()> onCloseFilm;

    // What GameMain was given.
    std::vector<std::string> arguments;
    std::atomic<int> gameMainCalls{0};
    std::atomic<int> closeFilmCalls{0};
    const MissionParams* closedParams = nullptr;
    const MissionResult* closedResult = nullptr;

private:
    EngineServices* previous_;
};
