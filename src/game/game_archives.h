// The handles of the archives that the main flow and the briefing room keep
// open and that the disc prompt closes and reopens while the player changes
// discs: the effects archive and the briefing archive (-1: not open).
#pragma once

#include <cstdint>

struct GameArchiveHandles {
    int32_t effects = -1;
    int32_t briefing = -1;
};
GameArchiveHandles& ArchiveHandles();
void ResetArchiveHandles();

// Closes both archives that are open; a handle closed here keeps its value
// as the record of what was open, so that ReopenGameArchives knows.
void CloseGameArchivesForDiscChange();
// Opens the effects archive again from its located file, and the briefing
// archive when it was open; each only when its file exists now, else its
// handle becomes -1.
void ReopenGameArchivesAfterDiscChange();
