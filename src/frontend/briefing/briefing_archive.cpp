/*
 * Keeps one archive open through the shared handle, where -1 means closed. An already open handle
 * yields false, so a nested user does not close it under the first.
 */
#include "frontend/briefing/briefing_archive.h"

#include "engine/mem_res/resource_archive.h"
#include "game/data_location.h"
#include "game/game_archives.h"

bool OpenSharedBriefingArchive()
{
    GameArchiveHandles& handles = ArchiveHandles();
    if (handles.briefing != -1) return false;
    ResourceFileSystem* fs = GetResourceFileSystem();
    const std::string& path = ArchivePath(GameArchive::Briefing);
    if (!fs || path.empty()) return false;
    handles.briefing = OpenArchive(*fs, path.c_str());
    // A failed open leaves -1, so a later call tries again.
    return handles.briefing != -1;
}

void CloseSharedBriefingArchive()
{
    GameArchiveHandles& handles = ArchiveHandles();
    ResourceFileSystem* fs = GetResourceFileSystem();
    if (fs && handles.briefing != -1) CloseArchive(*fs, handles.briefing);
    handles.briefing = -1;
}
