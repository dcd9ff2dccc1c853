// The game disc prompt and a mission's two map archives. Before a mission's
// maps are opened, the disc named in its flag word must be in the drive; the
// prompt asks for it on the current screen. Called by the mission run, the
// result screens and the briefing rooms.
#pragma once

#include <atomic>
#include <cstdint>

#include "game/campaign.h"

class VSS_System;

// The map archive "<dir><archive>.rta" and the second archive
// "<dir><archive>_i.rta" of the open mission; -1 when not open.
struct MissionArchiveHandles {
    int32_t map = -1;
    int32_t second = -1;
};
MissionArchiveHandles& MissionArchives();

// The prompt's clock: its timer slot (every 100 ticks) counts up on the
// timer thread, the prompt takes and clears it on the game thread.
extern std::atomic<int32_t> PromptClockCounter;
void PromptClockTick(int32_t count);

// 1 when the mission's disc is in the drive, at once or after the prompt;
// 0 when the player left the prompt with Esc. The default mission never
// prompts. While the prompt shows, the effects and briefing archives are
// closed so that the disc can be changed; they are opened again after it.
int PromptForMissionDisc(MissionId mission, VSS_System* sprites);

// With a sprite system, makes sure of the disc first (0 when the player
// left with Esc: nothing opened). Then opens the mission's two archives,
// each from ".\maps\" when it is there, else from the CD's maps directory;
// one found in neither stays -1. An archive name that is not a plain file
// name counts as missing. Returns 1.
int OpenMissionArchives(MissionId mission, VSS_System* sprites);
void CloseMissionArchives();
