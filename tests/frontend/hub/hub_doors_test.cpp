// The hub's doors: the door table and its mends, the frames a door shows step
// by step while it opens and closes (with and without a closing animation),
// its sounds, its label, and pointing at doors.
#include "frontend/hub/hub_doors.h"

#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "game/startup.h"
#include "engine/mem_res/resource_archive.h"
#include "frontend/cockpit/online_helper.h"
#include "game/text_table.h"
#include "support/fatal_expect.h"
#include "support/fixture_install.h"
#include "support/temp_dir.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the hub's doors by loading tables made with Door() and stepping the doors by hand,
// reading state, frame and shown picture after each move. Loading goes from the archive to the hub
// and then to LoadHubDoors, which fills the one table that HubDoors() returns. Pointing goes
// through the saved cursor in the frontend context: UpdateHubDoorHover turns it into requests to
// open or close, and StepHubDoor carries these out. The tests at the end parse name lists and read
// the doors of a fixture installation.
fixture::HubDoorDesc Door(uint32_t flags, int32_t x, int32_t y, const char* label)
{
    fixture::HubDoorDesc d;
    d.choice = 1;
    d.flags = flags;
    d.x = x;
    d.y = y;
    d.hot[0] = x;
    d.hot[1] = y;
    d.hot[2] = 20;
    d.hot[3] = 10;
    d.label = label;
    return d;
}

// Each test picks its own doors through Load(). Some never call it, so the destructor's two calls
// must also work on a hub and a door table that were never loaded.
class HubDoorsTest : public ::testing::Test {
protected:
    HubDoorsTest() { ResetStartupState(); }
    ~HubDoorsTest() override
    {
        // The doors go first, while the hub they were loaded from still has its resources.
        FreeHubDoors();
        hub_.Unload();
    }
    // The hub's language suffix is the text table's, empty without one.
    void Load(const std::vector<fixture::HubDoorDesc>& doors)
    {
        fixture::HubResourceDesc desc;
        desc.languageSuffix = "";
        desc.doors = doors;
        vorn::test::ArchiveWriter a;
        fixture::AddHubResources(a, desc);
        engine_.Open(a);
        hub_.Load(0);
        LoadHubDoors(&hub_);
    }
    HubDoor* D(int i) { return HubDoors().doors[i]; }
    // The colour the door sprite shows (its pattern's current frame).
    int Shown(int i)
    {
        auto* p = static_cast<SprPatternBase*>(D(i)->doorSprite->pattern);
        // Frames of the closing animation are counted from 8, so its frame 2 reads as 10 while
        // frame 2 of the opening one reads as 2. With four frames in each, the two ranges do not
        // meet. A door without a closing animation has a null close, which the shown pattern does
        // not equal.
        const bool close = p == D(i)->close;
        return (close ? 8 : 0) + p->CurrentFrame();
    }
    // Sets the cursor and updates the hover at once, so a request to open or close is made before
    // this returns. Carrying it out is left to StepHubDoor.
    void Point(int32_t x, int32_t y)
    {
        CurrentFrontend().savedHubCursorX = x;
        CurrentFrontend().savedHubCursorY = y;
        UpdateHubDoorHover();
    }

    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
    EOM_Data hub_;
};

