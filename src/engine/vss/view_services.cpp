/*
 * Keeps one process-wide pointer to the services and answers through it, or with 0 and default
 * geometry while it is null. The object is not owned, so it must stay alive while installed.
 */
#include "engine/vss/view_services.h"

namespace {

struct ViewServicesState {
    ViewServices* services = nullptr;
};

ViewServicesState& State()
{
    static ViewServicesState s;
    return s;
}

} // namespace

ViewServices* InstallViewServices(ViewServices* services)
{
    ViewServices* old = State().services;
    State().services = services;
    return old;
}

ViewServices* GetViewServices() { return State().services; }

uint32_t HighResolutionFlag()
{
    ViewServices* s = State().services;
    return s && s->PilotResolution() == 1 ? 1u : 0u;
}

ScreenGeometry CurrentScreenGeometry()
{
    ViewServices* s = State().services;
    return s ? s->GetScreenGeometry() : ScreenGeometry{};
}
