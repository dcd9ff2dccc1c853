// The file side of saving a film under a new title and name in the film
// library: the last mission's film moves from ".\r\" into ".\films\", a film
// of the list is renamed, and the record in the film's head is rewritten.
// Only the file the record was listed from is touched.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct GameSetup;

enum class FilmSaveResult {
    kSaved,     // the file and the record carry the new title and name
    kNameTaken, // another film has that name (names match without case)
    kBadName,   // not 1 to 8 characters of the name edit's set (letters, digits, "-", "!", 0x5F-0x7E)
    kFailed,    // the move, the open or the record failed: nothing changed
};

// Saves the film of `record` (the last mission's film when lastMission) as
// ".\films\<name>.d" with the title in capitals (a to z only). On kSaved the
// record's title and file name are the new ones; otherwise the record and
// every file stay as they were (a file moved already is moved back).
FilmSaveResult SaveFilmFile(GameSetup& record, bool lastMission, const char* title, const char* name);

// The player count the viewer menu offers: the record's, or 1 when it lies
// outside 1 to 10.
int32_t FilmViewerCount(const GameSetup& record);
// The players' names of the film the record was listed from (40 bytes each
// from offset 208, each ending within its field); names the file lacks are
// empty.
std::array<std::string, 10> ReadFilmPlayerNames(const GameSetup& record, bool lastMission);
