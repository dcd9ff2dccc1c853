/*
 * Keeps the installed services in one atomic pointer and wraps its two text lookups, so callers
 * get "" rather than null when no services are installed or a lookup finds nothing.
 */
#include "world/core/world_services.h"

#include <atomic>

namespace {
std::atomic<WorldServices*> g_services{nullptr};
}

WorldServices* InstallWorldServices(WorldServices* services) { return g_services.exchange(services); }
WorldServices* GetWorldServices() { return g_services.load(); }

const char* GetMissionMapName(int32_t missionId)
{
    WorldServices* s = GetWorldServices();
    const char* name = s ? s->GetMissionMapName(missionId) : nullptr;
    return name ? name : "";
}

const char* GetTextString(int32_t number)
{
    WorldServices* s = GetWorldServices();
    const char* text = s ? s->GetTextString(number) : nullptr;
    return text ? text : "";
}
