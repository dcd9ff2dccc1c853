// The top-gun table of a campaign: the ten best pilots of the campaign and,
// per mission, the five best by score, by time and by kills, in
// ".\r\topgun.NNN" by campaign number. The mission run asks for a mission's
// leaders, the main flow enters each played mission, the data and briefing
// rooms read the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/campaign.h"
#include "game/mission_result.h"

inline constexpr int kTopGunRecords = 610;
inline constexpr size_t kTopGunRecordSize = 52;
inline constexpr size_t kTopGunFileSize = kTopGunRecords * kTopGunRecordSize;  // 31,720
inline constexpr int kTopGunOverall = 10;         // records 0-9
inline constexpr int kTopGunMissionLists = 15;    // per mission from record 10 on
inline constexpr int kTopGunListLength = 5;
inline constexpr int kTopGunMissions = 40;
inline constexpr int32_t kTopGunDefaultTime = 385216;
// `topGunPlaces` of the pilot's options: where the last update entered the
// pilot, -1 where it did not.
enum TopGunPlace { kPlaceOverall, kPlaceScore, kPlaceTime, kPlaceKills };

struct TopGunRecord {
    int32_t grade = 0;               // 0-3
    std::array<char, 32> name{};     // zero-terminated within its 32 bytes
    int32_t score = 0;
    int32_t kills = 0;
    int32_t time = 0;                // simulation steps
    int32_t missionsWon = 0;

    bool operator==(const TopGunRecord&) const = default;
};
using TopGunTable = std::array<TopGunRecord, kTopGunRecords>;

// Record index of mission m's lists: best score +0..4, best time +5..9, most
// kills +10..14.
constexpr int TopGunMissionBase(int m) { return kTopGunOverall + kTopGunMissionLists * m; }

// ".\r\topgun.NNN".
std::string TopGunFileName(int campaignNumber);
// Every field 0 but the name (text-table string 25) and the time.
TopGunRecord DefaultTopGunRecord();
// The grade of a campaign total: how many of 100000, 500000, 1000000 it reaches.
int32_t TopGunGrade(int32_t totalScore);

// The file's bytes, and back: a shorter image fills the table only as far
// as it goes (the rest keeps what the table held).
std::vector<uint8_t> EncodeTopGunTable(const TopGunTable& table);
void DecodeTopGunTable(std::span<const uint8_t> bytes, TopGunTable& table);

// Creates the file with 610 default records when there is none, then reads
// it. The table holds the defaults where the file gives nothing.
void LoadTopGunTable(int campaignNumber, TopGunTable& table);

// The first score, time and kills of the mission's three lists. 0, 0, 0 for
// the default mission, a campaign number above 15, or a day or index outside
// the campaign whose days count (that number's, else the first); no file is
// read then.
void GetMissionTopGun(MissionId mission, int32_t* score, int32_t* time, int32_t* kills);

// Enters a played mission: the current pilot's progress of the campaign
// (bests, plays, totals, grade; the pilot is marked changed), then the table,
// written back when anything went in. Nothing for the missions that
// GetMissionTopGun answers with zeros.
void UpdateTopGunTable(MissionId mission, const MissionResult& result);
