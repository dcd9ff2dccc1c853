/*
 * Runs single mission results through UpdateTopGunTable and checks three places they reach: the
 * campaign progress of the current pilot, the places kept in that pilot's options, and the bytes
 * of the topgun file. The fixture prepares a text table, a tiny campaign and a pilot named alice,
 * so a test adds only a result and, where it matters, a file written beforehand. The pilot and the
 * campaigns are global state, which is why they are set up and released around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/campaign.h"
#include "game/pilot_file.h"
#include "game/text_table.h"
#include "game/top_gun.h"
#include "game_test_base.h"
#include "support/campaign_writer.h"
#include "support/resource_fixture.h"
#include "support/top_gun_writer.h"

namespace {

using fixture::TopGunEntry;

constexpr MissionId kMission = 0x10000;    // campaign 1, day 0, mission 0: ordinal 0
constexpr MissionId kDayOneMission = 0x10100;  // ordinal 2

class TopGunTest : public GameDirTest {
protected:
    void SetUp() override
    {
        GameDirTest::SetUp();
        fixture::WriteBytes(dir() / "r" / "pstr.001", fixture::TextTableBytes(fixture::FixtureTexts()));
        // The text file has to be on disk before this call. Its text 25 is the name that the
        // default records carry.
        LoadTextTable(1);
        vorn::test::ArchiveWriter archive;
        fixture::AddCampaign(archive, fixture::BuildCampaign(fixture::TinyCampaign(1)));
        engine_.Open(archive);
        LoadCampaigns();
        SetPilotName(CurrentPilot(), "alice");
    }
    void TearDown() override
    {
        FreeCampaigns();
        GameDirTest::TearDown();
    }
    std::filesystem::path File() const { return dir() / "r" / "topgun.001"; }
    std::vector<TopGunEntry> Records() const { return fixture::ReadTopGunFile(fixture::ReadBytes(File())); }
    // Records after the given ones are filled with the default entry, so a test spells out only
    // the start of the table.
    void WriteTable(const std::vector<TopGunEntry>& first)
    {
        fixture::WriteBytes(File(), fixture::TopGunFileBytes(first, DefaultName()));
    }
    static std::string DefaultName() { return fixture::FixtureTexts()[25]; }
    static TopGunEntry Default() { return fixture::DefaultTopGunEntry(DefaultName()); }
    static CampaignProgress& Progress() { return CurrentPilot().campaigns[1]; }
    static std::array<int32_t, 4> Places() { return CurrentPilot().options.topGunPlaces; }
    static MissionResult Result(int32_t code, int32_t score, int32_t kills, int32_t steps)
    {
        MissionResult r;
        r.code = code;
        r.score = score;
        r.kills = kills;
        r.steps = steps;
        return r;
    }

    vorn::test::ResourceEngine engine_;
};

TEST_F(TopGunTest, TheFirstAskWritesTheDefaultTableAndAnswersItsLeaders)
{
    // No valid answer is -1, so an output that is left unwritten fails the checks below.
    int32_t score = -1, time = -1, kills = -1;
    GetMissionTopGun(kDayOneMission, &score, &time, &kills);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(time, 385216);
    EXPECT_EQ(kills, 0);
    EXPECT_EQ(fixture::ReadBytes(File()), fixture::TopGunFileBytes({}, DefaultName()));

    // The leaders are the first records of the mission's three lists.
    std::vector<TopGunEntry> first(kTopGunRecords, Default());
    // Ordinal 2 starts at record 40: ten overall records, then 15 for each of the two missions
    // before it, split into lists of five for score, time and kills.
    const int base = TopGunMissionBase(2);
    first[static_cast<size_t>(base)].score = 7000;
    // The better score in second place is not picked up: the answer stays 7000, because a list
    // counts as sorted and its first record as the leader.
    first[static_cast<size_t>(base + 1)].score = 9000;
    first[static_cast<size_t>(base + 5)].time = 1234;
    first[static_cast<size_t>(base + 10)].kills = 42;
    WriteTable(first);
    GetMissionTopGun(kDayOneMission, &score, &time, &kills);
    EXPECT_EQ(score, 7000);
    EXPECT_EQ(time, 1234);
    EXPECT_EQ(kills, 42);
}

TEST_F(TopGunTest, MissionsOutsideTheTableHaveNoLeadersAndNoUpdate)
{
    // After the default mission these are campaign 16, day 2 of campaign 1, and a third mission on
    // day 0 and on day 1.
    for (MissionId id : {kDefaultMission, 0x100000, 0x10200, 0x10002, 0x10102}) {
        SCOPED_TRACE(id);
        int32_t score = -1, time = -1, kills = -1;
        GetMissionTopGun(id, &score, &time, &kills);
        // Outputs left at their start values would add up to -3.
        EXPECT_EQ(score + time + kills, 0);
        UpdateTopGunTable(id, Result(kMissionWon, 100, 1, 10));
        EXPECT_FALSE(std::filesystem::exists(File()));
        EXPECT_FALSE(Pilots().dirty);
    }
    EXPECT_EQ(CurrentPilot().campaigns, DefaultPilotRecord().campaigns);
    // Campaign 0 is not loaded: its missions count the days of the first campaign.
    UpdateTopGunTable(0x00000, Result(kMissionWon, 100, 1, 10));
    EXPECT_TRUE(std::filesystem::exists(dir() / "r" / "topgun.000"));
}

TEST_F(TopGunTest, ALossBeforeAnyWinChangesOnlyPlaysTimeTotalsAndTheOverallList)
{
    UpdateTopGunTable(kMission, Result(kMissionFailed, 500, 3, 1000));
    const CampaignProgress& p = Progress();
    EXPECT_EQ(p.playRecord[0], 1u);
    EXPECT_EQ(p.timePlayed[0], 1000);
    EXPECT_EQ(p.bestScore[0], 0);
    EXPECT_EQ(p.mostKills[0], 0);
    EXPECT_EQ(p.bestTime[0], 0);
    EXPECT_EQ(p.totalTime, 1000);
    EXPECT_EQ(p.missionsWon, 0);
    EXPECT_TRUE(Pilots().dirty);
    // A total of 0 goes in front of the equal defaults.
    EXPECT_EQ(Places(), (std::array<int32_t, 4>{0, -1, -1, -1}));
    const std::vector<TopGunEntry> r = Records();
    ASSERT_EQ(r.size(), 610u);
    // An overall row holds grade, name, total score, total kills, total time and missions won.
    // After a first loss only the time differs from zero.
    EXPECT_EQ(r[0], (TopGunEntry{0, "alice", 0, 0, 1000, 0}));
    EXPECT_EQ(r[1], Default());
    for (int i = 10; i < 610; ++i) ASSERT_EQ(r[static_cast<size_t>(i)], Default()) << i;
}

TEST_F(TopGunTest, AWinEntersTheStoredBestsInEveryListOfTheMission)
{
    Progress().bestScore[2] = 200000;  // another mission's best counts in the total
    Progress().playRecord[2] = kMissionWonBit | 1;
    UpdateTopGunTable(kMission, Result(kMissionWon, 1500, 7, 2500));
    const CampaignProgress& p = Progress();
    EXPECT_EQ(p.playRecord[0], kMissionWonBit | 1);
    // The totals add up the stored bests: 200000 from the other mission and 1500 from this one.
    // The sum lies between 100000 and 500000, which gives grade 1.
    EXPECT_EQ(p.totalScore, 201500);
    EXPECT_EQ(p.totalKills, 7);
    EXPECT_EQ(p.missionsWon, 2);
    EXPECT_EQ(p.grade, 1);
    EXPECT_EQ(Places(), (std::array<int32_t, 4>{0, 0, 0, 0}));

    // The written bytes, by the layout.
    const std::vector<uint8_t> bytes = fixture::ReadBytes(File());
    ASSERT_EQ(bytes.size(), kTopGunFileSize);
    auto i32 = [&](size_t at) { return fixture::GetI32(bytes, at); };
    EXPECT_EQ(i32(0), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), "alice");
    // The name field covers bytes 4 to 35 and its last byte stays zero. The numbers follow from
    // byte 36.
    EXPECT_EQ(bytes[4 + 31], 0);
    EXPECT_EQ(i32(36), 201500);
    EXPECT_EQ(i32(40), 7);
    EXPECT_EQ(i32(44), 2500);
    EXPECT_EQ(i32(48), 2);
    const std::vector<TopGunEntry> r = Records();
    // Score, kills and time in a mission row belong to the mission, while the grade and the
    // missions won are those of the whole campaign.
    const TopGunEntry mission{1, "alice", 1500, 7, 2500, 2};
    EXPECT_EQ(r[10], mission);       // best score
    EXPECT_EQ(r[11], Default());
    EXPECT_EQ(r[15], mission);       // best time: 2500 beats 385216
    EXPECT_EQ(r[20], mission);       // most kills
    EXPECT_EQ(r[25], Default());     // the next mission's lists
}

TEST_F(TopGunTest, ATotalEqualToTheFifthTakesFifthPlace)
{
    std::vector<TopGunEntry> overall;
    // The totals run from 900 down to 0, so p4 holds 500. Alice's 500 goes in front of it at index
    // 4, and p9 drops out.
    for (int i = 0; i < 10; ++i) overall.push_back({0, "p" + std::to_string(i), 900 - 100 * i, 0, 0, 0});
    WriteTable(overall);
    Progress().bestScore[1] = 500;
    Progress().playRecord[1] = kMissionWonBit | 1;
    UpdateTopGunTable(kMission, Result(kMissionFailed, 0, 0, 10));
    EXPECT_EQ(Places()[kPlaceOverall], 4);
    const std::vector<TopGunEntry> r = Records();
    EXPECT_EQ(r[3].name, "p3");
    EXPECT_EQ(r[4], (TopGunEntry{0, "alice", 500, 0, 10, 1}));
    EXPECT_EQ(r[5].name, "p4");
    EXPECT_EQ(r[9].name, "p8");  // the last falls off
}

TEST_F(TopGunTest, ALossBelowAllTenLeavesTheFileUntouched)
{
    std::vector<TopGunEntry> overall(10, {0, "best", 1000, 0, 0, 0});
    WriteTable(overall);
    const std::vector<uint8_t> before = fixture::ReadBytes(File());
    // The 900 does not count: a loss without an earlier win stores no best, so alice's total is 0
    // against ten rows of 1000.
    UpdateTopGunTable(kMission, Result(kMissionFailed, 900, 0, 10));
    EXPECT_EQ(Places(), (std::array<int32_t, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(fixture::ReadBytes(File()), before);
    EXPECT_EQ(Progress().playRecord[0], 1u);
}

TEST_F(TopGunTest, BestsAfterTheFirstWinAreKeptAndEnteredAgain)
{
    UpdateTopGunTable(kMission, Result(kMissionWon, 1000, 5, 3000));
    UpdateTopGunTable(kMission, Result(kMissionWon, 400, 9, 3500));
    // This refers to the live record, so the checks after the third play see its new values.
    CampaignProgress& p = Progress();
    EXPECT_EQ(p.bestScore[0], 1000);
    EXPECT_EQ(p.mostKills[0], 9);
    EXPECT_EQ(p.bestTime[0], 3000);
    EXPECT_EQ(p.playRecord[0], kMissionWonBit | 2);
    std::vector<TopGunEntry> r = Records();
    EXPECT_EQ(r[10].score, 1000);  // the stored best again, in front of the equal one
    EXPECT_EQ(r[11].score, 1000);
    EXPECT_EQ(r[20].kills, 9);
    EXPECT_EQ(r[21].kills, 5);

    // After the first win a lost play's better values become bests too.
    UpdateTopGunTable(kMission, Result(kMissionFailed, 2000, 0, 100));
    EXPECT_EQ(p.bestScore[0], 2000);
    EXPECT_EQ(p.bestTime[0], 100);
    // Every play adds its time, won or lost: 3000 + 3500 + 100.
    EXPECT_EQ(p.timePlayed[0], 6600);
    r = Records();
    EXPECT_EQ(r[12], Default()) << "a loss enters no mission list";
    EXPECT_EQ(r[10].score, 1000);
}

TEST_F(TopGunTest, AShortOrBrokenFileFillsOnlyItsLength)
{
    std::vector<uint8_t> bytes = fixture::TopGunFileBytes({{3, "old", 77, 1, 2, 3}}, DefaultName());
    // The cut at byte 92 keeps the second record's grade, name and score. Its time would start at
    // byte 96 and has to come from the defaults.
    bytes.resize(52 + 40);  // the first record and most of the second
    for (size_t i = 56; i < 88; ++i) bytes[i] = 'x';  // a name without its terminator
    fixture::WriteBytes(File(), bytes);
    TopGunTable table;
    LoadTopGunTable(1, table);
    EXPECT_EQ(table[0].score, 77);
    // The string is read up to the first zero, so the loader must end the name itself: 32 stored
    // characters leave 31.
    EXPECT_EQ(std::string(table[1].name.data()), std::string(31, 'x'));
    EXPECT_EQ(table[1].kills, 0) << "the file's bytes up to its end";
    EXPECT_EQ(table[1].time, kTopGunDefaultTime) << "the defaults after it";
    EXPECT_EQ(table[2].time, kTopGunDefaultTime);
    EXPECT_EQ(std::string(table[2].name.data()), DefaultName());
}

TEST_F(TopGunTest, ThePlaysCountStopsBeforeTheWonBit)
{
    // The count fills the low 16 bits. One more play would carry out of them, so the record has to
    // stay as it is.
    Progress().playRecord[0] = 0xFFFF;
    UpdateTopGunTable(kMission, Result(kMissionFailed, 0, 0, 1));
    EXPECT_EQ(Progress().playRecord[0], 0xFFFFu);
    EXPECT_EQ(Progress().missionsWon, 0);
}

TEST(TopGunGrade, GradesAtTheThresholds)
{
    EXPECT_EQ(TopGunGrade(99999), 0);
    EXPECT_EQ(TopGunGrade(100000), 1);
    EXPECT_EQ(TopGunGrade(500000), 2);
    EXPECT_EQ(TopGunGrade(999999), 2);
    EXPECT_EQ(TopGunGrade(1000000), 3);
    // A negative total must fall into the lowest grade.
    EXPECT_EQ(TopGunGrade(-5), 0);
}

} // namespace
