// A fixture installation: a directory laid out like an installed game
// (r/ with vorn.cfg, vorn.opt, the text table and the patch archives;
// players/; films/; maps/) beside a fixture CD directory (vorn_cd.lbl, r/ with
// the nine archives, maps/).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
    std::vector<PilotDesc> pilots{};
};

struct FixtureInstall {
    std::filesystem::path gameDir;
    std::filesystem::path cdDir;
};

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
// ("local" or "cd"); patch.rta also holds the translation table.
void WriteFixtureArchive(const std::filesystem::path& file, const std::string& origin);

} // namespace fixture
