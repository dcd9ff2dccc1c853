/*
 * Settles which drive holds the game CD and, from that, the path of each archive, the label file
 * and the map directory. A drive counts only when the label file exists on it. The result goes
 * into one shared state that the accessors read, so the paths are empty strings until a search has
 * succeeded.
 */
#include "game/data_location.h"

#include <cstdio>

#include "engine/sound/cd_audio.h"
#include "game/command_line.h"
#include "game/config_record.h"
#include "game/game_io.h"
#include "game/text_table.h"

namespace {

DataLocationState& State()
{
    static DataLocationState s;
    return s;
}

constexpr const char* kArchiveNames[kGameArchiveCount] = {
    "sound.rta", "intro.rta", "intro_t.rta", "vorn.rta", "system.rta",
    "sfx.rta",   "db.rta",    "eom.rta",     "briefing.rta",
};

bool IsDriveLetter(int drive) { return drive >= 0 && drive <= 25; }

// "%c:%s<rest>" on the drive, with `CdRootDir`.
std::string CdPath(int drive, const std::string& rest)
{
    // No separator is added between the parts, so the root directory has to bring its own. Drive
    // 4, root "\" and "vorn_cd.lbl" give "e:\vorn_cd.lbl".
    std::string path;
    path += static_cast<char>('a' + drive);
    path += ':';
    path += Options().cdRootDir;
    path += rest;
    return path;
}

} // namespace

const char* GameArchiveFileName(GameArchive archive) { return kArchiveNames[static_cast<int>(archive)]; }

DataLocationState& DataLocation() { return State(); }

void ResetDataLocation() { State() = DataLocationState{}; }

const std::string& ArchivePath(GameArchive archive) { return State().archivePaths[static_cast<size_t>(archive)]; }

int CdLabelPresent(int drive)
{
    if (!IsDriveLetter(drive)) return 0;
    return game_io::Exists(CdPath(drive, kCdLabelFile)) ? 1 : 0;
}

bool LocateGameData()
{
    int found = -1;
    if (IsDriveLetter(Options().cdDrive) && CdLabelPresent(Options().cdDrive)) {
        found = Options().cdDrive;
    } else if (Config().cdDrive != kNoCdDrive && CdLabelPresent(Config().cdDrive)) {
        found = Config().cdDrive;
    } else {
        uint8_t drives[32] = {};
        const int count = ListCdRomDrives(drives);
        for (int i = 0; i < count && i < 30; ++i) {
            if (CdLabelPresent(drives[i])) {
                found = drives[i];
                break;
            }
        }
    }
    // This return comes before any state is written, so a failed search leaves earlier paths,
    // options and configuration as they were.
    if (found < 0) {
        game_io::ShowMessageBox("Vorn", TextString(kTextNoGameCd));
        game_io::SetMemoryPool(false);
        return false;
    }

    DataLocationState& s = State();
    s.cdDrive = found;
    Options().cdDrive = found;
    // The value fits a byte and cannot equal kNoCdDrive, because CdLabelPresent accepts only 0 to
    // 25.
    Config().cdDrive = static_cast<uint8_t>(found);
    s.labelPath = CdPath(found, kCdLabelFile);
    for (int i = 0; i < kGameArchiveCount; ++i) {
        // Each archive is decided separately, so some may come from the local directory and others
        // from the CD.
        const std::string local = std::string(".\\r\\") + kArchiveNames[i];
        s.archivePaths[static_cast<size_t>(i)] =
            game_io::Exists(local) ? local : CdPath(found, std::string("r\\") + kArchiveNames[i]);
    }
    s.cdMapsDir = CdPath(found, "maps\\");
    return true;
}