TEST_F(HubDoorsTest, TheTableGivesEachDoorItsRecordLabelSoundsAndSprites)
{
    fixture::HubDoorDesc a = Door(0x2103, 40, 50, std::string(80, 'x').c_str());
    a.loops = 3;
    Load({a, Door(0, 100, 50, "B")});
    const HubDoorTable& t = HubDoors();
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(std::string(t.records[0].label), std::string(63, 'x')); // labels keep 63 characters
    HubDoor* d = D(0);
    EXPECT_STREQ(d->openSound, "SFX.EOM_Door1");
    EXPECT_STREQ(d->closeSound, "SFX.EOM_Door2");
    EXPECT_EQ(d->loopCount, 3); // the list ends at the first missing name
    ASSERT_NE(d->close, nullptr);
    // The flags put door 0 one priority step below door 1, which has none.
    EXPECT_EQ(d->doorSprite->priority, 0x11 - 1);
    EXPECT_EQ(D(1)->doorSprite->priority, 0x11);
    EXPECT_EQ(d->labelSprite->priority, 0xF01);
    EXPECT_EQ(d->boxSprite->priority, 0xF00);
    EXPECT_EQ(d->doorSprite->x, 40);
    EXPECT_TRUE(d->doorSprite->IsHidden());
    // The box: label + (8, 6), centred on (320, 480 - (h / 2 + 6)).
    const int32_t h = d->labelPattern->height;
    // A label 50 wide and 12 high, for example, gets a box of 58 by 18, and both are centred on y
    // = 480 - (6 + 6) = 468.
    EXPECT_EQ(d->boxSprite->width, d->labelPattern->width + 8);
    EXPECT_EQ(d->boxSprite->height, h + 6);
    int32_t hx = 0, hy = 0;
    d->labelSprite->GetPosition(&hx, &hy);
    EXPECT_EQ(hx, 320);
    EXPECT_EQ(hy, 480 - (h / 2 + 6));
    d->boxSprite->GetPosition(&hx, &hy);
    EXPECT_EQ(hy, 480 - (h / 2 + 6));
    EXPECT_EQ(d->boxPixels[0], 0xFF);
    // Index width + 1 is the second pixel of the second line, the first one inside the box's edge.
    // It differs from the corner at index 0.
    EXPECT_EQ(d->boxPixels[static_cast<size_t>(d->boxSprite->width) + 1], 0xF0);
    EXPECT_EQ(D(1)->close, nullptr);
    // The count is 4 even without a closing animation, because such a door closes by running its
    // four opening frames backwards.
    EXPECT_EQ(D(1)->closeFrames, 4);
}

TEST_F(HubDoorsTest, BrokenTablesAreFatalNamingTheResource)
{
    using fixture::HubDoorTableBytes;
    // Seventeen doors are more than a table may hold.
    std::vector<fixture::HubDoorDesc> seventeen(17);
    std::vector<uint8_t> cutLabel = HubDoorTableBytes({Door(0, 0, 0, "abc")});
    cutLabel.pop_back();
    std::vector<uint8_t> cutRecord = HubDoorTableBytes({Door(0, 0, 0, "")});
    // The first record starts after four bytes, and this leaves only 20 bytes of it. The two-byte
    // case below ends even before a record could start.
    cutRecord.resize(4 + 20);
    const std::vector<std::vector<uint8_t>> cases{HubDoorTableBytes(seventeen), cutLabel, cutRecord, {1, 0}};
    for (const auto& bytes : cases)
        EXPECT_FATAL(ParseHubDoorTable(bytes.data(), bytes.size(), "EOM0_DoorsData.Eng"),
                     "Broken hub data EOM0_DoorsData.Eng!", "hub_doors.cpp");
    // A table without doors is valid and gives an empty list, not a fatal error.
    const std::vector<uint8_t> none = HubDoorTableBytes({});
    EXPECT_TRUE(ParseHubDoorTable(none.data(), none.size(), "x").empty());
}

TEST_F(HubDoorsTest, HotRectanglesHoldTheirLeftAndTopEdgesOnly)
{
    // The rectangle covers x from 10 to 14 and y from 20 to 22, so (14, 22) is its last point, and
    // 15 and 23 are the first values outside.
    HubDoorRecord r;
    r.hotX = 10;
    r.hotY = 20;
    r.hotWidth = 5;
    r.hotHeight = 3;
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(14, 22));
    EXPECT_FALSE(r.Contains(15, 20));
    EXPECT_FALSE(r.Contains(10, 23));
    EXPECT_FALSE(r.Contains(9, 20));
    // With no width the range is empty, so even the corner is outside.
    r.hotWidth = 0;
    EXPECT_FALSE(r.Contains(10, 20));
    r.hotX = 0x7FFFFFF0; // the sum does not wrap
    // In 32 signed bits the right edge would wrap to -17 and shut out a point that lies 5 to the
    // right of hotX.
    r.hotWidth = 0x7FFFFFFF;
    EXPECT_TRUE(r.Contains(0x7FFFFFF5, 20));
}

