// The mission journal page: which input takes which action, the texts of the
// mission's results (times without the hour, the pilot's identity), the
// top-gun cells (first word of a name, the pilot's own entry highlighted only
// where it belongs), the previous and next searches, and the rendered page.
#include "briefing_fixture.h"

#include "support/frame_checksum.h"
#include "support/png_dump.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

using namespace briefing_test;

// Each test runs the journal page of campaign 2 through Page, which plays a scripted input and
// hands back the action the page chose. Progress, options and table_ have to be filled before that
// call, because the page builds its texts and cells from them. The view stays readable through
// CurrentJournal after the page has closed, and the checks rely on that.
class JournalTest : public BriefingFixture {
protected:
    // Queues act before the run, because RunJournalPage returns only when some input has ended the
    // page. So act has to contain such an input, mostly Esc here.
    int32_t Page(int32_t day, int32_t mission, std::function<void()> act, int fromMenu = 0)
    {
        react_.OnPage(std::move(act));
        return RunJournalPage(Find(2), table_, day, mission, fromMenu, hub_.get());
    }
    static void Name(TopGunRecord& r, const char* name)
    {
        // The copy below leaves out the terminating zero, so this fill supplies it and also clears
        // the rest of a longer earlier name. The name must therefore be shorter than the field.
        r.name.fill(0);
        std::memcpy(r.name.data(), name, std::strlen(name));
    }
    TopGunTable table_{};
};

TEST_F(JournalTest, KeysAndButtonsChooseTheAction)
{
    struct Case {
        const char* what;
        std::function<void()> input;
        int32_t action;
    };
    const std::vector<Case> cases = {
        {"Enter", [] { Reactor::Key(kEnter); }, kJournalPlay},
        {"Space", [] { Reactor::Key(kSpace); }, kJournalPlay},
        {"the left button", [] { Reactor::Click(100, 100, 2); }, kJournalPlay},
        {"Left", [] { Reactor::Key(kLeft); }, kJournalPrevious},
        {"Right", [] { Reactor::Key(kRight); }, kJournalNext},
        {"another key", [] { Reactor::Key(kA); }, kJournalBack},
        {"Esc", [] { Reactor::Key(kEsc); }, kJournalBack},
        {"the right button", [] { Reactor::Click(100, 100, 8); }, kJournalBack},
        {"F1 and a release stay, then Right",
         [] {
             // None of the first inputs may end the page. If the release of Enter counted as a
             // press, the result would be kJournalPlay instead of kJournalNext.
             Reactor::Key(kF1);
             OnKeyEvent(0, kEnter);
             SetMouseCursor(10, 10);
             OnMouseEvent(1, 3, 3); // a move is no action
             Reactor::Key(kRight);
         },
         kJournalNext},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Page(0, 0, c.input), c.action);
        EXPECT_FALSE(CurrentJournal().open);
    }
}

TEST_F(JournalTest, TheTextsShowThePilotsResultsInTheMission)
{
    CampaignProgress& p = Progress(2);
    // One value holds both the won bit and the number of plays, which the page shows apart as
    // "Won" and "Played: 5".
    p.playRecord[kA2] = kMissionWonBit | 5;
    p.bestScore[kA2] = 1234;
    // Times count 108 ticks a second: 388800 is 3600 * 108, one full hour, and 65 * 108 adds 65
    // seconds. The page drops the hour and shows 01:05.
    p.bestTime[kA2] = 388800 + 65 * 108;
    p.mostKills[kA2] = 9;
    p.grade = 2;
    Page(0, 1, [] { Reactor::Key(kEsc); });
    const JournalView& v = CurrentJournal();
    EXPECT_EQ(v.texts[0], "A2");
    EXPECT_EQ(v.texts[1], "Won");
    EXPECT_EQ(v.texts[2], "Played: 5");
    EXPECT_EQ(v.texts[6], "1234");
    EXPECT_EQ(v.texts[7], "01:05");
    EXPECT_EQ(v.texts[8], "9");
    // The identity is the digits of the pilot's file name in upper case.
    std::string file = PilotFileName("Ann");
    // The file name ends in eight digits and four more characters, so the digits start twelve from
    // the end. They can include letters, hence the change to upper case.
    std::string digits = file.substr(file.size() - 12, 8);
    std::transform(digits.begin(), digits.end(), digits.begin(), [](unsigned char ch) { return std::toupper(ch); });
    EXPECT_EQ(v.texts[13], "Captain Ann, ID#" + digits);
    EXPECT_EQ(PilotIdText("Ann"), "ID#" + digits);

    // The third mission of the day has no results, so it shows the texts for a zero record.
    Page(0, 2, [] { Reactor::Key(kEsc); });
    EXPECT_EQ(CurrentJournal().texts[1], "Not won");
    EXPECT_EQ(CurrentJournal().texts[7], "00:00");
}

