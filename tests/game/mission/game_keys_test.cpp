/*
 * Feeds raw key events into the input system and checks what comes out: an action mask for keys
 * that are held, and queued command codes for keys that are pressed once. BindFixedKeys sets up
 * both kinds, BindPilotKeys only the first, and RestoreMenuKeys takes them away again. Pilots,
 * options and input state are global, so the fixture resets them before and after each test.
 */
#include "engine/system/engine_context.h"
#include "engine/system/key_state.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "game/command_line.h"
#include "game/game_keys.h"
#include "game/mission_flow.h"
#include "engine/vss/shared_rtimep.h"
#include "world/core/mission_world.h"
#include "game/pilot_file.h"
#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class GameKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Headless mode is chosen before timers and input start up; TearDown shuts the two down in
        // the reverse order.
        platform::SetHeadless(true);
        InitTimers(9);
        ResetInputState();
        InitInput();
        ResetPilots();
        ResetCommandLine();
    }
    void TearDown() override
    {
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
        ResetPilots();
        ResetCommandLine();
    }

    // The tests name keys by their index in the pilot's control table, so they hold for whatever
    // scan codes the default pilot has.
    static uint8_t PilotKey(int k) { return CurrentPilot().options.controlKeys[static_cast<size_t>(k)]; }
    // OnKeyEvent takes the pressed flag first and the scan code second, the other way round from
    // this helper.
    static void Key(int scanCode, int pressed) { ASSERT_EQ(OnKeyEvent(pressed, scanCode), 1); }
    // Empties the command queue and returns the codes in order. It drains what is already queued,
    // fetches, and drains again, because a fetch can bring in events that the first loop could not
    // see.
    static std::vector<int32_t> Events()
    {
        std::vector<int32_t> codes;
        for (int pass = 0; pass < 2; ++pass) {
            while (HasCommandEvent()) {
                MouseState m{};
                codes.push_back(WaitCommandEvent(&m));
            }
            FetchCommandEvents();
        }
        return codes;
    }

    // Being a member, it exists before SetUp starts the timers and until TearDown has stopped
    // them.
    ScopedEngineContext context_;
};

// One chord of pilot keys and the exact mask it must give; a missing bit fails the case as much as
// an extra one.
struct HeldCase {
    const char* name;
    std::vector<int> keys; // pilot key indices, pressed in this order
    uint32_t mask;
};

// Keys 6 and 7 are modifiers: alone they give 0, with a direction key they turn it into its strafe
// or fast form. The modified action replaces the plain one, so {7, 2} and {2, 7} both give
// kCtlFastForward without kCtlForward. With all sixteen keys down, 0x3F33 lacks bits 2, 3, 6 and 7
// of the full 0x3FFF.
const HeldCase kHeldCases[] = {
    {"Fire", {0}, kCtlFire},
    {"FireMissile", {1}, kCtlFireMissile},
    {"Forward", {2}, kCtlForward},
    {"SpeedThenForwardIsFastForwardOnly", {7, 2}, kCtlFastForward},
    {"ForwardThenSpeedIsFastForwardOnly", {2, 7}, kCtlFastForward},
    {"FastForwardKeyAlone", {12}, kCtlFastForward},
    {"FastForwardKeyWithSpeed", {7, 12}, kCtlFastForward},
    {"Backward", {4}, kCtlBackward},
    {"SpeedBackward", {7, 4}, kCtlFastBackward},
    {"FastBackwardKey", {14}, kCtlFastBackward},
    {"TurnRight", {3}, kCtlTurnRight},
    {"TurnLeft", {5}, kCtlTurnLeft},
    {"StrafeMakesRightStrafe", {6, 3}, kCtlStrafeRight},
    {"StrafeMakesLeftStrafe", {6, 5}, kCtlStrafeLeft},
    {"SpeedTurnRight", {7, 3}, kCtlFastTurnRight},
    {"SpeedTurnLeft", {7, 5}, kCtlFastTurnLeft},
    {"SpeedStrafeRight", {7, 6, 3}, kCtlFastStrafeRight},
    {"SpeedStrafeLeft", {7, 6, 5}, kCtlFastStrafeLeft},
    {"StrafeLeftKey", {8}, kCtlStrafeLeft},
    {"StrafeRightKey", {9}, kCtlStrafeRight},
    {"FastStrafeLeftKey", {10}, kCtlFastStrafeLeft},
    {"FastStrafeRightKey", {11}, kCtlFastStrafeRight},
    {"FastTurnRightKey", {13}, kCtlFastTurnRight},
    {"FastTurnLeftKey", {15}, kCtlFastTurnLeft},
    {"ModifiersAloneNothing", {6, 7}, 0},
    {"EveryKeyHeld", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0x3F33},
};

