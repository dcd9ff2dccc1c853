/*
 * Holds the one MissionServices pointer; installing a new one never deletes the old.
 */
#include "game/mission_services.h"

namespace {
MissionServices* g_services = nullptr;
}

MissionServices* InstallMissionServices(MissionServices* services)
{
    MissionServices* old = g_services;
    g_services = services;
    return old;
}

MissionServices* GetMissionServices() { return g_services; }
