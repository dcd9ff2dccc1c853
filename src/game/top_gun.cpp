/*
 * Ranks pilots in a campaign's file of fixed-size records and keeps the current pilot's own
 * progress beside it. Both mission entry points first resolve the mission id to a campaign and an
 * ordinal, and give up before touching a file when that fails. An update runs in a strict order:
 * mission bests, then campaign totals, then the grade, because the entries put into the lists are
 * built from those fresh figures. The whole table is loaded, changed in memory and written back as
 * one image.
 */
#include "game/top_gun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/byte_io.h"
#include "game/game_io.h"
#include "game/pilot_file.h"
#include "game/text_table.h"

namespace {

// The low 16 bits of a play record count the plays; the won flag lies above them, so the count
// must never carry out.
constexpr uint32_t kPlaysMask = 0xFFFF;

// A resolved mission. The ordinal is below kTopGunMissions, so it can index both the pilot's
// per-mission arrays and the table's lists.
struct MissionPlace {
    int campaignNumber;
    const Campaign* campaign;
    int ordinal;
};

// The campaign number and the mission's ordinal, when the id names a mission
// of the campaign whose days count.
bool Locate(MissionId mission, MissionPlace* out)
{
    if (mission == kDefaultMission) return false;
    // The id packs campaign, day and mission into one byte each: 0x020103 is campaign 2, day 1,
    // mission 3, the last two counted from 0.
    const int number = (mission >> 16) & 0xFF;
    if (number >= kCampaignIds) return false;
    const Campaign* c = FindCampaign(number);
    if (!c) return false;
    const int day = (mission >> 8) & 0xFF, m = mission & 0xFF;
    if (day >= GetDayCount(*c) || m >= GetDayMissionCount(*c, day)) return false;
    const int ordinal = MissionOrdinal(*c, day, m);
    // The table has lists for 40 missions only. Ordinal 39 starts at record 10 + 15 * 39 = 595 and
    // ends at 609, the last record; 40 would run past the array.
    if (ordinal >= kTopGunMissions) return false;
    *out = {number, c, ordinal};
    return true;
}

// Keeps the low 32 bits of a 64-bit sum, so 2147483648 becomes -2147483648 without signed
// overflow.
int32_t Wrapped(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Puts the entry at the first of the list's places that qualifies, the rest
// moving down and the last falling off; the place, or -1.
template <class Qualifies>
int Enter(TopGunTable& table, int first, int count, const TopGunRecord& entry, Qualifies qualifies)
{
    for (int i = 0; i < count; ++i) {
        if (!qualifies(table[static_cast<size_t>(first + i)])) continue;
        // Moves from the bottom up so that each record is copied before it is overwritten:
        // entering at place 1 of 5 copies 3 to 4, 2 to 3, then 1 to 2. Names are not compared, so
        // one pilot can hold several places.
        for (int j = count - 1; j > i; --j) table[static_cast<size_t>(first + j)] = table[static_cast<size_t>(first + j - 1)];
        table[static_cast<size_t>(first + i)] = entry;
        return i;
    }
    return -1;
}

} // namespace

std::string TopGunFileName(int campaignNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "%stopgun.%03i", ".\\r\\", campaignNumber);
    return name;
}

TopGunRecord DefaultTopGunRecord()
{
    TopGunRecord r;
    const char* name = TextString(kTextEmptyName);
    // Copies at most 31 bytes; the last one keeps its initial zero, so a long text is cut but
    // still terminated.
    std::strncpy(r.name.data(), name, r.name.size() - 1);
    r.time = kTopGunDefaultTime;
    return r;
}

int32_t TopGunGrade(int32_t total)
{
    // Each threshold reached adds one: 600000 passes the first two and gives grade 2.
    return (total >= 100000 ? 1 : 0) + (total >= 500000 ? 1 : 0) + (total >= 1000000 ? 1 : 0);
}

std::vector<uint8_t> EncodeTopGunTable(const TopGunTable& table)
{
    vorn::ByteWriter w(kTopGunFileSize);
    for (const TopGunRecord& r : table) {
        w.i32(r.grade);
        std::string name(r.name.data(), strnlen(r.name.data(), r.name.size()));
        w.fixedString(name, r.name.size());
        w.i32(r.score);
        w.i32(r.kills);
        w.i32(r.time);
        w.i32(r.missionsWon);
    }
    return w.take();
}

void DecodeTopGunTable(std::span<const uint8_t> bytes, TopGunTable& table)
{
    // A short file fills only its length: its bytes over the table's own.
    std::vector<uint8_t> image = EncodeTopGunTable(table);
    // Bytes beyond the table's size are ignored. A 60-byte file replaces record 0 and, in record
    // 1, the grade and the first four bytes of the name.
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    vorn::ByteReader r(image);
    for (TopGunRecord& rec : table) {
        rec.grade = r.i32();
        const std::string name = r.fixedString(rec.name.size());
        rec.name.fill('\0');
        // The copy stops at 31 bytes after the fill, so a name that uses all 32 bytes in the file
        // still ends in a zero here.
        std::memcpy(rec.name.data(), name.data(), std::min(name.size(), rec.name.size() - 1));
        rec.score = r.i32();
        rec.kills = r.i32();
        rec.time = r.i32();
        rec.missionsWon = r.i32();
    }
}

void LoadTopGunTable(int campaignNumber, TopGunTable& table)
{
    // The defaults go in first: they are what a new file is made of, and what remains when the
    // read fails.
    table.fill(DefaultTopGunRecord());
    const std::string file = TopGunFileName(campaignNumber);
    if (!game_io::Exists(file)) game_io::WriteFileReplacing(file, EncodeTopGunTable(table));
    if (auto bytes = game_io::ReadFile(file, kTopGunFileSize)) DecodeTopGunTable(*bytes, table);
}

