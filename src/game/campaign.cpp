/*
 * Holds the loaded campaigns in one list and answers questions about their missions from it.
 * Loading reads five resources, checks the counts as they come in, copies the text blocks into the
 * campaign and points the names into those copies. A lookup by mission id goes through
 * CampaignOfMission, which splits the id and tests its range, then on to the variant that takes a
 * campaign. LoadCampaigns has to run before the lookups, and the campaign texts they return last
 * until the next load or free. Whether a mission is open also depends on the current pilot's play
 * record.
 */
#include "game/campaign.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/byte_io.h"
#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/system/fatal.h"
#include "game/pilot_file.h"
#include "game/text_table.h"
#include "world/core/mission_world.h"

namespace {

constexpr const char* kModule = "vornmisc";

// The default mission's two built-in texts.
char g_defaultMap[8] = "DL01";
char g_defaultTitle[8] = "DL01";

// The list owns the campaigns through pointers, so a Campaign keeps its address while the list
// grows.
std::vector<std::unique_ptr<Campaign>>& List()
{
    static std::vector<std::unique_ptr<Campaign>> list;
    return list;
}

// Does not return, so the loading code carries on after a failed check without an error path.
[[noreturn]] void Broken(const char* resource, int line)
{
    const std::string msg = std::string("Broken campaign data ") + resource + "!";
    FatalError(msg.c_str(), kModule, line);
}

// Walks the zero-terminated texts of a buffer; each must be there and ended
// within it.
class TextWalk {
public:
    // The walk refers to the buffer and hands out pointers into it, so the buffer must not be
    // resized or refilled once walking has begun.
    TextWalk(std::vector<char>& text, const char* resource) : text_(text), resource_(resource) {}
    const char* Next()
    {
        if (pos_ >= text_.size()) Broken(resource_, __LINE__);
        const char* start = text_.data() + pos_;
        const void* end = std::memchr(start, '\0', text_.size() - pos_);
        if (!end) Broken(resource_, __LINE__);
        // Steps over the terminator as well: in "ab", zero, "c", zero the texts start at 0 and 3.
        // An empty text is valid and takes one byte.
        pos_ += static_cast<size_t>(static_cast<const char*>(end) - start) + 1;
        return start;
    }

private:
    std::vector<char>& text_;
    const char* resource_;
    size_t pos_ = 0;
};

std::vector<uint8_t> ReadWhole(const char* name)
{
    FileResource file;
    file.Open(name, FileResource::kMemoryMode);
    // Copied before the close, so the result does not depend on the resource staying open.
    std::vector<uint8_t> bytes(file.data, file.data + file.size);
    file.Close(true);
    return bytes;
}

bool DayInside(const Campaign& c, int32_t day) { return day >= 0 && day < c.dayCount; }
bool MissionInside(const Campaign& c, int32_t day, int32_t m)
{
    // The day is tested first, because the mission count is read from that day's entry.
    return DayInside(c, day) && m >= 0 && m < c.days[static_cast<size_t>(day)].MissionCount();
}

// Has no range test: the caller must know that the day lies inside the campaign.
const CampaignDay& Day(const Campaign& c, int32_t day) { return c.days[static_cast<size_t>(day)]; }

// The campaign a mission id names and whether its day and index lie inside it.
const Campaign* CampaignOfMission(MissionId mission, int32_t* dayMission)
{
    if (mission == kDefaultMission) return nullptr;
    // Id 0x020103 splits into campaign 2, day 1 and mission 3, with 0x0103 left in dayMission. An
    // id that is not loaded falls back to the first campaign, and the range test below then
    // applies to that one. Callers use dayMission only when the result is not null.
    const Campaign* c = FindCampaign((mission >> 16) & 0xFF);
    if (!c) return nullptr;
    *dayMission = mission & 0xFFFF;
    if (!MissionInside(*c, (*dayMission >> 8) & 0xFF, *dayMission & 0xFF)) return nullptr;
    return c;
}

int32_t WonRegular(const CampaignProgress& progress, const Campaign& c, int32_t day)
{
    int32_t won = 0;
    for (int32_t m = 0; m < Day(c, day).regularCount; ++m) {
        // The play record is indexed by the ordinal over the whole campaign, with the bonus
        // missions of earlier days counted, not by the index within the day.
        if (progress.playRecord[static_cast<size_t>(MissionOrdinal(c, day, m))] & kMissionWonBit) ++won;
    }
    return won;
}

int PlayersInRange(const Campaign& c)
{
    const int players = GetSessionPlayers().count;
    // Both ends belong to the range: flags with 0x0401 in the low 16 bits admit 1 to 4 players.
    const int fewest = static_cast<int>(c.flags & 0xFF);
    const int most = static_cast<int>((c.flags >> 8) & 0xFF);
    return players >= fewest && players <= most ? 1 : 0;
}

} // namespace

