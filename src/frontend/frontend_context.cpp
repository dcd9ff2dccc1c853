#include "frontend/frontend_context.h"

#include "engine/system/engine_context.h"

FrontendContext& CurrentFrontend() { return CurrentEngine().Get<FrontendContext>(); }

void ResetFrontend()
{
    FrontendContext& f = CurrentFrontend();
    f.menuHighlightColour = 223;
    f.menuHighlightLevel = 128;
    f.hubTickCounter.store(0);
    f.savedHubCursorX = 320;
    f.savedHubCursorY = 240;
}