// Each row: (state, frame, shown frame) after each acting step.
struct Row {
    int state;
    int frame;
    // Numbered as in Shown(): 8 and above belong to the closing animation.
    int shown;
};

TEST_F(HubDoorsTest, AFourFrameDoorOpensAndClosesStepByStepOnEverySecondCall)
{
    // The hot areas cover x from 0 to 19 and from 100 to 119, so (5, 5) and (105, 5) each hit one
    // door and (300, 300) hits neither.
    Load({Door(0, 0, 0, "plain"), Door(kHubDoorHasClose, 100, 0, "closing")});
    for (int i : {0, 1}) ShowHubDoor(D(i));
    auto run = [&](int i, int acting) {
        std::vector<Row> rows;
        for (int n = 0; n < acting; ++n) {
            // State and frame go into one number so that a single comparison covers both. This
            // works while frames stay below 100.
            const int before = D(i)->state * 100 + D(i)->frame;
            StepHubDoor(D(i)); // the divider's idle call
            EXPECT_EQ(D(i)->state * 100 + D(i)->frame, before);
            StepHubDoor(D(i));
            rows.push_back({D(i)->state, D(i)->frame, Shown(i)});
        }
        return rows;
    };
    auto expectRows = [](const std::vector<Row>& got, const std::vector<Row>& want) {
        // ASSERT_EQ returns from this lambda only, which is enough to keep the loop from reading
        // past the end of a shorter list.
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].state, want[k].state) << "step " << k;
            EXPECT_EQ(got[k].frame, want[k].frame) << "step " << k;
            EXPECT_EQ(got[k].shown, want[k].shown) << "step " << k;
        }
    };

    // Without ".C": open from frame 0 (1 on the request), close by running ".O"
    // backwards to frame 0.
    Point(5, 5);
    EXPECT_EQ(D(0)->state, kDoorOpenRequested);
    EXPECT_EQ(D(0)->frame, 1);
    // The request already took frame 1, so the steps show 2 and 3. Frame 3 is the last, and the
    // third step changes only the state.
    expectRows(run(0, 3), {{kDoorOpening, 2, 2}, {kDoorOpening, 3, 3}, {kDoorOpen, 3, 3}});
    Point(300, 300);
    // The request to close moves from frame 3 to 2 at once, so two steps reach frame 0 and a third
    // marks the door closed.
    EXPECT_EQ(D(0)->frame, 2);
    expectRows(run(0, 3), {{kDoorClosing, 1, 1}, {kDoorClosing, 0, 0}, {kDoorClosed, 0, 0}});

    // Reversal while closing: pointing again opens from where it stands.
    Point(5, 5);
    run(0, 3);
    Point(300, 300);
    run(0, 1);
    EXPECT_EQ(D(0)->frame, 1);
    Point(5, 5);
    // Opening goes on from frame 1 to 2 instead of starting over, so two acting steps are enough
    // where a full opening takes three.
    EXPECT_EQ(D(0)->frame, 2);
    expectRows(run(0, 2), {{kDoorOpening, 3, 3}, {kDoorOpen, 3, 3}});

    // With ".C": opening takes frame 1 first, closing runs ".C" forwards.
    Point(105, 5);
    EXPECT_EQ(D(1)->frame, 2);
    expectRows(run(1, 2), {{kDoorOpening, 3, 3}, {kDoorOpen, 3, 3}});
    Point(300, 300);
    EXPECT_EQ(D(1)->frame, 1);
    // The shown values 10 and 11 are frames 2 and 3 of ".C". The closed door rests on the last
    // picture of ".C" and does not return to ".O".
    expectRows(run(1, 3), {{kDoorClosing, 2, 10}, {kDoorClosing, 3, 11}, {kDoorClosed, 3, 11}});
}