TEST_F(JournalTest, TopGunCellsShowFirstWordsAndThePilotOnlyOnItsCurrentPage)
{
    // Mission A2 (k = 1): score list e = 0 "Bob Ray", e = 2 the pilot; the
    // time list's first entry is another pilot although the place says 0.
    const int base = TopGunMissionBase(kA2);
    // A mission has fifteen cells in three lists of five: offsets 0 to 4 are the score list, 5 to
    // 9 the time list and 10 to 14 the third. Offset 2 is thus the third place by score.
    Name(table_[static_cast<size_t>(base)], "Bob Ray");
    Name(table_[static_cast<size_t>(base + 2)], "Ann");
    Name(table_[static_cast<size_t>(base + 5)], "Zed");
    // A tab ends the first word just as a space does.
    Name(table_[static_cast<size_t>(base + 10)], "Tab\tName");
    // Entry 1 is the place in the score list and entry 2 the one in the time list. Place 0 by time
    // leads to cell 5, which holds "Zed", so the name has to match as well before a cell is
    // highlighted.
    CurrentPilot().options.topGunPlaces = {-1, 2, 0, -1};
    Progress(2).currentDay = 0;
    Progress(2).currentMission = 1;
    Page(0, 1, [] { Reactor::Key(kEsc); });
    const JournalView& v = CurrentJournal();
    EXPECT_EQ(v.cellNames[0], "Bob");
    EXPECT_EQ(v.cellNames[2], "Ann");
    EXPECT_EQ(v.cellNames[5], "Zed");
    EXPECT_EQ(v.cellNames[10], "Tab");
    for (int i = 0; i < 15; ++i) EXPECT_EQ(v.cellFonts[i], i == 2 ? 8 : 7) << i;
    // Not the pilot's current mission: no highlight.
    Progress(2).currentMission = 0;
    Page(0, 1, [] { Reactor::Key(kEsc); });
    for (int i = 0; i < 15; ++i) EXPECT_EQ(CurrentJournal().cellFonts[i], 7) << i;
}

TEST_F(JournalTest, PreviousAndNextFindOpenMissions)
{
    const Campaign& c = Find(2);
    // Packs a found mission as the searches return it, the day above the low eight bits: dm(1, 0)
    // is 256. A search that finds nothing returns -1.
    auto dm = [](int d, int m) { return (d << 8) | m; };
    struct Case {
        const char* what;
        std::vector<int> won;
        bool next;
        int32_t day, mission, found;
    };
    // The bonus mission is number 3 of day 0 and opens when A1, A2 and A3 are all won. With A1 and
    // A2 won it stays closed but day 1 is open, so the search from (0, 2) skips to (1, 0); with A1
    // alone day 1 is closed too and the result is -1.
    const std::vector<Case> cases = {
        {"none before the first", {}, false, 0, 0, -1},
        {"the one before on the day", {}, false, 0, 2, dm(0, 1)},
        {"a closed bonus: the mission before it", {}, false, 1, 0, dm(0, 2)},
        {"an open bonus", {kA1, kA2, kA3}, false, 1, 0, dm(0, 3)},
        {"past a closed bonus to the open next day", {kA1, kA2}, true, 0, 2, dm(1, 0)},
        {"past a closed bonus with no later mission open", {kA1}, true, 0, 2, -1},
        {"to the open bonus", {kA1, kA2, kA3}, true, 0, 2, dm(0, 3)},
        {"none after the last", {kA1, kA2, kN1}, true, 2, 0, -1},
        {"the next on the day", {}, true, 0, 0, dm(0, 1)},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        // Starts each case from empty progress, or the wins of the case before would keep missions
        // open.
        CurrentPilot().campaigns[2] = CampaignProgress{};
        Win(2, std::initializer_list<int>{});
        for (int k : t.won) Progress(2).playRecord[static_cast<size_t>(k)] |= kMissionWonBit;
        EXPECT_EQ(t.next ? NextOpenMission(c, t.day, t.mission) : PreviousOpenMission(c, t.day, t.mission), t.found);
    }
}

constexpr uint32_t kJournalFrame = fixture::BriefingScene::kJournalFrameChecksum;

TEST_F(JournalTest, ARenderedPageMatchesItsFrame)
{
    // The scene supplies both the prepared data and the expected checksum, so the two have to
    // change together.
    fixture::BriefingScene::PrepareJournalPage(table_);
    uint32_t sum = 0;
    Page(
        0, 0,
        [&] {
            // Taken before Esc, while the page is still on the screen.
            sum = Grab("journal_page.png", kJournalFrame);
            Reactor::Key(kEsc);
        },
        1);
    EXPECT_EQ(testsupport::ChecksumText(sum), testsupport::ChecksumText(kJournalFrame)) << "see journal_page.png";
}

} // namespace
