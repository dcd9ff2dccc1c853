// The briefing room over a three-day campaign: the day's entries by the
// progress and the number of players, the day bar's cells, buttons and hit
// rectangles, the Left and Right permissions and day clicks, and whole room
// runs with scripted keys and a recording movie: what a played mission
// stores, and the ways back that store nothing.
#include "briefing_fixture.h"

#include "engine/system/fatal.h"
#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "frontend/hub/hub_screen.h"
#include "game/frame_exchange.h"
#include "support/fatal_expect.h"
#include "support/frame_checksum.h"
#include "support/png_dump.h"

namespace {

using namespace briefing_test;

// Lets tests call the menu and day bar builders directly, without a room run that would choose a
// campaign: the constructor points the room and the frontend at campaign 2. Runs of the whole room
// set their own campaign by the id they are given.
class BriefingRoomTest : public BriefingFixture {
protected:
    BriefingRoomTest()
    {
        Briefing().campaign = &Find(2);
        CurrentFrontend().briefingCampaign = &Find(2);
    }
    ~BriefingRoomTest() override
    {
        // This body runs before the base class destroys its members, so the hub is still there for
        // the bar. It also runs after tests that built no bar.
        FreeDayBar(hub_.get());
        Briefing().campaign = nullptr;
    }
    static const MenuFieldRec& Field(int i) { return Briefing().fields[static_cast<size_t>(i)]; }
    // A field may have no text; building a string from a null pointer would be undefined.
    static std::string Text(int i) { return Field(i).text ? Field(i).text : ""; }

