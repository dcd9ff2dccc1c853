/*
 * Builds campaign resources from small descriptions, damages some of them on purpose, and checks
 * what the campaign lookups answer after loading. Most tests go through an archive and
 * LoadCampaigns, which fills the list behind Campaigns(); tests of single resources hand the raw
 * images to LoadCampaignFrom instead. A mission id holds the campaign from bit 16 up, the day in
 * bits 8 to 15 and the mission in the low byte. Progress comes from the current pilot's record,
 * which is shared state and has to be reset between cases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/campaign.h"
#include "game/pilot_file.h"
#include "game/text_table.h"
#include "game_test_base.h"
#include "support/campaign_writer.h"
#include "support/fatal_expect.h"
#include "support/resource_fixture.h"
#include "world/core/mission_world.h"

namespace {

using fixture::BuildCampaign;
using fixture::CampaignDesc;
using fixture::CampaignImages;
using fixture::TinyCampaign;

// Keeps the text table and the archive engine ready for each test. The campaign list is global, so
// TearDown frees it before the base fixture is torn down.
class CampaignTest : public GameDirTest {
protected:
    void SetUp() override
    {
        GameDirTest::SetUp();
        // The table file has to be in the game folder before LoadTextTable reads it, and the
        // folder belongs to the base fixture, whose SetUp therefore runs first.
        fixture::WriteBytes(dir() / "r" / "pstr.001", fixture::TextTableBytes(fixture::FixtureTexts()));
        LoadTextTable(1);
    }
    void TearDown() override
    {
        FreeCampaigns();
        GameDirTest::TearDown();
    }
    // Opens one archive holding the campaigns and loads them.
    void LoadArchiveWith(const std::vector<CampaignDesc>& campaigns)
    {
        vorn::test::ArchiveWriter archive;
        for (const CampaignDesc& c : campaigns) fixture::AddCampaign(archive, BuildCampaign(c));
        engine_.Open(archive);
        LoadCampaigns();
    }
    // Needs a loaded list, since front() of an empty one is undefined. The list is in id order, so
    // this is the campaign with the lowest id.
    static const Campaign& First() { return *Campaigns().front(); }
    // The record is indexed by the mission's ordinal in the campaign, not by its id. Bits are only
    // added, so a win stays until the pilot record is replaced.
    static void Won(int campaign, int ordinal)
    {
        CurrentPilot().campaigns[static_cast<size_t>(campaign)].playRecord[static_cast<size_t>(ordinal)] |=
            kMissionWonBit | 3;  // won, after three plays
    }

    vorn::test::ResourceEngine engine_;
};

TEST_F(CampaignTest, EveryCampaignOfTheArchivesIsListedInIdOrderAndAnUnknownIdAnswersForTheFirst)
{
    // The archive gets the campaigns as 5, 0, 2 so that the sorted result cannot come from the
    // order of adding. Different first map names then tell which campaign answered: 0x10000 asks
    // for the absent campaign 1 and gets "ZERO" from campaign 0.
    CampaignDesc c5 = TinyCampaign(5), c0 = TinyCampaign(0), c2 = TinyCampaign(2);
    c0.days[0].missions[0].mapName = "ZERO";
    c2.days[0].missions[0].mapName = "TWO";
    LoadArchiveWith({c5, c0, c2});
    ASSERT_EQ(Campaigns().size(), 3u);
    EXPECT_EQ(Campaigns()[0]->id, 0);
    EXPECT_EQ(Campaigns()[1]->id, 2);
    EXPECT_EQ(Campaigns()[2]->id, 5);
    EXPECT_STREQ(CampaignMissionMapName(0x20000), "TWO");
    EXPECT_STREQ(CampaignMissionMapName(0x10000), "ZERO");
    EXPECT_STREQ(CampaignMissionMapName(0x50000), "M01");
    EXPECT_EQ(FindCampaign(1), Campaigns()[0].get());
    FreeCampaigns();
    EXPECT_TRUE(Campaigns().empty());
}

TEST_F(CampaignTest, LookupsAnswerEachMissionsTextsFlagsAndScore)
{
    LoadArchiveWith({TinyCampaign(2)});
    const Campaign& c = First();
    EXPECT_STREQ(c.name, "Tiny campaign");
    EXPECT_STREQ(c.description, "Two days of the fixture");
    EXPECT_EQ(GetDayCount(c), 2);
    EXPECT_EQ(GetDayMissionCount(c, 0), 2);
    EXPECT_EQ(GetDayMissionCount(c, 1), 2);  // one regular and the bonus
    EXPECT_STREQ(GetDayName(c, 1), "Second day");

    // The bonus mission takes the index after the day's regular ones: day 1 has one regular
    // mission at 0, so its bonus is 0x20101.
    struct Case {
        MissionId id;
        const char* map;
        const char* archive;
        const char* title;
        MissionFlagWord flags;
        int32_t score;
    } cases[] = {
        {0x20000, "M01", "M01", "Harbour", 0x0100, 1500},   // empty archive name: the map name
        {0x20001, "M02", "M02X", "Bridge", 0x0110, 0},      // no score pair: 0
        {0x20100, "M03", "M03", "Island", 0x0102, 3000},
        {0x20101, "M04", "M04", "Bonus run", 0x0100, 0},    // the bonus mission
        {kDefaultMission, "DL01", "DL01", "DL01", 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        EXPECT_STREQ(CampaignMissionMapName(k.id), k.map);
        EXPECT_STREQ(GetMissionArchiveName(k.id), k.archive);
        EXPECT_STREQ(GetMissionTitle(k.id), k.title);
        EXPECT_EQ(GetMissionFlags(k.id), k.flags);
        EXPECT_EQ(GetMissionScore(k.id), k.score);
        // The default mission belongs to no day of c, so the lookups that take a campaign are left
        // out for it. They need only the low 16 bits, day and mission: 0x20101 becomes 0x0101.
        if (k.id != kDefaultMission) {
            EXPECT_EQ(GetMissionFlagWord(c, (k.id >> 8) & 0xFF, k.id & 0xFF), k.flags);
            EXPECT_STREQ(GetMissionArchiveNameIn(c, k.id & 0xFFFF), k.archive);
        }
    }
}

TEST_F(CampaignTest, ScoresMatchTheMapNameExactlyAndTheWalkStopsAtTheEnd)
{
    CampaignDesc c = TinyCampaign(0);
    // Neither "m01" (other case) nor "M0" (only a prefix) may count for map M01, so mission
    // 0x00000 scores 0. Mission 0x00100 has map M03 and finds 9.
    c.scores = {{"m01", 7}, {"M0", 8}, {"M03", 9}};
    c.scoresEnd = false;  // no empty name: the last value ends the resource
    LoadArchiveWith({c});
    EXPECT_EQ(First().scoreCount, 3);
    EXPECT_EQ(GetMissionScore(0x00000), 0);
    EXPECT_EQ(GetMissionScore(0x00100), 9);

    // A last name whose value is cut short is not a pair.
    CampaignImages img = BuildCampaign(TinyCampaign(0));
    // A pair is a name, its zero and four value bytes, lowest byte first: 1, 2, 3, 4 read as
    // 0x04030201. M03 has only two value bytes left, so the count stays at 1.
    img.scores = {'M', '0', '1', 0, 1, 2, 3, 4, 'M', '0', '3', 0, 9, 9};
    Campaign cut;
    LoadCampaignFrom(cut, 0, {img.campaign, img.days, img.names, img.mapNames, img.scores});
    EXPECT_EQ(cut.scoreCount, 1);
    EXPECT_EQ(cut.scores[0].value, 0x04030201);
}

// Day 0 holds ordinals 0 and 1, day 1 holds 2 and its bonus 3. Ordinal 4 and ordinal -1 fall
// outside and give mission 0 of day 0, with the campaign number kept.
TEST_F(CampaignTest, OrdinalsCountTheBonusMissionAndAnOrdinalOutsideGivesTheFirstMission)
{
    LoadArchiveWith({TinyCampaign(2)});
    EXPECT_EQ(MissionIdFromIndex(2, 0), 0x20000);
    EXPECT_EQ(MissionIdFromIndex(2, 1), 0x20001);
    EXPECT_EQ(MissionIdFromIndex(2, 2), 0x20100);
    EXPECT_EQ(MissionIdFromIndex(2, 3), 0x20101);  // the bonus mission
    EXPECT_EQ(MissionIdFromIndex(2, 4), 0x20000);
    EXPECT_EQ(MissionIdFromIndex(2, -1), 0x20000);
    EXPECT_EQ(MissionOrdinal(First(), 1, 1), 3);
}

// Two separate rules are at work. A regular mission of day 1 opens once day 0 has unlockCount wins
// among its regular missions, so {1, 2} is enough and {0, 3} is not, because 3 is the bonus. A
// bonus mission asks for wins in all regular missions of its own day and for nothing else: {4}
// opens the bonus of day 1 although day 0 has no win.
TEST_F(CampaignTest, MissionsOpenByTheWinsOfThePilotsProgress)
{
    CampaignDesc desc = TinyCampaign(3);
    desc.days[0].missions.push_back({"Third", "M05", "", 0});
    desc.days[0].unlockCount = 2;
    desc.days[0].bonus = true;
    desc.days[0].bonusMission = {"Day 0 bonus", "M06", "", 0};
    LoadArchiveWith({desc});
    const Campaign& c = First();
    // Ordinals: day 0 regular 0-2, bonus 3; day 1 regular 4, bonus 5.
    struct Case {
        const char* what;
        std::vector<int> won;
        int day, mission, open;
    } cases[] = {
        {"day 0 regular without progress", {}, 0, 2, 1},
        {"day 0 bonus without wins", {}, 0, 3, 0},
        {"day 0 bonus with two of three", {0, 2}, 0, 3, 0},
        {"day 0 bonus with all three", {0, 1, 2}, 0, 3, 1},
        {"day 1 below the unlock count", {1}, 1, 0, 0},
        {"day 1 at the unlock count", {1, 2}, 1, 0, 1},
        {"a won bonus does not count for the next day", {0, 3}, 1, 0, 0},
        {"day 1 bonus with its regular mission won", {4}, 1, 1, 1},
        {"a day outside", {0, 1, 2}, 2, 0, 0},
        {"a mission outside", {}, 0, 4, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Won only adds bits, so without a fresh record the wins of earlier cases would open
        // missions in later ones.
        CurrentPilot() = DefaultPilotRecord();
        for (int o : k.won) Won(3, o);
        // If this win were counted, {0, 2} would become all three regular missions and open the
        // bonus of day 0.
        Won(0, 1);  // another campaign's progress does not count
        EXPECT_EQ(IsMissionOpen(c, k.day, k.mission), k.open);
    }
}

TEST_F(CampaignTest, CampaignsAreAvailableForTheirRangeOfPlayers)
{
    CampaignDesc one = TinyCampaign(0), many = TinyCampaign(1);
    // The low byte of the flags is the smallest number of players and the next byte the largest:
    // 0x0101 allows exactly one, 0x0402 allows two to four. The bonus mode bit added to the second
    // word must leave that range alone.
    one.flags = 0x0101;
    many.flags = 0x0402 | kCampaignBonusMode;
    LoadArchiveWith({one, many});
    ScopedMissionWorld session;
    // A reference into the session, so the loop below changes the player count that the
    // availability checks read.
    int& players = GetSessionPlayers().count;
    const int expectOne[] = {0, 1, 0, 0, 0, 0};
    const int expectMany[] = {0, 0, 1, 1, 1, 0};
    for (players = 0; players <= 5; ++players) {
        SCOPED_TRACE(players);
        EXPECT_EQ(IsCampaignAvailable(0), expectOne[players]);
        EXPECT_EQ(IsCampaignAvailable(1), expectMany[players]);
        EXPECT_EQ(IsCampaignPlayable(*Campaigns()[1]), expectMany[players]);
        EXPECT_EQ(IsCampaignAvailable(9), expectOne[players]);  // the first campaign's range
    }
}

TEST_F(CampaignTest, IdsNamingNoMissionAnswerAsTheDefaultMission)
{
    auto expectDefault = [](MissionId id) {
        SCOPED_TRACE(id);
        EXPECT_STREQ(CampaignMissionMapName(id), "DL01");
        EXPECT_STREQ(GetMissionArchiveName(id), "DL01");
        EXPECT_STREQ(GetMissionTitle(id), "DL01");
        EXPECT_EQ(GetMissionFlags(id), 0u);
        EXPECT_EQ(GetMissionScore(id), 0);
        EXPECT_FALSE(MissionIdNamesMission(id));
    };
    // Without any campaign every id is the default mission.
    for (MissionId id : {0x00000, 0x20101, -1}) expectDefault(id);
    EXPECT_EQ(IsCampaignAvailable(0), 0);
    // The campaign number is kept even though no campaign is loaded.
    EXPECT_EQ(MissionIdFromIndex(1, 0), 0x10000);

    LoadArchiveWith({TinyCampaign(0)});
    // Each id misses in its own way: mission 2 in days of two missions, day 2 in a campaign of two
    // days, day or mission 255, and values with high bits set.
    for (MissionId id : {0x00002, 0x00102, 0x00200, 0x0FF00, 0x000FF, -1, 0x7FFFFFFF}) expectDefault(id);
    const Campaign& c = First();
    EXPECT_STREQ(GetMissionMapNameIn(c, 0x0300), "DL01");
    EXPECT_EQ(GetMissionScoreIn(c, 0x0005), 0);
    EXPECT_EQ(GetDayMissionCount(c, 8), 0);
    EXPECT_STREQ(GetDayName(c, -1), "");

    EXPECT_TRUE(MissionIdNamesMission(kDefaultMission));
    EXPECT_TRUE(MissionIdNamesMission(0x00101));
    EXPECT_FALSE(MissionIdNamesMission(0x10000));  // no campaign 1, though the lookups answer for 0
    // The campaign part is 0x100 here. Its low byte is 0, so a check that kept one byte would take
    // it for the loaded campaign 0.
    EXPECT_FALSE(MissionIdNamesMission(0x1000000));
}

// A desc edit works before the images are built, so the images still agree with each other and
// only a limit is broken. A bytes edit works afterwards and leaves one image short or at odds with
// its counts. In both cases the message has to name the resource at fault.
TEST_F(CampaignTest, BrokenResourcesEndInTheFatalErrorNamingThem)
{
    using DescEdit = std::function<void(CampaignDesc&)>;
    using BytesEdit = std::function<void(CampaignImages&)>;
    auto cutLast = [](std::vector<uint8_t>& v) { v.pop_back(); };
    const fixture::MissionDesc m{"t", "m", "", 0};
    struct Case {
        const char* what;
        const char* resource;
        DescEdit desc;
        BytesEdit bytes;
    } cases[] = {
        {"campaign head under 8 bytes", "M_Campaign.0", {}, [&](CampaignImages& i) { cutLast(i.campaign); }},
        {"nine days", "M_Campaign.0", {}, [](CampaignImages& i) { i.campaign[0] = 9; }},
        {"17 missions with the bonus", "M_Days.0",
         [&](CampaignDesc& d) {
             d.days[0].missions.assign(16, m);
             d.days[0].bonus = true;
         },
         {}},
        {"a regular count beyond 16", "M_Days.0", {}, [](CampaignImages& i) { i.days[3] = 0x80; }},
        {"41 missions in the campaign", "M_Days.0",
         [&](CampaignDesc& d) {
             d.days.assign(3, fixture::DayDesc{"day", 0, std::vector<fixture::MissionDesc>(14, m)});
         },
         {}},
        {"days shorter than their counts", "M_Days.0", {}, [&](CampaignImages& i) { cutLast(i.days); }},
        {"names lacking a title", "M_DaysNames.0.Eng", {},
         [](CampaignImages& i) { i.names.resize(i.names.size() - std::strlen("Bonus run") - 1); }},
        {"names lacking a terminator", "M_DaysNames.0.Eng", {}, [&](CampaignImages& i) { cutLast(i.names); }},
        {"an empty names text", "M_DaysNames.0.Eng", {}, [](CampaignImages& i) { i.names.clear(); }},
        {"map names lacking an archive name", "M_MapNames.0", {}, [&](CampaignImages& i) { cutLast(i.mapNames); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CampaignDesc desc = TinyCampaign(0);
        // An empty std::function tests as false, so a case with {} skips that edit.
        if (k.desc) k.desc(desc);
        CampaignImages img = BuildCampaign(desc);
        if (k.bytes) k.bytes(img);
        // A new object for each case, so nothing from a load that broke off reaches the next one.
        Campaign c;
        EXPECT_FATAL(LoadCampaignFrom(c, 0, {img.campaign, img.days, img.names, img.mapNames, img.scores}),
                     std::string("Broken campaign data ") + k.resource + "!", "vornmisc");
    }
    // 40 missions are allowed, 16 in a day with the bonus.
    CampaignDesc full = TinyCampaign(0);
    // Two days of 15 regular missions and a bonus make 32, and the 8 of the last day fill up the
    // 40. Index 39 is therefore mission 39 - 32 = 7 of day 2, which is 0x0207.
    full.days.assign(2, fixture::DayDesc{"day", 0, std::vector<fixture::MissionDesc>(15, m), true, m});
    full.days.push_back(fixture::DayDesc{"day", 0, std::vector<fixture::MissionDesc>(8, m)});
    const CampaignImages img = BuildCampaign(full);
    Campaign c;
    LoadCampaignFrom(c, 0, {img.campaign, img.days, img.names, img.mapNames, img.scores});
    EXPECT_EQ(MissionFromIndex(c, 39), 0x0207);
}

} // namespace
