// Where the game's archives, maps and CD are: found once at start-up.
#pragma once

#include <array>
#include <string>

// The nine archives, in the order they are located.
enum class GameArchive { Sound, Intro, IntroT, Vorn, System, Sfx, Db, Eom, Briefing, Count };
inline constexpr int kGameArchiveCount = static_cast<int>(GameArchive::Count);

// "sound.rta" ... "briefing.rta".
const char* GameArchiveFileName(GameArchive archive);

struct DataLocationState {
    int32_t cdDrive = -1;                                    // 0 = A:
    std::array<std::string, kGameArchiveCount> archivePaths;  // `ArchivePaths`
    std::string labelPath;                                   // "e:\vorn_cd.lbl"
    std::string cdMapsDir;                                   // "e:\maps\"
};
DataLocationState& DataLocation();
void ResetDataLocation();

const std::string& ArchivePath(GameArchive archive);

inline constexpr const char* kCdLabelFile = "vorn_cd.lbl";

// 1 when drive d (0 = A:) holds the game CD's label file.
int CdLabelPresent(int drive);

// Finds the game CD ("-cdrom" first, then the configured drive, then every
// CD-ROM drive in order), records it in the options and the configuration,
// and chooses for each archive the local copy in ".\r\" over the CD's.
// Without a game CD: the message box "Vorn" with text-table string 7, the
// memory pool off, and false (the program ends with exit code 1).
bool LocateGameData();
