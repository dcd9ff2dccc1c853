/*
 * Reads and swaps the one services pointer of the current engine context; the replaced object is
 * returned, not deleted.
 */
#include "engine/services.h"

#include "engine/system/engine_context.h"

EngineServices* InstallEngineServices(EngineServices* services)
{
    EngineServices*& slot = CurrentEngine().services;
    EngineServices* previous = slot;
    slot = services;
    return previous;
}

EngineServices* GetEngineServices() { return CurrentEngine().services; }
