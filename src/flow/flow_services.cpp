// The game flow's services for the engine (GameMain is the main flow's)
// and the game's services for the world.
#include "flow/flow_services.h"

#include "engine/services.h"
#include "flow/main_flow.h"
#include "flow/mission_run.h"
#include "game/film_file.h"
#include "game/game_world_services.h"
#include "game/screen_geometry.h"

namespace {

class FlowServices : public EngineServices {
public:
    int GameMain(int argc, char** argv) override { return ::GameMain(argc, argv); }
    int32_t MissionRunning() override { return ::MissionRunning(); }
    MissionParams* GetMissionSetup() override { return ::GetMissionSetup(); }
    MissionResult* GetMissionResult() override { return ::GetMissionResult(); }
    void CloseFilm(const MissionParams* params, const MissionResult* result) override { ::CloseFilm(params, result); }
};

} // namespace

void InstallFlowServices()
{
    static FlowServices services;
    InstallEngineServices(&services);
    InstallGameWorldServices();
    InstallGameViewServices();
}