TEST_F(GameKeysTest, HeldPilotKeysGiveTheirActionMask)
{
    BindFixedKeys();
    for (const HeldCase& c : kHeldCases) {
        SCOPED_TRACE(c.name);
        for (int k : c.keys) Key(PilotKey(k), 1);
        EXPECT_EQ(GetActionMask(nullptr, 0), c.mask);
        EXPECT_TRUE(Events().empty()) << "bound chords queue no command";
        // Each case has to end with every key up, or its bits would leak into the next one.
        for (int k : c.keys) Key(PilotKey(k), 0);
        EXPECT_EQ(GetActionMask(nullptr, 0), 0u);
    }
}

TEST_F(GameKeysTest, EveryActionBitIsReachable)
{
    BindFixedKeys();
    // Collects the bits from the small chords only. The sixteen-key case is left out, so a bit
    // cannot count as reachable merely because everything was held. The remaining cases use 14
    // different actions, and 0x3FFF is 14 bits.
    uint32_t seen = 0;
    for (const HeldCase& c : kHeldCases)
        if (c.keys.size() < 16) seen |= c.mask;
    EXPECT_EQ(seen, 0x3FFFu);
    EXPECT_EQ(input_state::State().bindingCount, 14);
}

TEST_F(GameKeysTest, FixedKeysQueueTheirCommands)
{
    BindFixedKeys();
    // Pairs of scan code and command code. Code 0 is a real command, so an empty queue has to be
    // told from it by the count and not by the value.
    const std::pair<int, int32_t> fixed[] = {
        {0x01, 0},    {0x0C, 173},  {0x0D, 171},  {0x0F, 10},      {0x57, 48},      {0x44, 41},  {0x3B, 32},
        {0x3C, 33},   {0x3D, 34},   {0x0E, 0x80101}, {0x19, 42},   {0x02, 177},     {0x0A, 185}, {0x0B, 176},
        {0x14, 212},  {0x29, 0x80100}, {0x1A, 219}, {0x1B, 221},   {0x26, 204},
    };
    for (auto [scan, code] : fixed) {
        SCOPED_TRACE(scan);
        Key(scan, 1);
        Key(scan, 0);
        EXPECT_EQ(Events(), std::vector<int32_t>{code}) << "one press, no release event";
    }
}

TEST_F(GameKeysTest, HiddenChordsOnlyInHiddenMode)
{
    const int hiddenKeys[] = {0x1A, 0x1B, 0x2B, 0x02, 0x03};
    // The mode is read when the keys are bound, so each pass first removes the old bindings, then
    // sets the option and binds again.
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        RestoreMenuKeys();
        Options().hiddenMode = hidden;
        BindFixedKeys();
        for (int i = 0; i < 5; ++i) {
            Key(0x3A, 1);
            Key(hiddenKeys[i], 1);
            Key(hiddenKeys[i], 0);
            Key(0x3A, 0);
            const std::vector<int32_t> events = Events();
            const bool found = std::find(events.begin(), events.end(), 0x80000 + i) != events.end();
            EXPECT_EQ(found, hidden) << i;
            // Other commands may still arrive, since 0x1A, 0x1B and 0x02 have fixed commands of
            // their own (219, 221, 177). Without hidden mode only the five codes 0x80000 to
            // 0x80004 are forbidden.
            for (int32_t e : events) EXPECT_TRUE(hidden || e < 0x80000 || e >= 0x80005) << e;
        }
    }
}