CampaignResourceNames CampaignResourceNamesOf(int n)
{
    CampaignResourceNames r{};
    std::snprintf(r.campaign, sizeof r.campaign, "M_Campaign.%i", n);
    std::snprintf(r.days, sizeof r.days, "M_Days.%i", n);
    // The suffix is looked up at each call, so the language in force while loading decides which
    // names text is read. Its limit of 40 characters keeps the whole name within the 80-byte
    // field.
    std::snprintf(r.names, sizeof r.names, "M_DaysNames.%i.%.40s", n, TextString(kTextLanguageSuffix));
    std::snprintf(r.mapNames, sizeof r.mapNames, "M_MapNames.%i", n);
    std::snprintf(r.scores, sizeof r.scores, "M_Scores.%i", n);
    return r;
}

void LoadCampaignFrom(Campaign& c, int n, const CampaignResources& res)
{
    const CampaignResourceNames names = CampaignResourceNamesOf(n);
    // This also sets scoreCount to 0, which the scores loop at the end relies on when a campaign
    // is loaded again.
    FreeCampaign(c);
    c.id = n;
    c.flags = 0;
    c.dayCount = 0;
    c.days = {};
    c.scores = {};

    vorn::ByteReader head(res.campaign.data(), res.campaign.size());
    const uint32_t dayCount = head.u32();
    c.flags = head.u32();
    // The count is compared unsigned, so a value with the top bit set is refused too. After this
    // test it is a valid bound for the days array.
    if (!head.ok() || dayCount > kCampaignMaxDays) Broken(names.campaign, __LINE__);
    c.dayCount = static_cast<int32_t>(dayCount);

    vorn::ByteReader days(res.days.data(), res.days.size());
    int32_t total = 0;
    for (int32_t d = 0; d < c.dayCount; ++d) {
        CampaignDay& day = c.days[static_cast<size_t>(d)];
        const uint32_t regular = days.u32();
        day.unlockCount = days.i32();
        day.bonusFlag = days.i32();
        if (!days.ok()) Broken(names.days, __LINE__);
        const uint32_t count = regular + (day.bonusFlag ? 1u : 0u);
        // The regular count is tested by itself because the sum can wrap: 0xFFFFFFFF regular
        // missions and a bonus one would give a count of 0. The test must come before the flag
        // words are stored, as they go into an array of 16.
        if (regular > kDayMaxMissions || count > kDayMaxMissions) Broken(names.days, __LINE__);
        day.regularCount = static_cast<int32_t>(regular);
        total += static_cast<int32_t>(count);
        // Eight days of 16 missions would make 128, so the per-day limit is not enough to keep
        // every mission ordinal below 40.
        if (total > kCampaignMaxMissions) Broken(names.days, __LINE__);
        for (uint32_t m = 0; m < count; ++m) day.flagWords[m] = days.u32();
        if (!days.ok()) Broken(names.days, __LINE__);
    }

    // Both texts are copied in full before the first name is taken, since a later change to either
    // vector could leave the name pointers dangling.
    c.namesText.assign(res.names.begin(), res.names.end());
    c.mapNamesText.assign(res.mapNames.begin(), res.mapNames.end());
    TextWalk titles(c.namesText, names.names);
    TextWalk maps(c.mapNamesText, names.mapNames);
    c.name = titles.Next();
    c.description = titles.Next();
    // The texts carry no counts, so their order has to match the days just read. One day with two
    // missions needs five names (campaign, description, day, two titles) and four map texts (map
    // and archive for each mission).
    for (int32_t d = 0; d < c.dayCount; ++d) {
        CampaignDay& day = c.days[static_cast<size_t>(d)];
        day.name = titles.Next();
        for (int32_t m = 0; m < day.MissionCount(); ++m) {
            day.titles[static_cast<size_t>(m)] = titles.Next();
            day.mapNames[static_cast<size_t>(m)] = maps.Next();
            day.archiveNames[static_cast<size_t>(m)] = maps.Next();
        }
    }

    // Pairs of a name and the value after its terminator, until an empty
    // name, 64 pairs or the end of the resource.
    c.scoresText.assign(res.scores.begin(), res.scores.end());
    size_t pos = 0;
    const size_t size = c.scoresText.size();
    while (c.scoreCount < kCampaignMaxScores && pos < size) {
        const char* name = c.scoresText.data() + pos;
        const void* end = std::memchr(name, '\0', size - pos);
        // Unlike the other resources, a score list that stops short is not fatal: the pairs read
        // so far are kept.
        if (!end || *name == '\0') break;
        const size_t valueAt = static_cast<size_t>(static_cast<const char*>(end) - c.scoresText.data()) + 1;
        // The value follows the terminator directly, without alignment. For the name "DL01" at 0
        // the terminator is at 4, the value takes bytes 5 to 8 and the next name starts at 9.
        vorn::ByteReader value(reinterpret_cast<const uint8_t*>(c.scoresText.data()) + valueAt, size - valueAt);
        const int32_t v = value.i32();
        if (!value.ok()) break;
        c.scores[static_cast<size_t>(c.scoreCount++)] = {name, v};
        pos = valueAt + 4;
    }
}

