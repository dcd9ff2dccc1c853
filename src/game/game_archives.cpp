/*
 * Holds the process's archive handles and closes and reopens two of them around a disc change,
 * where -1 means not open.
 */
#include "game/game_archives.h"

#include "engine/mem_res/resource_archive.h"
#include "game/data_location.h"
#include "game/game_io.h"

namespace {

GameArchiveHandles& State()
{
    static GameArchiveHandles s;
    return s;
}

void CloseOne(int32_t handle)
{
    ResourceFileSystem* fs = GetResourceFileSystem();
    if (fs && handle != -1) CloseArchive(*fs, handle);
}

int32_t OpenIfPresent(GameArchive archive)
{
    ResourceFileSystem* fs = GetResourceFileSystem();
    const std::string& path = ArchivePath(archive);
    if (!fs || path.empty() || !game_io::Exists(path)) return -1;
    return OpenArchive(*fs, path.c_str());
}

} // namespace

GameArchiveHandles& ArchiveHandles() { return State(); }

void ResetArchiveHandles() { State() = GameArchiveHandles{}; }

// Leaves the closed handles' numbers in the state, because the reopening reads the briefing one to
// learn whether that archive was open; the reopening must follow before either is used.
void CloseGameArchivesForDiscChange()
{
    CloseOne(State().briefing);
    CloseOne(State().effects);
}

void ReopenGameArchivesAfterDiscChange()
{
    State().effects = OpenIfPresent(GameArchive::Sfx);
    if (State().briefing != -1) State().briefing = OpenIfPresent(GameArchive::Briefing);
}
