#include "flow/mission_run.h"

#include "game/campaign.h"
#include "game/mission_flow.h"

MissionParams* GetMissionSetup() { return GetMissionFlow().params; }
MissionResult* GetMissionResult() { return GetMissionFlow().result; }
int32_t MissionRunning() { return GetMissionFlow().running; }

void FillMissionResult(const MissionParams& params, MissionResult& result, bool menuEndedIt)
{
    const MissionWorld& m = CurrentMission();
    result.steps = static_cast<int32_t>(m.frameCounter);
    result.seed = m.gameSeed;
    // An objectives mask of 0 counts as every objective done.
    if ((m.missionState & m.objectivesMask) == m.objectivesMask) {
        result.code = kMissionWon;
        result.score += GetMissionScore(params.missionId);
    } else if (m.playersInGame <= 0 || (m.missionState & m.failingMask) != 0) {
        result.code = kMissionFailed;
    } else {
        result.code = kMissionRunning;
    }
    if (params.missionId == kDefaultMission) result.code = kDefaultMissionRun;
    if (menuEndedIt) result.code = kMissionRestart;
    result.state = m.missionState;
    result.failingMask = m.failingMask;
}
