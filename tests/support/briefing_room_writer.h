// Builds the briefing room's resources: the day bar's button frames
// "M_DayBarButtons", the journal's help picture "MC_MJHelp.<language>", and a
// map's start spots "<map>.MapPlayerSpots" (a count, then 256-byte records
// whose bytes 4 to 7 hold the spot's value) with their names
// "<map>.MapPlayerNames.<language>" (zero-ended, in spot order).
#pragma once

#include "support/archive_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// The day bar's buttons: three solid frames of 12 x 8 in the colours below
// (open, done, locked).
constexpr int kDayButtonWidth = 12;
constexpr int kDayButtonHeight = 8;
constexpr uint8_t kDayButtonColours[3] = {40, 41, 42};
// The help picture: 100 x 20 of colour 50.
constexpr int kJournalHelpWidth = 100;
constexpr int kJournalHelpHeight = 20;

void AddBriefingRoomResources(vorn::test::ArchiveWriter& archive, const std::string& language = "Eng");
// What every briefing and war-update movie falls back to: the movie
// "M_WarUpdateMovie.0.0" (two 8 x 4 frames), its end picture, the text
// "M_WarUpdateText.0.0.<language>" (one line in hub font 0) and the frame
// "Briefing_MVBack".
void AddBriefingMovieFallbacks(vorn::test::ArchiveWriter& archive, const std::string& language = "Eng");

// The spot file holding one record per value; count overrides the stored
// count (the records stay as many as the values).
std::vector<uint8_t> PlayerSpotsBytes(const std::vector<int32_t>& values);
std::vector<uint8_t> PlayerSpotsBytes(const std::vector<int32_t>& values, int32_t count);
std::vector<uint8_t> PlayerNamesBytes(const std::vector<std::string>& names);

// The spots of a map and, unless names is empty, their names.
void AddMapSpots(vorn::test::ArchiveWriter& archive, const std::string& map, const std::vector<int32_t>& values,
                 const std::vector<std::string>& names, const std::string& language = "Eng");

} // namespace fixture