void LoadCampaign(Campaign& c, int n)
{
    const CampaignResourceNames names = CampaignResourceNamesOf(n);
    const std::vector<uint8_t> campaign = ReadWhole(names.campaign);
    const std::vector<uint8_t> days = ReadWhole(names.days);
    const std::vector<uint8_t> titles = ReadWhole(names.names);
    const std::vector<uint8_t> maps = ReadWhole(names.mapNames);
    const std::vector<uint8_t> scores = ReadWhole(names.scores);
    // The five buffers need to live only for this call, because the campaign takes its own copy of
    // the texts.
    LoadCampaignFrom(c, n, {campaign, days, titles, maps, scores});
}

// Leaves the id, flags, day count and mission counts as they are; LoadCampaignFrom resets those
// itself.
void FreeCampaign(Campaign& c)
{
    c.namesText = {};
    c.mapNamesText = {};
    c.scoresText = {};
    c.name = c.description = nullptr;
    for (CampaignDay& day : c.days) {
        day.name = nullptr;
        day.titles.fill(nullptr);
        day.mapNames.fill(nullptr);
        day.archiveNames.fill(nullptr);
    }
    for (CampaignScore& s : c.scores) s.mapName = nullptr;
    c.scoreCount = 0;
}

void LoadCampaigns()
{
    // Comes before the file system test, so without open archives the list ends up empty instead
    // of keeping old campaigns.
    FreeCampaigns();
    ResourceFileSystem* fs = GetResourceFileSystem();
    if (!fs) return;
    for (int n = 0; n < kCampaignIds; ++n) {
        // Ids may have gaps. Going upward keeps the list in id order, which makes the lowest
        // loaded id the fallback of FindCampaign.
        if (!ResourceExists(*fs, CampaignResourceNamesOf(n).campaign)) continue;
        auto c = std::make_unique<Campaign>();
        LoadCampaign(*c, n);
        List().push_back(std::move(c));
    }
}

void FreeCampaigns()
{
    // Campaign pointers handed out by FindCampaign are invalid after this.
    for (auto& c : List()) FreeCampaign(*c);
    List().clear();
}

const std::vector<std::unique_ptr<Campaign>>& Campaigns() { return List(); }

const Campaign* FindCampaign(int32_t id)
{
    if (List().empty()) return nullptr;
    for (const auto& c : List()) {
        if (c->id == id) return c.get();
    }
    return List().front().get();
}

int IsCampaignAvailable(int32_t id)
{
    const Campaign* c = FindCampaign(id);
    return c ? PlayersInRange(*c) : 0;
}

// The range has already been tested when a campaign comes back; the test inside the called variant
// serves those who call it directly. The lookups below follow the same pattern.
const char* CampaignMissionMapName(MissionId mission)
{
    int32_t dm = 0;
    const Campaign* c = CampaignOfMission(mission, &dm);
    return c ? GetMissionMapNameIn(*c, dm) : g_defaultMap;
}

const char* GetMissionArchiveName(MissionId mission)
{
    int32_t dm = 0;
    const Campaign* c = CampaignOfMission(mission, &dm);
    return c ? GetMissionArchiveNameIn(*c, dm) : g_defaultMap;
}

const char* GetMissionTitle(MissionId mission)
{
    int32_t dm = 0;
    const Campaign* c = CampaignOfMission(mission, &dm);
    return c ? GetMissionTitleIn(*c, dm) : g_defaultTitle;
}

int32_t GetMissionScore(MissionId mission)
{
    int32_t dm = 0;
    const Campaign* c = CampaignOfMission(mission, &dm);
    return c ? GetMissionScoreIn(*c, dm) : 0;
}

MissionFlagWord GetMissionFlags(MissionId mission)
{
    int32_t dm = 0;
    const Campaign* c = CampaignOfMission(mission, &dm);
    return c ? GetMissionFlagWord(*c, (dm >> 8) & 0xFF, dm & 0xFF) : 0;
}

MissionId MissionIdFromIndex(int32_t id, int32_t k)
{
    const Campaign* c = FindCampaign(id);
    // With four missions on day 0, campaign 2 and k 5 give day 1, mission 1, so the id is
    // 0x020101. Without any campaign the low 16 bits are 0.
    return static_cast<MissionId>((static_cast<uint32_t>(id) << 16) |
                                  static_cast<uint32_t>(c ? MissionFromIndex(*c, k) : 0));
}

