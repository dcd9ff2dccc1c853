// The mission loop on the fixture mission: the commands it carries out (and
// those the clock page blocks), how a run ends and the code it leaves, and
// the short ways out before the world is made.
#include "support/mission_rig.h"

#include "frontend/cockpit/status_bar.h"
#include "game/campaign.h"
#include "platform/headless/inprocess_network.h"
#include "support/disc_prompt_scene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace missiontest {
namespace {

bool UnderWay() { return MissionUnderWayNow(); }
// Looked up afresh at every call, since the bar belongs to the current mission. The cast gives
// null for a status bar of another type.
CockpitStatusBar* Bar() { return dynamic_cast<CockpitStatusBar*>(CurrentMission().statusBar); }

// Counts exact name matches over everything recorded so far, so callers compare against a count
// taken earlier instead of expecting an absolute number.
int Played(const fixtures::RecordingSoundSystem& sound, const std::string& name)
{
    return static_cast<int>(std::count_if(sound.plays.begin(), sound.plays.end(),
                                           [&](const auto& p) { return p.name == name; }));
}

void QuitThroughTheMenu(testsupport::ScreenDriver& d) { d.Wait(8).Press(kEsc).Wait(20).Press(kE).Wait(5).Press(kR); }

// The key script is queued first and carried out while RecordMission runs. The checks inside Call
// therefore see the live mission, and each one depends on the state the keys before it left.
TEST(MissionLoop, TheClockPageBlocksTheViewAndScreenKeysAndTheLevelsStopAtTheirEnds)
{
    MissionRig rig;
    testsupport::ScreenDriver& d = rig.drive();
    auto& sound = rig.sound();
    static int links = 0;
    // The souls exist only once the world is made, so the pilots are kept by pointer and souls[0]
    // is read inside the callbacks.
    static fixture::MissionPilots* pilots = nullptr;
    pilots = &rig.pilots();
    d.Until(UnderWay).Press(kGrave).Until([] { return GetMissionFlow().clockPageShown == 1; });
    static int on = 0, off = 0;
    // The baselines are taken with the clock page already up, so sounds and view links from the
    // start of the mission do not count against the blocked keys.
    d.Call([&] {
        links = pilots->souls[0]->viewLinksSet;
        on = Played(sound, "SFX.CPT_ScrOn");
        off = Played(sound, "SFX.CPT_ScrOff");
    });
    // At level 0 the = key has no effect even without the page, so of the two size keys it is -
    // whose blocking the level check proves.
    for (int key : {kTab, kF11, kEquals, kMinus, 0x1A, 0x1B}) d.Wait(8).Press(key);
    d.Wait(8).Call([&] {
        EXPECT_EQ(CurrentPilot().options.viewSizeLevel, 0);
        EXPECT_EQ(Played(sound, "SFX.CPT_ScrOn"), on);
        EXPECT_EQ(Played(sound, "SFX.CPT_ScrOff"), off);
        EXPECT_EQ(pilots->souls[0]->viewLinksSet, links) << "F11 did nothing";
        EXPECT_TRUE(Bar()->LeftScreenOn());
        EXPECT_TRUE(Bar()->RightScreenOn());
        EXPECT_FALSE(Bar()->ObjectivesMode());
    });
    // Waiting for the flag to drop keeps the next keys from reaching a page that still blocks
    // them.
    d.Press(kGrave).Until([] { return GetMissionFlow().clockPageShown == 0; });
    // = at level 0 does nothing; F11 with one player links the same soul again.
    d.Wait(8).Press(kEquals).Wait(8).Press(kF11).Wait(8).Call([&] {
        EXPECT_EQ(CurrentPilot().options.viewSizeLevel, 0);
        EXPECT_EQ(Played(sound, "SFX.CPT_ScrOff"), off);
        EXPECT_EQ(pilots->souls[0]->viewLinksSet, links + 1);
        EXPECT_EQ(pilots->souls[0]->viewLink, 1);
        // Written directly after the checks, so that the next key, -, meets the upper end without
        // twelve presses.
        CurrentPilot().options.viewSizeLevel = 12;
    });
    // - at level 12 does nothing; = goes down a level with its sound; [ and
    // Tab switch the left screen and its objectives.
    d.Press(kMinus).Wait(8).Call([&] {
        EXPECT_EQ(CurrentPilot().options.viewSizeLevel, 12);
        EXPECT_EQ(Played(sound, "SFX.CPT_ScrOn"), on);
    });
    d.Press(kEquals).Wait(8).Press(0x1A).Wait(8).Call([&] {
        EXPECT_EQ(CurrentPilot().options.viewSizeLevel, 11);
        // At least one more, not exactly one: both = and [ have been pressed since the last check
        // of this sound.
        EXPECT_GE(Played(sound, "SFX.CPT_ScrOff"), off + 1);
        EXPECT_FALSE(Bar()->LeftScreenOn());
    });
    d.Press(kTab).Wait(8).Call([] {
        EXPECT_TRUE(Bar()->LeftScreenOn()) << "Tab turns the left screen on first";
        EXPECT_TRUE(Bar()->ObjectivesMode());
    });
    QuitThroughTheMenu(d);
    rig.RecordMission();
    EXPECT_EQ(rig.result.code, kMissionRunning);
}

TEST(MissionLoop, HowARunEndsDecidesItsCode)
{
    {
        SCOPED_TRACE("an objectives mask of 0 ends at once, won, with the mission's score");
        RigOptions o;
        o.objectivesMask = 0;
        MissionRig rig(o);
        rig.RecordMission();
        EXPECT_EQ(rig.result.code, kMissionWon);
        EXPECT_EQ(rig.result.score, 1500);
        // No keys are scripted here, so the run has to end by itself; the low step count shows it
        // did so early.
        EXPECT_LT(rig.result.steps, 40);
        EXPECT_EQ(rig.kept.kept, 1);
    }
    {
        SCOPED_TRACE("the default mission gives 0");
        RigOptions o;
        // The same mask that gives kMissionWon above, so the different code below comes from the
        // default mission's mode and id.
        o.objectivesMask = 0;
        o.map = "DL01";
        MissionRig rig(o);
        rig.params.mode = kDefaultMission;
        rig.params.missionId = kDefaultMission;
        rig.Run();
        EXPECT_EQ(rig.result.code, kDefaultMissionRun);
    }
    {
        SCOPED_TRACE("the menu's second choice gives 3 even when every objective is done");
        MissionRig rig;
        testsupport::ScreenDriver& d = rig.drive();
        d.Until(UnderWay).Press(kEsc).Until([] { return GetMissionFlow().menuOpen == 1; }).Press(kR).Wait(3);
        // The state is set between the two presses of R, so the objectives are already done when
        // the choice is confirmed. The result must carry both the restart code and the state 0x7.
        d.Call([] { CurrentMission().missionState = 0x7; }).Press(kR);
        rig.RecordMission();
        EXPECT_EQ(rig.result.code, kMissionRestart);
        EXPECT_EQ(rig.result.state, 0x7u);
    }
}

TEST(MissionLoop, EscInTheStartExchangeOrAtTheDiscPromptEndsWithCode1AndTheKeptFlagAsItWas)
{
    {
        SCOPED_TRACE("Esc while the other player's block is missing");
        // Only carrier 0 gets a rig, so the second player's block never arrives and the start
        // exchange is still waiting when Esc comes. The network is declared before the rig and so
        // outlives it.
        platform::InProcessNetwork net(2);
        RigOptions o;
        o.players = 2;
        o.carrier = &net.Carrier(0);
        MissionRig rig(o);
        rig.drive().Wait(5).Press(kEsc);
        rig.RecordMission();
        EXPECT_EQ(rig.result.code, kMissionRunning);
        EXPECT_EQ(rig.result.steps, 0);
        // A run that gets under way and ends sets this to 1, as in the won mission above; leaving
        // before the world is made must not.
        EXPECT_EQ(rig.kept.kept, 0);
        EXPECT_EQ(MissionRunning(), 0);
        EXPECT_TRUE(rig.pilots().souls.empty()) << "nothing of the world was made";
    }
    {
        SCOPED_TRACE("Esc at the prompt for the mission's disc");
        MissionRig rig;
        // There is no condition to wait on here, so the pause itself has to be long enough for the
        // prompt to be up when Esc is pressed.
        rig.drive().Wait(150).Press(kEsc);
        rig.RecordMission(testsupport::DiscPromptScene::kSecondDiscMission);
        EXPECT_EQ(rig.result.code, kMissionRunning);
        EXPECT_EQ(rig.kept.kept, 0);
        EXPECT_EQ(MissionRunning(), 0);
        EXPECT_TRUE(rig.pilots().souls.empty());
    }
}

} // namespace
} // namespace missiontest
