/*
 * Holds the program-wide mission control words, menu key queue and picture manager list as
 * function-local statics, each built on first use. A run begins with ResetMissionFlow, which also
 * reaches outside the record to the current mission, the pilot's mouse speed and the picture
 * scale, so the current pilot must be settled before it is called.
 */
#include "game/mission_flow.h"

#include "engine/system/mouse.h"
#include "engine/vss/shared_rtimep.h"
#include "game/pilot_file.h"
#include "world/core/mission_world.h"

MissionFlow& GetMissionFlow()
{
    static MissionFlow flow;
    return flow;
}

KeptMapData* GetKeptMapData() { return GetMissionFlow().kept; }

void ResetMissionFlow()
{
    MissionFlow& f = GetMissionFlow();
    f.gameClock.store(0);
    f.runCounter = 0;
    f.exchangeFrame = 0;
    f.pendingCommand = -1;
    f.endRequest = 0;
    f.gameOver = 0;
    f.paused = 0;
    f.pauseRequest = 0;
    f.pauseToggleSeen = 0;
    f.menuOpen = 0;
    f.menuResult = 0;
    f.helpShown = 0;
    f.clockPageShown = 0;
    f.tipsRequest = 0;
    f.tipsInputSeen = 0;
    f.tipsIdle = 0;
    f.failingCountdown = kFailingIdle;
    f.exchangeResetCountdown = 0;
    f.soundCountdown = 0;
    f.cdCountdown = kCdPollPeriod;
    CurrentMission().missionState = 0;
    CurrentMission().lifeBars = 0;
    SetMouseKeyShift(CurrentPilot().options.mouseShift);
    // 0x10000 is 1.0 in 16.16 fixed point.
    SetRuntimePictureScale(0x10000);
}

Queue& MenuKeyQueue()
{
    static Queue queue(4, 10, nullptr);
    return queue;
}

void EmptyMenuKeyQueue()
{
    Queue& q = MenuKeyQueue();
    // Both indexes at -1 mark the queue as empty; the stored entries are left as they are.
    q.readIndex = -1;
    q.writeIndex = -1;
}

std::vector<SharedRTimeP*>& RuntimePictureManagers()
{
    static std::vector<SharedRTimeP*> managers;
    return managers;
}

void SetRuntimePictureScale(int32_t scale)
{
    // Null entries in the list are allowed and skipped.
    for (SharedRTimeP* manager : RuntimePictureManagers())
        if (manager) manager->SetScale(scale, scale);
}