TEST_F(GameKeysTest, MouseControlSetsTheEmulatedKeysAndKeepsThePilotsShift)
{
    CurrentPilot().options.optionFlags2 |= kPilotMouseControl;
    CurrentPilot().options.mouseShift = 4;
    SetMouseKeyShift(4); // as the mission's reset does; the mode resets it
    BindFixedKeys();
    // Emulated mouse key codes, each paired with the pilot key index in the same place below: 0x81
    // must translate to pilot key 2, 0x8A to pilot key 6.
    const int slots[6] = {0x81, 0x82, 0x83, 0x84, 0x88, 0x8A};
    const int keys[6] = {2, 4, 5, 3, 0, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(GetKeyTranslation(slots[i]), PilotKey(keys[i])) << i;
    EXPECT_EQ(input_state::State().mouse.mode, 3u);
    EXPECT_EQ(input_state::State().mouse.shift, 4);
    EXPECT_EQ(GetKeyTranslation(0x90), 0x90) << "only the six slots change";

    RestoreMenuKeys();
    // An unmapped code translates to itself, so identity shows that the slot is free again.
    for (int slot : slots) EXPECT_EQ(GetKeyTranslation(slot), slot);
    EXPECT_EQ(input_state::State().mouse.mode, 0u);
    EXPECT_EQ(input_state::State().chordCount, 0);
    EXPECT_EQ(input_state::State().bindingCount, 0);
    // The same events that gave a mask and a command while bound now give neither.
    Key(PilotKey(2), 1);
    EXPECT_EQ(GetActionMask(nullptr, 0), 0u);
    Key(0x01, 1);
    EXPECT_TRUE(Events().empty());
}

TEST_F(GameKeysTest, ResetMissionFlowStartsTheWordsAndThePilotsShiftSurvivesTheBinding)
{
    ScopedMissionWorld mission;
    SharedRTimeP manager;
    manager.SetScale(0x4000, 0x4000);
    // The list holds a raw pointer to a local object, so it is cleared at the end of the body,
    // before the manager is destroyed.
    RuntimePictureManagers().push_back(&manager);
    MissionFlow& f = GetMissionFlow();
    // Every word starts from a value that differs from its reset value; otherwise a forgotten
    // reset would go unnoticed.
    f.gameClock.store(9);
    f.pendingCommand = 48;
    f.failingCountdown = 3;
    f.cdCountdown = 1;
    f.menuOpen = 1;
    mission->missionState = 5;
    mission->lifeBars = 1;
    CurrentPilot().options.optionFlags2 |= kPilotMouseControl;
    CurrentPilot().options.mouseShift = 3;

    ResetMissionFlow();
    EXPECT_EQ(f.gameClock.load(), 0);
    // Zero could not mean "nothing pending", because it is the command that scan code 0x01 queues.
    EXPECT_EQ(f.pendingCommand, -1);
    EXPECT_EQ(f.failingCountdown, 0x10000);
    EXPECT_EQ(f.cdCountdown, 55);
    EXPECT_EQ(f.menuOpen, 0);
    EXPECT_EQ(mission->missionState, 0u);
    EXPECT_EQ(mission->lifeBars, 0);
    // 0x10000 is 1.0 in 16.16 fixed point, up from the 0.25 set above.
    EXPECT_EQ(manager.scaleX, 0x10000);
    EXPECT_EQ(input_state::State().mouse.shift, 3);
    BindFixedKeys();
    EXPECT_EQ(input_state::State().mouse.shift, 3) << "the mouse mode does not undo the pilot's speed";
    RuntimePictureManagers().clear();
}

TEST_F(GameKeysTest, WithoutMouseControlTheMouseKeysStay)
{
    BindFixedKeys();
    EXPECT_EQ(GetKeyTranslation(0x81), 0x81);
    EXPECT_EQ(input_state::State().mouse.mode, 0u);
}

TEST_F(GameKeysTest, PilotKeysAloneAddOnlyTheControlChords)
{
    BindPilotKeys(CurrentPilot().options.controlKeys);
    // The control keys account for all 22 chords here and for none of the bindings; the 14
    // bindings seen elsewhere come with BindFixedKeys.
    EXPECT_EQ(input_state::State().chordCount, 22);
    EXPECT_EQ(input_state::State().bindingCount, 0);
    Key(0x01, 1);
    EXPECT_TRUE(Events().empty());
}

} // namespace
