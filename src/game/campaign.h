// The campaigns of days and their missions, loaded from five resources per
// campaign at start-up, and the lookups every part of the game makes by
// `MissionId`: map, archive, title, flag word, score and whether a mission is open.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// (campaign id << 16) OR (day << 8) OR mission index; -2 is the one-player
// default mission, which belongs to no campaign.
using MissionId = int32_t;
// Bit 0 hub variant, bit 1 the campaign's last mission, bits 4-7 disc
// number, bits 8-15 largest number of players.
using MissionFlagWord = uint32_t;

inline constexpr MissionId kDefaultMission = -2;
inline constexpr int kCampaignMaxDays = 8;
inline constexpr int kDayMaxMissions = 16;       // bonus mission included
inline constexpr int kCampaignMaxMissions = 40;  // the pilot's progress arrays
inline constexpr int kCampaignMaxScores = 64;
inline constexpr int kCampaignIds = 16;
// Campaign flags.
inline constexpr uint32_t kCampaignBonusMode = 1u << 16;
inline constexpr uint32_t kCampaignNoDifficulty = 1u << 17;
// "Won" in a mission's play record of `CampaignProgress`.
inline constexpr uint32_t kMissionWonBit = 1u << 16;

struct CampaignDay {
    int32_t regularCount = 0;
    int32_t unlockCount = 0;  // regular missions to win before the next day opens
    int32_t bonusFlag = 0;    // not 0: one bonus mission after the regular ones
    std::array<MissionFlagWord, kDayMaxMissions> flagWords{};
    const char* name = nullptr;
    std::array<const char*, kDayMaxMissions> titles{};
    std::array<const char*, kDayMaxMissions> mapNames{};
    std::array<const char*, kDayMaxMissions> archiveNames{};

    int32_t MissionCount() const { return regularCount + (bonusFlag ? 1 : 0); }
};

struct CampaignScore {
    const char* mapName = nullptr;
    int32_t value = 0;
};

// Every text pointer points into one of the three texts the campaign holds
// whole; they stay valid until the campaign is freed.
struct Campaign {
    Campaign() = default;
    Campaign(const Campaign&) = delete;
    Campaign& operator=(const Campaign&) = delete;

    int32_t id = 0;
    uint32_t flags = 0;  // bits 0-7 fewest, 8-15 most players; kCampaignBonusMode, kCampaignNoDifficulty
    const char* name = nullptr;
    const char* description = nullptr;
    int32_t dayCount = 0;
    std::array<CampaignDay, kCampaignMaxDays> days{};
    int32_t scoreCount = 0;
    std::array<CampaignScore, kCampaignMaxScores> scores{};
    std::vector<char> namesText;
    std::vector<char> mapNamesText;
    std::vector<char> scoresText;
};

// The five resources of campaign N, as read from the archives.
struct CampaignResources {
    std::span<const uint8_t> campaign;  // "M_Campaign.%i"
    std::span<const uint8_t> days;      // "M_Days.%i"
    std::span<const uint8_t> names;     // "M_DaysNames.%i.%s", with the language suffix
    std::span<const uint8_t> mapNames;  // "M_MapNames.%i"
    std::span<const uint8_t> scores;    // "M_Scores.%i"
};

// The resource names of campaign N ("M_Campaign.3", ...); the names text
// takes text-table string 69 as its language suffix.
struct CampaignResourceNames {
    char campaign[40];
    char days[40];
    char names[80];
    char mapNames[40];
    char scores[40];
};
CampaignResourceNames CampaignResourceNamesOf(int n);

// --- List level ---------------------------------------------------------------

// Loads every campaign 0-15 whose "M_Campaign.%i" exists in the open
// archives, in id order (freeing a list loaded before).
void LoadCampaigns();
void FreeCampaigns();
// The loaded campaigns in id order.
const std::vector<std::unique_ptr<Campaign>>& Campaigns();
// The campaign with that id, or the first of the list; null without any.
const Campaign* FindCampaign(int32_t id);

// Reads campaign n's five resources from the open archives into c. Broken
// data is the fatal error "Broken campaign data <resource>!".
void LoadCampaign(Campaign& c, int n);
// The same over resources already in memory (copied into the campaign).
void LoadCampaignFrom(Campaign& c, int n, const CampaignResources& resources);
// Frees the three texts; the text pointers become null.
void FreeCampaign(Campaign& c);

// 1 when the session's number of players (SessionPlayers) lies within the campaign's range.
int IsCampaignAvailable(int32_t id);
// The lookups by mission id answer for the default mission -2 when the id
// names no mission of the campaign (or there is no campaign): "DL01" as map,
// archive and title, flags 0, score 0. The texts belong to the campaign data.
// The map name reaches every layer as GetMissionMapName of the world's
// services, which the game's services answer with this lookup.
const char* CampaignMissionMapName(MissionId mission);
const char* GetMissionArchiveName(MissionId mission);
const char* GetMissionTitle(MissionId mission);
int32_t GetMissionScore(MissionId mission);
MissionFlagWord GetMissionFlags(MissionId mission);
// (id << 16) OR MissionFromIndex of that campaign.
MissionId MissionIdFromIndex(int32_t id, int32_t k);
// Whether an id names a mission: -2, or a loaded campaign's id with a day
// and an index inside it (for readers of films and packets).
bool MissionIdNamesMission(MissionId mission);

// --- Campaign level -----------------------------------------------------------
// A day or a mission outside the campaign answers 0 (texts: as the default
// mission; the day name "").

int32_t GetDayCount(const Campaign& c);
int32_t GetDayMissionCount(const Campaign& c, int32_t day);
MissionFlagWord GetMissionFlagWord(const Campaign& c, int32_t day, int32_t m);
// With the current pilot's progress of the campaign: the bonus mission opens
// when every regular mission of its day is won, the others on day 0 always,
// on a later day when the day before has its unlock count of wins.
int IsMissionOpen(const Campaign& c, int32_t day, int32_t m);
int IsCampaignPlayable(const Campaign& c);
// dayMission = (day << 8) OR m.
const char* GetMissionMapNameIn(const Campaign& c, int32_t dayMission);
const char* GetMissionArchiveNameIn(const Campaign& c, int32_t dayMission);
const char* GetMissionTitleIn(const Campaign& c, int32_t dayMission);
int32_t GetMissionScoreIn(const Campaign& c, int32_t dayMission);
// (day << 8) OR m of the campaign's k-th mission, counting bonus missions;
// k outside the campaign gives its first mission.
int32_t MissionFromIndex(const Campaign& c, int32_t k);
// The ordinal k of mission m of day d (no range test).
int32_t MissionOrdinal(const Campaign& c, int32_t day, int32_t m);
const char* GetDayName(const Campaign& c, int32_t day);