void GetMissionTopGun(MissionId mission, int32_t* score, int32_t* time, int32_t* kills)
{
    *score = *time = *kills = 0;
    MissionPlace place{};
    if (!Locate(mission, &place)) return;
    auto table = std::make_unique<TopGunTable>();
    LoadTopGunTable(place.campaignNumber, *table);
    // The three figures head separate lists and may belong to different pilots. Ordinal 2 has base
    // 40, so records 40, 45 and 50 are read.
    const size_t base = static_cast<size_t>(TopGunMissionBase(place.ordinal));
    *score = (*table)[base].score;
    *time = (*table)[base + 5].time;
    *kills = (*table)[base + 10].kills;
}

void UpdateTopGunTable(MissionId mission, const MissionResult& result)
{
    MissionPlace place{};
    if (!Locate(mission, &place)) return;
    PilotRecord& pilot = CurrentPilot();
    CampaignProgress& p = pilot.campaigns[static_cast<size_t>(place.campaignNumber)];
    const size_t m = static_cast<size_t>(place.ordinal);
    const bool won = (result.code & kMissionWon) != 0;

    // 1. The mission's progress.
    if (p.playRecord[m] & kMissionWonBit) {
        // Each best is compared on its own, so they can come from different plays. This branch
        // needs an earlier win; the play itself need not be one.
        if (result.score >= p.bestScore[m]) p.bestScore[m] = result.score;
        if (result.kills >= p.mostKills[m]) p.mostKills[m] = result.kills;
        if (result.steps <= p.bestTime[m]) p.bestTime[m] = result.steps;
    } else if (won) {
        // A first win stores its figures without comparing them with what the arrays held before.
        p.bestScore[m] = result.score;
        p.mostKills[m] = result.kills;
        p.bestTime[m] = result.steps;
    }
    // The plays count stops at its 16 bits, clear of the won bit.
    const uint32_t plays = p.playRecord[m] & kPlaysMask;
    p.playRecord[m] = (p.playRecord[m] & ~kPlaysMask) | std::min<uint32_t>(plays + 1, kPlaysMask);
    p.timePlayed[m] = Wrapped(int64_t{p.timePlayed[m]} + result.steps);
    // Set only after the branch above has tested the bit; set earlier, a first win would be
    // compared with old values instead of stored.
    if (won) p.playRecord[m] |= kMissionWonBit;

    // 2. The totals over every mission of the campaign.
    int64_t score = 0, kills = 0, time = 0;
    int32_t wins = 0;
    int missions = 0;
    for (int d = 0; d < GetDayCount(*place.campaign); ++d) missions += GetDayMissionCount(*place.campaign, d);
    // The cap keeps the index inside the 40 missions the table covers, even for a longer campaign.
    for (size_t i = 0; i < static_cast<size_t>(std::min(missions, kTopGunMissions)); ++i) {
        score += p.bestScore[i];
        kills += p.mostKills[i];
        time += p.timePlayed[i];
        if (p.playRecord[i] & kMissionWonBit) ++wins;
    }
    p.totalScore = Wrapped(score);
    p.totalKills = Wrapped(kills);
    p.totalTime = Wrapped(time);
    p.missionsWon = wins;
    p.grade = TopGunGrade(p.totalScore);

    // 3. Where the pilot goes in.
    pilot.options.topGunPlaces.fill(-1);
    MarkPilotDirty();

    // 4. to 6. The table.
    auto table = std::make_unique<TopGunTable>();
    LoadTopGunTable(place.campaignNumber, *table);
    TopGunRecord entry;
    entry.grade = p.grade;
    std::memcpy(entry.name.data(), pilot.name.data(), std::min(entry.name.size(), pilot.name.size()));
    entry.name.back() = '\0';
    entry.missionsWon = p.missionsWon;

    entry.score = p.totalScore;
    entry.kills = p.totalKills;
    entry.time = p.totalTime;
    auto& places = pilot.options.topGunPlaces;
    // The overall list is tried after a lost play too. A tie qualifies, so the newcomer goes above
    // an equal score.
    places[kPlaceOverall] =
        Enter(*table, 0, kTopGunOverall, entry, [&](const TopGunRecord& r) { return r.score <= entry.score; });

    if (won) {
        // The same entry is reused with the mission's figures, keeping name, grade and wins. They
        // are the pilot's bests, not necessarily this play's, and must be set before the calls
        // because the tests read them by reference.
        entry.score = p.bestScore[m];
        entry.kills = p.mostKills[m];
        entry.time = p.bestTime[m];
        const int base = TopGunMissionBase(place.ordinal);
        places[kPlaceScore] = Enter(*table, base, kTopGunListLength, entry,
                                    [&](const TopGunRecord& r) { return r.score <= entry.score; });
        // Time ranks the other way round: fewer steps are better, so a place qualifies when its
        // time is equal or longer.
        places[kPlaceTime] = Enter(*table, base + 5, kTopGunListLength, entry,
                                   [&](const TopGunRecord& r) { return r.time >= entry.time; });
        places[kPlaceKills] = Enter(*table, base + 10, kTopGunListLength, entry,
                                    [&](const TopGunRecord& r) { return r.kills <= entry.kills; });
    }

    // 7. Written back when anything went in.
    if (std::any_of(places.begin(), places.end(), [](int32_t v) { return v != -1; })) {
        game_io::WriteFileReplacing(TopGunFileName(place.campaignNumber), EncodeTopGunTable(*table));
    }
}