TEST_F(HubDoorsTest, LabelsShowOnlyWhileTheirDoorIsOpenAndARoomKeepsTheState)
{
    Load({Door(0, 0, 0, "A"), Door(0, 5, 5, "B")});
    for (int i : {0, 1}) ShowHubDoor(D(i));
    EXPECT_FALSE(D(0)->doorSprite->IsHidden());
    EXPECT_TRUE(D(0)->labelSprite->IsHidden()); // hidden twice over
    // Overlapping rectangles: both open, the first is the hovered one.
    Point(6, 6);
    EXPECT_FALSE(D(0)->labelSprite->IsHidden());
    EXPECT_FALSE(D(1)->boxSprite->IsHidden());
    EXPECT_EQ(GetHoveredHubDoor(), 0);
    // Door 0 ends at x = 19, while door 1 covers 5 to 24, so only door 1 is under the pointer now.
    Point(21, 6);
    EXPECT_EQ(GetHoveredHubDoor(), 1);
    EXPECT_TRUE(D(0)->labelSprite->IsHidden());
    // A room hides every door and brings them back as they were.
    for (int i : {0, 1}) HideHubDoor(D(i));
    EXPECT_TRUE(D(1)->labelSprite->IsHidden());
    EXPECT_TRUE(D(1)->doorSprite->IsHidden());
    const int state = D(1)->state;
    for (int i : {0, 1}) ShowHubDoor(D(i));
    EXPECT_FALSE(D(1)->labelSprite->IsHidden());
    EXPECT_TRUE(D(0)->labelSprite->IsHidden());
    EXPECT_EQ(D(1)->state, state);
    EXPECT_EQ(GetHoveredHubDoor(), 1);
    Point(300, 300);
    EXPECT_EQ(GetHoveredHubDoor(), -1);
}

TEST_F(HubDoorsTest, EachDoorSoundStopsTheDoorsPreviousOne)
{
    Load({Door(0x2100, 0, 0, "A")});
    fixtures::RecordingSoundSystem& s = screen_.sound;
    // The sound starts with the request itself, before any step is taken.
    Point(5, 5);
    ASSERT_EQ(s.plays.size(), 1u);
    EXPECT_EQ(s.plays[0].name, "SFX.EOM_Door1");
    EXPECT_EQ(s.plays[0].volume, 0x4000);
    EXPECT_TRUE(s.stops.empty());
    // The closing sound starts as the second play, and the handle of the first is stopped, so one
    // door does not sound twice at once.
    Point(300, 300);
    ASSERT_EQ(s.plays.size(), 2u);
    EXPECT_EQ(s.plays[1].name, "SFX.EOM_Door2");
    ASSERT_EQ(s.stops.size(), 1u);
    EXPECT_EQ(s.stops[0], s.plays[0].handle);
    // Freeing the doors stops the sound still held. The destructor calls FreeHubDoors again, so a
    // second call on an emptied table must do no harm.
    FreeHubDoors();
    ASSERT_EQ(s.stops.size(), 2u);
    EXPECT_EQ(s.stops[1], s.plays[1].handle);
}

