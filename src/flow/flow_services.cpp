// The game flow's services for the engine (GameMain is the main flow's)
// and the game's services for the world.
#include "flow/flow_services.h"

#include "engine/services.h"
#include "flow/main_flow.h"
#include "flow/mission_run.h"
#include "game/film_file.h"
#include "game/game_world_services.h"
#include "game/mission_setup.h"
#include "game/screen_geometry.h"
#include "world/ai/player_soul.h"

#include <algorithm>
#include <cstring>

namespace {

class FlowServices : public EngineServices {
public:
    int GameMain(int argc, char** argv) override { return ::GameMain(argc, argv); }
    int32_t MissionRunning() override { return ::MissionRunning(); }
    MissionParams* GetMissionSetup() override { return ::GetMissionSetup(); }
    MissionResult* GetMissionResult() override { return ::GetMissionResult(); }
    void CloseFilm(const MissionParams* params, const MissionResult* result) override { ::CloseFilm(params, result); }
};

// The players' souls of a mission: the world's player soul, which builds
// its craft at the player's start place.
class WorldPlayerSouls : public PlayerSoulServices {
public:
    Soul* MakePlayerSoul(const PlayerSoulRecord& record) override
    {
        SoulControls controls;
        controls.playerIndex = record.player;
        std::memcpy(controls.name, record.name, std::min(sizeof controls.name, sizeof record.name));
        controls.name[sizeof controls.name - 1] = 0;
        controls.controlWord = record.stateWord;
        controls.statusBar = record.statusBar;
        return new PlayerSoul(&controls);
    }
};

} // namespace

PlayerSoulServices& WorldPlayerSoulServices()
{
    static WorldPlayerSouls souls;
    return souls;
}

void InstallFlowServices()
{
    static FlowServices services;
    InstallEngineServices(&services);
    InstallGameWorldServices();
    InstallGameViewServices();
    InstallPlayerSoulServices(&WorldPlayerSoulServices());
}
