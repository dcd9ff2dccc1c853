// A fixture installation: a directory laid out like an installed game
// (r/ with vorn.cfg, vorn.opt, the text table and the patch archives;
// players/; films/; maps/ with the local map archives) beside a fixture CD
// directory (vorn_cd.lbl of disc 0, r/ with the nine archives, maps/ with
// the tiny campaign's map archives) and a second CD of disc 1. The CDs' vorn.rta
// holds the tiny campaign, system.rta the disc prompt's font and picture,
// briefing.rta the briefing room's day-bar buttons, journal help picture and
// the movie, end picture, text and frame every briefing falls back to,
// intro.rta the intro and the missions' loading screens. The default mission
// DL01 (in the installation's maps/) and the first mission M01 (every copy)
// can be flown: their archives hold the whole mission with two start places
// for hero ships; every M01.rta also names the two as start spots.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/archive_writer.h"
#include "support/game_files_writer.h"

namespace fixture {

struct FixtureOptions {
    bool config = true;
    ConfigDesc configDesc{};
    // ".\r\vorn.opt" as the setup utility leaves it (empty without extra
    // options); nullopt writes none.
    std::optional<std::string> optionsLine{std::string()};
    bool textTable = true;
    std::vector<std::string> localArchives{}; // of the nine, also in the installation's r/
    bool cd = true;
    bool cdLabel = true;
    bool secondCd = true;
    std::vector<PilotDesc> pilots{};
};

struct FixtureInstall {
    std::filesystem::path gameDir;
    std::filesystem::path cdDir;
    std::filesystem::path cd2Dir;  // empty without the second CD
};

// The map archives of each place: ".\maps\" of the installation, and the
// maps/ directory of the first and of the second CD.
const std::vector<std::string>& FixtureLocalMaps();
const std::vector<std::string>& FixtureCdMaps(int disc);

// The strings of the fixture's text table (our own texts, numbered as the
// game uses them).
const std::vector<std::string>& FixtureTexts();
// The nine archives of a game CD.
const std::vector<std::string>& FixtureArchiveNames();

// Builds root/game and root/cd.
FixtureInstall BuildFixtureInstallation(const std::filesystem::path& root, const FixtureOptions& options = {});

// Writes a pilot file into gameDir/players under the game's file name for the
// record's name.
std::filesystem::path WritePilotFile(const std::filesystem::path& gameDir, const std::vector<uint8_t>& bytes);

// The 128-byte translation table "XLATTable.001" of the fixture's patch.rta.
std::vector<uint8_t> FixtureXlatTable();
// A resource archive holding the text entry "FIXTURE.<file name>" = origin
// ("local", "cd" or "cd2"); patch.rta also holds the translation table,
// vorn.rta the tiny campaign and system.rta the disc prompt's resources.
void WriteFixtureArchive(const std::filesystem::path& file, const std::string& origin);

// sfx.rta's samples: the login's, the menus', the doors', the hub's drops,
// the status bar's and the mission world's.
void AddFixtureSounds(vorn::test::ArchiveWriter& archive);

// "Font_CDIn" (the body font) and "CD_InsertPicture" (a 240 x 120 picture).
void AddDiscPromptResources(vorn::test::ArchiveWriter& archive);

} // namespace fixture