TEST_F(HubDoorsTest, AnOpenDoorRunsItsLoopAnimations)
{
    fixture::HubDoorDesc a = Door(kHubDoorHasLoops, 0, 0, "A");
    a.loops = 1;
    Load({a});
    ShowHubDoor(D(0));
    Point(5, 5);
    // Six calls make three acting steps: frame 2, frame 3, then open. On opening, the sprite
    // changes over to the first loop's pattern.
    for (int n = 0; n < 6; ++n) StepHubDoor(D(0));
    EXPECT_EQ(D(0)->state, kDoorOpen);
    EXPECT_EQ(D(0)->doorSprite->pattern, D(0)->loops[0]);
    const int32_t before = D(0)->loops[0]->CurrentFrame();
    // Two calls are needed for one acting step, since the divider lets only every second one
    // through.
    StepHubDoor(D(0));
    StepHubDoor(D(0));
    EXPECT_NE(D(0)->loops[0]->CurrentFrame(), before);
}

} // namespace

namespace {

// Writes F0, F1 and so on, each ended by a zero byte. One more zero byte forms the empty name that
// closes the list, so two names take six bytes without it and seven with it.
std::vector<uint8_t> Names(int n, bool terminated)
{
    std::vector<uint8_t> b;
    for (int i = 0; i < n; ++i) {
        const std::string s = "F" + std::to_string(i);
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }
    if (terminated) b.push_back(0);
    return b;
}

TEST(HubNameListTest, ListsEndAtTheEmptyNameAndBrokenOnesAreFatal)
{
    vorn::test::ScopedFatalThrow fatal;
    const std::vector<uint8_t> sixteen = Names(16, true);
    // Sixteen names are still accepted with a limit of 16, as the closing empty name is not
    // counted.
    EXPECT_EQ(ParseHubNameList(sixteen.data(), sixteen.size(), 16, "L").size(), 16u);
    // In turn: one name over the limit, no empty name at the end, a name without its zero byte,
    // and no bytes at all.
    const std::vector<uint8_t> cases[] = {Names(17, true), Names(2, false), {'a', 'b'}, {}};
    for (const auto& bytes : cases)
        EXPECT_FATAL(ParseHubNameList(bytes.data(), bytes.size(), 16, "EOM0_Fonts"), "Broken hub data EOM0_Fonts!",
                     "hub_data.cpp");
}

} // namespace

namespace {

TEST(HubFixtureTest, TheInstallationsHubsHaveSevenDoorsInChoiceOrderNoneAtTheCentre)
{
    TempDir root;
    fixture::FixtureOptions o;
    // Both archives are installed but only eom.rta is opened below, so the last check can show
    // that the briefing picture is not found through it.
    o.localArchives = {"eom.rta", "briefing.rta"};
    const auto install = fixture::BuildFixtureInstallation(root.Path(), o);
    ScopedWorkingDir cwd(install.gameDir.string());
    ResetStartupState();
    // The text table has to be loaded before the hub, whose resource names take their language
    // suffix from it.
    LoadTextTable(1);
    vorn::test::ResourceEngine engine;
    testsupport::ScreenDriver drive;
    testsupport::FrontendScreenScope screen;
    OpenArchive(engine.fs(), ".\\r\\eom.rta");
    for (int32_t v : {0, 1}) {
        EOM_Data hub;
        hub.Load(v);
        LoadHubDoors(&hub);
        const HubDoorTable& t = HubDoors();
        ASSERT_EQ(t.count, 7);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(t.records[i].choice, i + 1);
            EXPECT_FALSE(t.records[i].Contains(320, 240));
        }
        EXPECT_EQ(hub.toolTips->ShowTopic(v ? "EOM1_ToolTips" : "EOM0_ToolTips", 1), 1);
        // Doors and hub are given back before the next pass loads the other variant into the same
        // door table.
        FreeHubDoors();
        hub.Unload();
    }
    EXPECT_TRUE(ResourceExists(engine.fs(), "Credits_BackPicture"));
    EXPECT_TRUE(ResourceExists(engine.fs(), "EOM1_FromBase.HR.Pal"));
    EXPECT_FALSE(ResourceExists(engine.fs(), "Briefing_BackPicture")); // in briefing.rta
    FreeTextTable();
}

} // namespace
