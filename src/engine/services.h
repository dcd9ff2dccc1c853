// What the engine needs of the game flow above it. The game flow installs
// its implementation at start-up; tests install fakes.
#pragma once

#include <cstdint>

// The game flow's records; the engine only passes them on.
struct MissionParams;
struct MissionResult;

class EngineServices {
public:
    virtual ~EngineServices() = default;

    // The game's main routine, run on the game thread with the shell's
    // argument vector (entry 0 the program name). Its result is the program's
    // exit code.
    virtual int GameMain(int argc, char** argv) = 0;
    // 1 while a mission run is under way, else 0.
    virtual int32_t MissionRunning() = 0;
    // The records of the mission run under way.
    virtual MissionParams* GetMissionSetup() = 0;
    virtual MissionResult* GetMissionResult() = 0;
    // Writes out and closes the film being recorded; nothing when none is.
    virtual void CloseFilm(const MissionParams* params, const MissionResult* result) = 0;
};

// Installs the services (nullptr: none) in the current engine context and
// returns the previous ones.
EngineServices* InstallEngineServices(EngineServices* services);
EngineServices* GetEngineServices();
