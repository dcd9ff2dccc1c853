// The mission journal: the page the briefing room shows for a mission of its
// menu, with the pilot's results in it, the campaign's three top-gun lists of
// the mission, the pilot's grade, name and identity number and a help
// picture; the player plays, steps to the previous or next open mission, or
// goes back.
#pragma once

#include "game/top_gun.h"

#include <cstdint>
#include <string>

class EOM_Data;
struct Campaign;

enum JournalAction : int32_t { kJournalBack = 0, kJournalPlay = 1, kJournalPrevious = 2, kJournalNext = 3 };

inline constexpr int kJournalTexts = 14;

// Shows the page of mission (day, mission) of the campaign until the player
// acts; fromMenu: the screen is dark and fades in.
int32_t RunJournalPage(const Campaign& c, const TopGunTable& table, int32_t day, int32_t mission, int fromMenu,
                       EOM_Data* hub);

// The pilot's identity: "ID#" and the name checksum of the zero-padded
// 32-byte name field as eight upper-case hexadecimal digits.
std::string PilotIdText(const char* name);
// A top-gun record's name as the journal shows it: up to the first character
// of code 32 or below.
std::string JournalRecordName(const TopGunRecord& record);

// What the open page shows (tests): its texts, and the font of each top-gun
// cell (list l entry e at l * 5 + e).
struct JournalView {
    bool open = false;
    bool waiting = false; // the page takes input
    int32_t pages = 0;    // pages shown so far
    std::string texts[kJournalTexts];
    int32_t cellFonts[15] = {};
    std::string cellNames[15];
};
const JournalView& CurrentJournal();