    // Runs the day's menu once with the day bar, answering its first input
    // with act.
    int32_t RunMenuOnce(int32_t day, std::function<void()> act, int32_t* command)
    {
        BuildMissionMenu(day, hub_.get());
        MenuHeader header = BriefingMenuHeader(hub_.get(), 1);
        Menu menu(Briefing().fieldCount, Briefing().fields.data(), &header);
        react_.OnMenu(std::move(act));
        int32_t tag = 0;
        *command = -99;
        const int32_t r = RunBriefingMenu(&tag, command, &menu, hub_.get(), 1);
        menu.Close();
        return r;
    }
};

// Fields 0 and 1 are the day's title and the war update, so mission m sits in field 2 + m and
// carries the id m + 1. Two wins of day 0's three regular missions open the next day, while the
// bonus needs all three. A mission for fewer players than are present is greyed like a locked one.
TEST_F(BriefingRoomTest, DayEntriesFollowTheProgressAndThePlayers)
{
    struct Entry {
        int32_t kind, font;
    };
    // The font shows the state: 1 for open, 0 for won, 2 for greyed. A won mission stays a button
    // and can be chosen again; a greyed one is a static field.
    constexpr Entry kOpen{MFK_BUTTON, 1}, kDone{MFK_BUTTON, 0}, kGrey{MFK_STATIC, 2};
    struct Case {
        const char* what;
        std::vector<int> won;
        int players;
        int32_t day;
        std::vector<Entry> entries; // the missions, bonus last
        bool previous, next;
    };
    const std::vector<Case> cases = {
        {"nothing done", {}, 1, 0, {kOpen, kOpen, kOpen, kGrey}, false, false},
        {"two of three: the next day opens, the bonus stays greyed", {kA1, kA3}, 1, 0, {kDone, kOpen, kDone, kGrey},
         false, true},
        {"three of three: the bonus opens", {kA1, kA2, kA3}, 1, 0, {kDone, kDone, kDone, kOpen}, false, true},
        {"a one-player mission with two players", {}, 2, 0, {kOpen, kOpen, kGrey, kGrey}, false, false},
        {"the middle day", {kN1}, 1, 1, {kDone, kOpen}, true, true},
        {"the last day", {kN1, kN2, kD1}, 1, 2, {kDone}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurrentPilot().campaigns[2] = CampaignProgress{};
        // The play record is indexed across the whole campaign with bonus missions counted in: N1,
        // the first mission of day 1, is entry 4 because day 0 takes 0 to 3.
        for (int k : c.won) Progress(2).playRecord[static_cast<size_t>(k)] |= kMissionWonBit;
        SetExchangePlayers(c.players, 0);
        BuildMissionMenu(c.day, hub_.get());
        // Restored before the checks, since a failing ASSERT leaves the test at once and the
        // player count would stay changed for later tests.
        RestoreExchangePlayers();
        ASSERT_EQ(Briefing().fieldCount, 2 + static_cast<int32_t>(c.entries.size()));
        for (size_t m = 0; m < c.entries.size(); ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(Field(2 + static_cast<int>(m)).kind, c.entries[m].kind);
            EXPECT_EQ(Field(2 + static_cast<int>(m)).font, c.entries[m].font);
            EXPECT_EQ(Field(2 + static_cast<int>(m)).id, static_cast<int32_t>(m) + 1);
            EXPECT_EQ(Field(2 + static_cast<int>(m)).y, m == 0 ? 20 : 7);
        }
        EXPECT_EQ(Briefing().previousAllowed, c.previous);
        EXPECT_EQ(Briefing().nextAllowed, c.next);
    }
    // The last case's wins are still stored here, but they lie in days 1 and 2 and leave day 0's
    // title, war update and positions as they are. Field 5 is the bonus, the fourth mission.
    BuildMissionMenu(0, hub_.get());
    EXPECT_EQ(Text(0), "Day 1: Dawn");
    EXPECT_EQ(Field(0).kind, MFK_STATIC);
    EXPECT_EQ(Field(0).placement, 0x33);
    EXPECT_EQ(Field(0).y, 25);
    EXPECT_EQ(Text(1), "War update");
    EXPECT_EQ(Field(1).id, kCommandWarUpdate);
    EXPECT_EQ(Field(1).hotKey, 0x16);
    EXPECT_EQ(Field(1).y, 50);
    EXPECT_EQ(Text(5), "B1");
    EXPECT_EQ(Field(2).marginX, 440);
    EXPECT_EQ(Field(2).placement, 0x23);
}

// The bonus counts towards the limit: 14 regular missions and one bonus make 15.
TEST_F(BriefingRoomTest, ADayOfMoreThanFourteenMissionsIsBrokenCampaignData)
{
    fixture::CampaignDesc big;
    big.id = 5;
    fixture::DayDesc day{"Long", 0, {}};
    for (int i = 0; i < 14; ++i) day.missions.push_back({"L" + std::to_string(i), "L", "", 0x100});
    day.bonus = true;
    day.bonusMission = {"LB", "L", "", 0x100};
    big.days = {day};
    vorn::test::ArchiveWriter a;
    fixture::AddCampaign(a, fixture::BuildCampaign(big));
    engine_.Open(a, "big.rta");
    LoadCampaigns();
    // Campaign 5 exists only after the second LoadCampaigns, so the lookup cannot come earlier.
    Briefing().campaign = &Find(5);
    EXPECT_FATAL(BuildMissionMenu(0, hub_.get()), "Broken campaign data M_Days.5!", "vn_brief");
    Briefing().campaign = &Find(2);
}

// A cell is as wide as its label or 12 pixels per mission, whichever is more, and cells stand 10
// apart. With a label 20 wide the cells are 48, 24 and 20; with two gaps that makes 112, and the
// first cell starts at (640 - 112) / 2 = 264.
TEST_F(BriefingRoomTest, TheDayBarLaysTheCellsOutCentredWithTheirButtons)
{
    Win(2, {kA1});
    BuildDayBar(hub_.get());
    BuildMissionMenu(0, hub_.get());
    const DayBar& bar = Briefing().dayBar;
    Font* font3 = hub_->GetFont(3);
    const int32_t lw = font3->TextWidth("D 1");
    const int32_t lh = font3->TextHeight("D 1");
    ASSERT_EQ(bar.cellWidths.size(), 3u);
    // Day 0 has four missions, days 1 and 2 two and one.
    const std::vector<int32_t> widths = {std::max(lw, 48), std::max(lw, 24), std::max(lw, 12)};
    EXPECT_EQ(bar.cellWidths, widths);
    const int32_t total = widths[0] + widths[1] + widths[2] + 20;
    int32_t x = (640 - total) / 2;
    for (size_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        // Each hit rectangle reaches 5 pixels past its cell on both sides, half the gap, so
        // neighbouring rectangles meet with no dead strip between them.
        EXPECT_EQ(bar.hits[d].x, x - 5);
        EXPECT_EQ(bar.hits[d].y, 450);
        EXPECT_EQ(bar.hits[d].w, widths[d] + 10);
        EXPECT_EQ(bar.hits[d].h, 40);
        EXPECT_EQ(bar.labelSprites[d]->x, x + (widths[d] - lw) / 2);
        EXPECT_EQ(bar.labelSprites[d]->y, 450);
        // One above the bar's own 0x2000 at the least, and different for each label.
        EXPECT_EQ(bar.labelSprites[d]->priority, 0x2001 + static_cast<int32_t>(d));
        // Label row transparent, the buttons centred under it.
        EXPECT_EQ(bar.bar->pixels[static_cast<size_t>(x + widths[d] / 2)], 0);
        const int32_t first = x + (widths[d] - 12 * Find(2).days[d].MissionCount()) / 2;
        // The first pixel row under the label; the check reads column 5 of each 12-pixel button
        // there.
        const size_t row = static_cast<size_t>(lh) * 640;
        // Day 0: A1 done, A2 and A3 open, the bonus locked; later days locked.
        const std::vector<uint8_t> frames = d == 0 ? std::vector<uint8_t>{41, 40, 40, 42}
                                                   : std::vector<uint8_t>(d == 1 ? 2 : 1, 42);
        for (size_t m = 0; m < frames.size(); ++m)
            EXPECT_EQ(bar.bar->pixels[row + static_cast<size_t>(first) + 12 * m + 5], frames[m]) << m;
        x += widths[d] + 10;
    }
    EXPECT_EQ(bar.barSprite->x, 0);
    EXPECT_EQ(bar.barSprite->y, 450);
    EXPECT_EQ(bar.barSprite->priority, 0x2000);
    // The frontend holds the same sprites as the bar, so code outside the room can hide them, as
    // the test with the real movie checks.
    EXPECT_EQ(CurrentFrontend().briefingDayBar, bar.barSprite);
    EXPECT_EQ(CurrentFrontend().briefingDayLabels, bar.labelSprites);
    // The shown day's label in font 4, the others in font 3.
    EXPECT_EQ(bar.labels[0]->font, hub_->GetFont(4));
    EXPECT_EQ(bar.labels[1]->font, hub_->GetFont(3));
}

TEST_F(BriefingRoomTest, LeftAndRightPassOnlyWhileAllowedAndOnlyOpenDaysTakeClicks)
{
    BuildDayBar(hub_.get());
    // A copy, because the bar is freed and built again below. It stays valid for the new bar: cell
    // widths depend on labels and mission counts, not on progress.
    const RectXYWH day1 = Briefing().dayBar.hits[1];
    int32_t command = 0;
    // Day 0 with nothing done: Left, Right and a click on the locked day 1
    // are dropped; Esc ends the menu.
    EXPECT_EQ(RunMenuOnce(
                  0,
                  [&] {
                      Reactor::Key(kLeft);
                      Reactor::Key(kRight);
                      Reactor::Click(day1.x + 6, day1.y + 2, 2);
                      Reactor::Key(kEsc);
                  },
                  &command),
              0);
    // Also holds when the menu leaves the command at the -99 it was preset to.
    EXPECT_LT(command, 1);
    Win(2, {kA1, kA2});
    // Built anew so that the bar matches the two wins, which open day 1.
    FreeDayBar(hub_.get());
    BuildDayBar(hub_.get());
    EXPECT_EQ(RunMenuOnce(0, [] { Reactor::Key(kRight); }, &command), 2);
    EXPECT_EQ(RunMenuOnce(0, [&] { Reactor::Click(day1.x + 6, day1.y + 2, 2); }, &command), 0x101);
    EXPECT_EQ(RunMenuOnce(1, [] { Reactor::Key(kLeft); }, &command), 1);
}

// The room returns day and mission without the campaign, here 0x101, while the archives are opened
// with the full id 0x20101, campaign 2 in the upper half. Levels are stored from zero, so key 3
// gives difficulty 2.
TEST_F(BriefingRoomTest, PlayingAtLevelThreeStoresTheChoiceAndReturnsIt)
{
    Win(2, {kA1, kA2});
    Progress(2).currentDay = 1;
    Progress(2).currentMission = 1;
    Progress(2).difficulty = 0;
    CurrentPilot().options.currentCampaign = 2;
    MissionParams params;
    // Odd values set beforehand show that the room overwrites both fields: the flag becomes 0
    // outside bonus mode and the ship choice becomes -1.
    params.bonusFlag = 7;
    params.shipChoice[0] = 4;
    react_.OnMenu([] { Reactor::Key(kEnter); }) // N2, the current mission, is selected
        .OnPage([] { Reactor::Key(kEnter); })
        .OnMenu([] { Reactor::Key(kDigit3); });
    EXPECT_EQ(RunBriefingRoom(hub_.get(), nullptr, 2, &params), (1 << 8) | 1);
    // Mode 1 is the mission's own briefing; the war update is requested with mode 0.
    EXPECT_EQ(movies, (std::vector<MovieCall>{{1, 1, 1}}));
    EXPECT_EQ(opened, (std::vector<MissionId>{(2 << 16) | (1 << 8) | 1}));
    // One open and one close: the room gives back the archives it opened.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Progress(2).currentDay, 1);
    EXPECT_EQ(Progress(2).currentMission, 1);
    EXPECT_EQ(Progress(2).difficulty, 2);
    EXPECT_TRUE(Pilots().dirty);
    EXPECT_EQ(params.bonusFlag, 0);
    EXPECT_EQ(params.shipChoice[0], -1);
    EXPECT_EQ(CurrentFrontend().briefingDayBar, nullptr);
}

// Each way back leads to the day's menu, where Esc then leaves the room with -1. Refused archives
// leave the movie list empty, so the archives are opened before the movie starts.
TEST_F(BriefingRoomTest, WaysBackStoreNothingAndFadeTheMenuInAgain)
{
    struct Case {
        const char* what;
        int32_t accept;
        bool archives;
        bool levelMenu; // the level menu opens and takes Esc
        size_t moviesPlayed;
    };
    const std::vector<Case> cases = {
        {"declined movie", 0, true, false, 1},
        {"archives refused at the prompt", 1, false, false, 0},
        {"Esc in the level menu", 1, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurrentPilot().campaigns[2] = CampaignProgress{};
        // A level other than the default, so that comparing the whole progress below would also
        // show a reset.
        Progress(2).difficulty = 3;
        Pilots().dirty = false;
        movies.clear();
        acceptMovie = c.accept;
        archivesOpen = c.archives;
        bool fadeBack = false;
        react_.OnMenu([] { Reactor::Key(kDown); Reactor::Key(kEnter); }) // A2
            .OnPage([] { Reactor::Key(kSpace); });
        // Steps are taken strictly in order, so this one may be queued only where the level menu
        // really opens; otherwise it would answer the day's menu and the last step would wait in
        // vain.
        if (c.levelMenu) react_.OnMenu([] { Reactor::Key(kEsc); });
        react_.OnMenu([&] {
            // Read inside the action, while the menu has just begun to take input; after the run
            // the fade would be over.
            fadeBack = BriefingFadeInPending();
            EXPECT_EQ(Briefing().day, 0);
            Reactor::Key(kEsc);
        });
        EXPECT_EQ(RunBriefingRoom(hub_.get(), nullptr, 2, nullptr), -1);
        // An unused step would mean that the menu did not come back, and it would spill into the
        // next case.
        EXPECT_TRUE(react_.Done());
        EXPECT_TRUE(fadeBack);
        EXPECT_EQ(movies.size(), c.moviesPlayed);
        EXPECT_EQ(Progress(2), CampaignProgress{.difficulty = 3});
        EXPECT_FALSE(Pilots().dirty);
    }
}

// One menu run instead of two shows that no level menu opened. Level two is stored as 1, counted
// from zero, and this bonus campaign sets the bonus flag.
TEST_F(BriefingRoomTest, WithoutTheDifficultyMenuTheLevelIsTwo)
{
    CurrentPilot().options.currentCampaign = 3;
    MissionParams params;
    react_.OnMenu([] { Reactor::Key(kEnter); }).OnPage([] { Reactor::Key(kEnter); });
    const int32_t runsBefore = Briefing().menuRuns;
    EXPECT_EQ(RunBriefingRoom(hub_.get(), nullptr, 3, &params), 0);
    EXPECT_EQ(Briefing().menuRuns, runsBefore + 1);
    EXPECT_EQ(Progress(3).difficulty, 1);
    EXPECT_EQ(params.bonusFlag, 1);
}

// Two wins on day 0 let Right pass to day 1. Playing the war update brings the same day back,
// which is why day 1 is noted twice before the click leads to day 0.
TEST_F(BriefingRoomTest, TheWarUpdatePlaysForTheShownDayAndDaysChangeByKeyAndClick)
{
    Win(2, {kA1, kA2});
    std::vector<int32_t> days;
    react_.OnMenu([] { Reactor::Key(kRight); })
        .OnMenu([&] {
            days.push_back(Briefing().day);
            // The war-update button is selected on a new day.
            Reactor::Key(kEnter);
        })
        .OnMenu([&] {
            days.push_back(Briefing().day);
            // Looked up inside the action, because the room builds its own bar and none exists
            // when the steps are queued.
            const RectXYWH d0 = Briefing().dayBar.hits[0];
            Reactor::Click(d0.x + 6, d0.y + 2, 2);
        })
        .OnMenu([&] {
            days.push_back(Briefing().day);
            Reactor::Click(300, 100, 8); // the right button cancels
        });
    EXPECT_EQ(RunBriefingRoom(hub_.get(), nullptr, 2, nullptr), -1);
    EXPECT_EQ(days, (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(movies, (std::vector<MovieCall>{{0, 1, 0}}));
}

// The campaign has days 0 to 2, so the stored 7 falls back to 0. Id 9 matches no campaign and the
// list starts with campaign 0.
TEST_F(BriefingRoomTest, AStoredDayPastTheLastShowsTheFirstAndAnUnknownCampaignTheFirstOfTheList)
{
    Progress(2).currentDay = 7;
    react_.OnMenu([] {
        EXPECT_EQ(Briefing().day, 0);
        EXPECT_EQ(Briefing().campaign->id, 2);
        Reactor::Key(kEsc);
    });
    EXPECT_EQ(RunBriefingRoom(hub_.get(), nullptr, 2, nullptr), -1);
    react_.OnMenu([] {
        EXPECT_EQ(Briefing().campaign->id, 0);
        Reactor::Key(kEsc);
    });
    EXPECT_EQ(RunBriefingRoom(hub_.get(), nullptr, 9, nullptr), -1);
}

// Left on the first page shows A1 again but counts as a new page, so it needs a step of its own.
// Right then goes through A2 and A3 and skips the bonus, still locked with two wins of three. N1
// belongs to day 1, and the menu opens on that day after the way back.
TEST_F(BriefingRoomTest, TheJournalWalksOverDaysAndTheMenuFollows)
{
    Win(2, {kA1, kA2});
    std::vector<std::string> titles;
    react_.OnMenu([] { Reactor::Key(kEnter); }) // A1
        .OnPage([&] {
            titles.push_back(CurrentJournal().texts[0]);
            Reactor::Key(kLeft); // none before (0, 0): the same page
        })
        .OnPage([&] {
            titles.push_back(CurrentJournal().texts[0]);
            Reactor::Key(kRight);
        })
        .OnPage([] { Reactor::Key(kRight); })  // A3
        .OnPage([] { Reactor::Key(kRight); })  // past the closed bonus: N1
        .OnPage([&] {
            titles.push_back(CurrentJournal().texts[0]);
            Reactor::Key(kA); // back
        })
        .OnMenu([&] {
            EXPECT_EQ(Briefing().day, 1);
            Reactor::Key(kEsc);
        });
    EXPECT_EQ(RunBriefingRoom(hub_.get(), nullptr, 2, nullptr), -1);
    EXPECT_EQ(titles, (std::vector<std::string>{"A1", "A1", "N1"}));
}

// With two players the set-up's answer decides: -1 leads back to the menu, hence the fourth step,
// while an id ends the room. The set-up gets the full id, 2 << 16 for day 0 and mission 0, and the
// room returns only its lower part, 0.
TEST_F(BriefingRoomTest, WithSeveralPlayersTheSetUpGetsTheChoiceAndAFailureReturnsToTheMenu)
{
    SetExchangePlayers(2, 0);
    setupResult = -1;
    react_.OnMenu([] { Reactor::Key(kEnter); })
        .OnPage([] { Reactor::Key(kEnter); })
        .OnMenu([] { Reactor::Key(kDigit3); })
        .OnMenu([] { Reactor::Key(kEsc); });
    EXPECT_EQ(RunBriefingRoom(hub_.get(), nullptr, 2, nullptr), -1);
    EXPECT_EQ(setups, (std::vector<std::pair<int32_t, int32_t>>{{2 << 16, 2}}));
    // The level was known: the choice stays stored.
    EXPECT_EQ(Progress(2).difficulty, 2);
    // The second run succeeds with the id the set-up hands back, so it needs no step for a
    // returning menu.
    setupResult = 2 << 16;
    react_.OnMenu([] { Reactor::Key(kEnter); })
        .OnPage([] { Reactor::Key(kEnter); })
        .OnMenu([] { Reactor::Key(kDigit3); });
    EXPECT_EQ(RunBriefingRoom(hub_.get(), nullptr, 2, nullptr), 0);
    RestoreExchangePlayers();
}

// The palette's level (0 to 256) by its brightest source entry.
int32_t PaletteLevel(const PaletteSystem& palette)
{
    size_t best = 0;
    for (size_t i = 0; i < 768; ++i)
        if (palette.Source()[i] > palette.Source()[best]) best = i;
    return palette.Source()[best] ? (palette.Current()[best] * 256 + palette.Source()[best] / 2) / palette.Source()[best]
                                  : 0;
}

TEST_F(BriefingRoomTest, TheMenuFadesInOverEightStepsAndBackFromAPageOutOverFour)
{
    std::vector<int32_t> levels;
    bool recording = false;
    react_.everyPass = [&] {
        const int32_t level = PaletteLevel(screen_.palette);
        // Only changes are noted, so the list tells the steps of the fade but not how long each
        // lasted.
        if (recording && (levels.empty() || levels.back() != level)) levels.push_back(level);
    };
    react_.OnMenu([] { Reactor::Key(kEnter); })
        .OnPage([&] {
            // Recording starts at the page, which keeps the menu's first fade in out of the list;
            // the page's own full level is the first entry.
            recording = true;
            Reactor::Key(kA);
        })
        .OnMenu([] {})
        .When([] { return !BriefingFadeInPending(); }, [] { Reactor::Key(kEsc); });
    EXPECT_EQ(RunBriefingRoom(hub_.get(), nullptr, 2, nullptr), -1);
    // Out in four steps from the page, then in again in eight (levels close
    // to k x 64 and k x 32, the palette's rounding aside).
    const std::vector<int32_t> want = {256, 192, 128, 64, 0, 32, 64, 96, 128, 160, 192, 224, 256};
    ASSERT_EQ(levels.size(), want.size()) << ::testing::PrintToString(levels);
    // The tolerance of 8 is a quarter of the smallest step, 32, so a wrong or missing step cannot
    // pass as rounding.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(levels[i], want[i], 8) << i;
}

TEST_F(BriefingRoomTest, ThroughTheHubsDoorTheRealBriefingMoviePlaysAndTheChoiceComesBack)
{
    // Puts the real movie in place of the recording fake; the archives and the set-up stay faked.
    CurrentBriefingServices().playMovie = DefaultBriefingServices().playMovie;
    CurrentPilot().options.currentCampaign = 2;
    int32_t start = 0;
    // Makes a condition that holds once more than n passes have gone by since start. It reads
    // start by reference, because the page's action sets it only during the run, and keeps its own
    // copy of n.
    auto after = [&](int n) { return [&, n] { return react_.passes > start + n; }; };
    react_.OnMenu([] { Reactor::Key(kEnter); })
        .OnPage([&] {
            start = react_.passes;
            Reactor::Key(kEnter);
        })
        // The movie: a key skips to its end picture, the next accepts.
        .When(after(80), [&] {
            EXPECT_TRUE(CurrentFrontend().briefingDayBar->IsHidden());
            Reactor::Key(kSpace);
        })
        .When(after(120), [] { Reactor::Key(kEnter); })
        .OnMenu([] { Reactor::Key(kDigit3); });
    EXPECT_EQ(BriefingDoor("Briefing", hub_.get(), nullptr), 0);
    EXPECT_EQ(Progress(2).difficulty, 2);
    EXPECT_TRUE(Pilots().dirty);
    react_.OnMenu([] { Reactor::Key(kEsc); });
    // The door takes its campaign from the pilot's options and reports leaving without a choice as
    // 0xFFFF, where the room itself returns -1.
    EXPECT_EQ(BriefingDoor("Briefing", hub_.get(), nullptr), 0xFFFF);
}

constexpr uint32_t kBriefingMenuFrame = fixture::BriefingScene::kMenuFrameChecksum;

TEST_F(BriefingRoomTest, TheRenderedMenuWithItsDayBarMatchesItsFrame)
{
    fixture::BriefingScene::PrepareMenu();
    uint32_t sum = 0;
    // The empty step waits for the menu to run; without it the fade could count as finished before
    // it had begun. The frame is then taken at full brightness.
    react_.OnMenu([] {}).When([] { return !BriefingFadeInPending(); },
                              [&] {
                                  sum = Grab("briefing_menu.png", kBriefingMenuFrame);
                                  Reactor::Key(kEsc);
                              });
    EXPECT_EQ(RunBriefingRoom(hub_.get(), nullptr, 2, nullptr), -1);
    // Compared as text, so that a mismatch prints both checksums in readable form.
    EXPECT_EQ(testsupport::ChecksumText(sum), testsupport::ChecksumText(kBriefingMenuFrame)) << "see briefing_menu.png";
}

// Runs without the fixture, so the answer for this id must not need a loaded campaign.
TEST(MissionFlagsTest, TheDefaultMissionHasNoFlags) { EXPECT_EQ(GetMissionFlags(-2), 0u); }

} // namespace
