// The Intercom room over campaigns 0, 2 and 3: the entry chosen names the
// campaign by its number, campaigns outside the number of players are
// greyed, the three lines follow the selection, Esc keeps the campaign, and
// the rendered room.
#include "briefing_fixture.h"

#include "frontend/briefing/intercom_room.h"
#include "game/frame_exchange.h"
#include "support/frame_checksum.h"
#include "support/png_dump.h"

namespace {

using namespace briefing_test;

// Scripted input drives the real room in these tests. A test sets the pilot's current campaign,
// queues steps on react_ and then calls RunIntercomRoom, which returns once a step has sent the
// key that ends it. The steps check the menu while it is open; the result is read afterwards from
// the pilot's options.
class IntercomTest : public BriefingFixture {
protected:
    static const MenuFieldRec& Field(int i) { return Briefing().fields[static_cast<size_t>(i)]; }
    static std::string Line(int i) { return IntercomLine(i); }
};

TEST_F(IntercomTest, TheSecondEntryMakesCampaignTwoCurrent)
{
    CurrentPilot().options.currentCampaign = 0;
    react_.OnMenu([] {
        // Field 0 is the heading, so campaigns 0, 2 and 3 stand in fields 1, 2 and 3. Down goes
        // from field 1 to field 2, and Enter must store campaign number 2, not a position in the
        // list.
        EXPECT_EQ(Briefing().menu->Current(), 1);
        Reactor::Key(kDown);
        Reactor::Key(kEnter);
    });
    RunIntercomRoom(hub_.get(), nullptr);
    EXPECT_EQ(CurrentPilot().options.currentCampaign, 2);
    EXPECT_EQ(std::string(Field(0).text), "Campaigns");
    EXPECT_EQ(std::string(Field(2).text), "Three days");
    EXPECT_EQ(Field(1).y, 70);
    EXPECT_EQ(Field(2).y, 7);
    EXPECT_EQ(Field(2).marginX, 300);
}

TEST_F(IntercomTest, WithThreePlayersSmallerCampaignsAreGreyed)
{
    // Three players exceed the limits of campaigns 0 (one player) and 2 (two players); campaign 3
    // takes up to three, so field 3 is the sole button.
    SetExchangePlayers(3, 0);
    CurrentPilot().options.currentCampaign = 0;
    react_.OnMenu([] {
        EXPECT_EQ(Field(1).kind, MFK_STATIC);
        EXPECT_EQ(Field(1).font, 2);
        EXPECT_EQ(Field(2).kind, MFK_STATIC);
        EXPECT_EQ(Field(3).kind, MFK_BUTTON);
        EXPECT_EQ(Field(3).font, 1);
        // The greyed current campaign cannot hold the selection.
        EXPECT_EQ(Briefing().menu->Current(), 3);
        // With both entries above greyed, Up has nowhere else to go, and Enter must still give
        // campaign 3.
        Reactor::Key(kUp);
        Reactor::Key(kEnter);
    });
    RunIntercomRoom(hub_.get(), nullptr);
    RestoreExchangePlayers();
    EXPECT_EQ(CurrentPilot().options.currentCampaign, 3);
}

TEST_F(IntercomTest, TheLinesFollowTheSelectionAndEscKeepsTheCampaign)
{
    CurrentPilot().options.currentCampaign = 0;
    std::vector<std::vector<std::string>> seen;
    auto record = [&] { seen.push_back({Line(0), Line(1), Line(2)}); };
    react_.OnMenu([&] {
              record();
              Reactor::Key(kDown);
          })
        .When([] { return Line(0) == "Dawn to dusk"; },
              [&] {
                  // The step waits for the new first line, so the copy is taken after the key has
                  // moved the selection.
                  record();
                  Reactor::Key(kDown);
              })
        .When([] { return Line(0) == "Spots shared"; },
              [&] {
                  record();
                  Reactor::Key(kEsc);
              });
    RunIntercomRoom(hub_.get(), nullptr);
    // The selection stood on campaign 3 when Esc came, yet the stored number is still the one from
    // before the run.
    EXPECT_EQ(CurrentPilot().options.currentCampaign, 0);
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"Two days of the fixture", "1 to 1 players", "Bonus: off"},
                                                         {"Dawn to dusk", "1 to 2 players", "Bonus: off"},
                                                         {"Spots shared", "1 to 3 players", "Bonus: on"}}));
}

TEST_F(IntercomTest, WithNoCampaignAvailableNothingIsSelectedAndEscLeaves)
{
    SetExchangePlayers(5, 0);
    CurrentPilot().options.currentCampaign = 2;
    react_.OnMenu([] {
        EXPECT_EQ(Briefing().menu->Current(), -1);
        // Enter and Down come before Esc to show that neither picks a campaign when nothing is
        // selected.
        Reactor::Key(kEnter);
        Reactor::Key(kDown);
        Reactor::Key(kEsc);
    });
    RunIntercomRoom(hub_.get(), nullptr);
    RestoreExchangePlayers();
    EXPECT_EQ(CurrentPilot().options.currentCampaign, 2);
}

constexpr uint32_t kIntercomFrame = 0x4255ae29;

TEST_F(IntercomTest, TheRenderedRoomMatchesItsFrame)
{
    CurrentPilot().options.currentCampaign = 2;
    uint32_t sum = 0;
    // The first step does nothing; the frame is taken once the fade-in is over, since a half-faded
    // picture would give another checksum.
    react_.OnMenu([] {}).When([] { return !BriefingFadeInPending(); },
                              [&] {
                                  sum = Grab("intercom.png", kIntercomFrame);
                                  Reactor::Key(kEsc);
                              });
    RunIntercomRoom(hub_.get(), nullptr);
    EXPECT_EQ(testsupport::ChecksumText(sum), testsupport::ChecksumText(kIntercomFrame)) << "see intercom.png";
}

} // namespace
