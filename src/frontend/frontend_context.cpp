/*
 * Finds the front end's shared state through the current engine context, so each accessor works on
 * whichever context is current.
 */
#include "frontend/frontend_context.h"

#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"

FrontendContext& CurrentFrontend() { return CurrentEngine().Get<FrontendContext>(); }

SoundSystem* FrontendSound()
{
    SoundSystem* s = CurrentFrontend().sound;
    return s ? s : GetGameSoundSystem();
}

void ResetFrontend()
{
    // The atomic counter makes the struct unassignable, so a new field needs its own line here.
    FrontendContext& f = CurrentFrontend();
    f.menuHighlightColour = 223;
    f.menuHighlightLevel = 128;
    f.hubTickCounter.store(0);
    f.savedHubCursorX = 320;
    f.savedHubCursorY = 240;
    f.hubEntryMode = 0;
    f.sound = nullptr;
    f.briefingCampaign = nullptr;
    f.briefingDayLabels.clear();
    f.briefingDayBar = nullptr;
}