bool MissionIdNamesMission(MissionId mission)
{
    if (mission == kDefaultMission) return true;
    // Campaign, day and index take 8 bits each; higher bits would be lost in the masks of the
    // other lookups, so they are refused here.
    if (mission < 0 || mission > 0xFFFFFF) return false;
    const int32_t id = mission >> 16;
    // Searches the list itself, because FindCampaign would answer an unknown id with the first
    // campaign.
    for (const auto& c : List()) {
        if (c->id == id) return MissionInside(*c, (mission >> 8) & 0xFF, mission & 0xFF);
    }
    return false;
}

int32_t GetDayCount(const Campaign& c) { return c.dayCount; }

int32_t GetDayMissionCount(const Campaign& c, int32_t day) { return DayInside(c, day) ? Day(c, day).MissionCount() : 0; }

MissionFlagWord GetMissionFlagWord(const Campaign& c, int32_t day, int32_t m)
{
    return MissionInside(c, day, m) ? Day(c, day).flagWords[static_cast<size_t>(m)] : 0;
}

int IsMissionOpen(const Campaign& c, int32_t day, int32_t m)
{
    if (!MissionInside(c, day, m)) return 0;
    const CampaignProgress& progress = CurrentPilot().campaigns[static_cast<size_t>(c.id & 0xF)];
    const CampaignDay& d = Day(c, day);
    // An index equal to regularCount passes the range test only if the day has a bonus mission.
    // This case comes before the day 0 rule, so the bonus mission of day 0 has to be earned as
    // well.
    if (m == d.regularCount) return WonRegular(progress, c, day) == d.regularCount ? 1 : 0;
    if (day == 0) return 1;
    // With three regular missions and an unlock count of 2, two wins open the next day while the
    // bonus mission still needs all three. Bonus wins do not count.
    return WonRegular(progress, c, day - 1) >= Day(c, day - 1).unlockCount ? 1 : 0;
}

int IsCampaignPlayable(const Campaign& c) { return PlayersInRange(c); }

const char* GetMissionMapNameIn(const Campaign& c, int32_t dm)
{
    const int32_t day = (dm >> 8) & 0xFF, m = dm & 0xFF;
    if (!MissionInside(c, day, m)) return g_defaultMap;
    return Day(c, day).mapNames[static_cast<size_t>(m)];
}

const char* GetMissionArchiveNameIn(const Campaign& c, int32_t dm)
{
    const int32_t day = (dm >> 8) & 0xFF, m = dm & 0xFF;
    if (!MissionInside(c, day, m)) return g_defaultMap;
    const char* archive = Day(c, day).archiveNames[static_cast<size_t>(m)];
    // An empty archive text means that the archive has the same name as the map.
    return *archive ? archive : Day(c, day).mapNames[static_cast<size_t>(m)];
}

const char* GetMissionTitleIn(const Campaign& c, int32_t dm)
{
    const int32_t day = (dm >> 8) & 0xFF, m = dm & 0xFF;
    if (!MissionInside(c, day, m)) return g_defaultTitle;
    return Day(c, day).titles[static_cast<size_t>(m)];
}

int32_t GetMissionScoreIn(const Campaign& c, int32_t dm)
{
    const int32_t day = (dm >> 8) & 0xFF, m = dm & 0xFF;
    if (!MissionInside(c, day, m)) return 0;
    const char* map = Day(c, day).mapNames[static_cast<size_t>(m)];
    for (int32_t i = 0; i < c.scoreCount; ++i) {
        // Scores belong to map names, so missions on the same map share one. The comparison is
        // case-sensitive, and the first of several equal names counts.
        if (std::strcmp(c.scores[static_cast<size_t>(i)].mapName, map) == 0) return c.scores[static_cast<size_t>(i)].value;
    }
    return 0;
}

int32_t MissionFromIndex(const Campaign& c, int32_t k)
{
    if (k < 0) return 0;
    int32_t before = 0;
    for (int32_t d = 0; d < c.dayCount; ++d) {
        const int32_t count = Day(c, d).MissionCount();
        // With days of 4 and 6 missions, k 5 is past day 0 (5 is not below 4); on day 1 it is
        // below 10, which gives day 1, index 1, or 0x0101.
        if (k < before + count) return (d << 8) | (k - before);
        before += count;
    }
    return 0;
}

int32_t MissionOrdinal(const Campaign& c, int32_t day, int32_t m)
{
    int32_t k = 0;
    // The reverse of MissionFromIndex: with 4 missions on day 0, day 1 and index 1 give 5.
    for (int32_t d = 0; d < day && d < c.dayCount; ++d) k += Day(c, d).MissionCount();
    return k + m;
}

// The null test matters after FreeCampaign, which clears the names but keeps the day count.
const char* GetDayName(const Campaign& c, int32_t day) { return DayInside(c, day) && Day(c, day).name ? Day(c, day).name : ""; }
