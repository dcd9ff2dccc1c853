// Until the main flow lands, GameMain starts the engine's services and stops
// them again.
#include "flow/flow_services.h"

#include "engine/services.h"
#include "engine/system/system.h"

namespace {

constexpr int kTimerPeriodMs = 9;

class FlowServices : public EngineServices {
public:
    int GameMain(int, char**) override
    {
        InitSystem(0, kTimerPeriodMs, 0xFF);
        ShutdownSystem();
        return 0;
    }
    int32_t MissionRunning() override { return 0; }
    MissionParams* GetMissionSetup() override { return nullptr; }
    MissionResult* GetMissionResult() override { return nullptr; }
    void CloseFilm(const MissionParams*, const MissionResult*) override {}
};

} // namespace

void InstallFlowServices()
{
    static FlowServices services;
    InstallEngineServices(&services);
}
