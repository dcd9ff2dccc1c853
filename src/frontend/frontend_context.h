// The front end's state: the words every screen shares (the menus' highlight,
// the hub's clock and entry mode), kept in one context object reached through
// CurrentFrontend(), so a test can build, reset and run several of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class SoundSystem;
class Sprite;
struct Campaign;

struct FrontendContext {
    // The selection bar of menu fields: palette index and translucency level.
    int32_t menuHighlightColour = 223; // `MenuHighlightColour`
    int32_t menuHighlightLevel = 128;  // `MenuHighlightLevel`

    // The hub's clock: one unit every 4 timer ticks, advanced on the timer
    // thread, read and cleared on the game thread.
    std::atomic<int32_t> hubTickCounter{0}; // `HubTickCounter`
    // Where the hub puts the pointer back whenever its door loop resumes.
    int32_t savedHubCursorX = 320;
    int32_t savedHubCursorY = 240;
    // `HubEntryMode`: 0 normal, 1 the hub opens the Options room at once, 2
    // the film library at once; set by the hub, cleared by the room that
    // acts on it.
    int32_t hubEntryMode = 0;
    // The sound system the screens play through; none: the game's own.
    SoundSystem* sound = nullptr;

    // The briefing room's campaign, and the sprites of its day list that a
    // briefing movie hides while it plays (set by the room).
    const Campaign* briefingCampaign = nullptr;
    std::vector<Sprite*> briefingDayLabels;
    Sprite* briefingDayBar = nullptr;
};

// The current front-end context: the one of the current engine context, made
// on first use. Safe to call from any thread.
FrontendContext& CurrentFrontend();
// The screens' sound system.
SoundSystem* FrontendSound();
// Every word back to its start value (tests).
void ResetFrontend();
