#include "input_fixture.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

constexpr int32_t R = kKeyReleaseBit;

// One unbound chord with release events per emulated key, named by the key.
class MouseTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        System().mouseKeySwitch.store(1);
        for (int k : {kMouseKeyUp, kMouseKeyDown, kMouseKeyLeft, kMouseKeyRight, kMouseKeyLeftButton,
                      kMouseKeyMiddleButton, kMouseKeyRightButton})
            AddSingleKeyChord(k, k, 1, 1);
    }
    // Auto-release periods until the direction keys go up (0: none held).
    static int PeriodsUntilRelease(Codes* released)
    {
        for (int n = 1; n <= 100; ++n) {
            MouseAutoRelease(1);
            Codes e = Events();
            if (!e.empty()) {
                *released = e;
                return n;
            }
        }
        return 0;
    }
};

TEST_F(MouseTest, CursorStaysInsideTheLimits)
{
    EXPECT_EQ(GetMouseLimits().xMax, 640);
    OnMouseEvent(1, 5000, 5000);
    EXPECT_EQ(GetMouseCursor().x, 639);
    EXPECT_EQ(GetMouseCursor().y, 479);

    SetMouseLimits(0, 0, 639, 479);
    OnMouseEvent(1, 10, 0);
    EXPECT_EQ(GetMouseCursor().x, 638);
    EXPECT_EQ(GetMouseCursor().y, 478);
    OnMouseEvent(1, INT_MIN, INT_MAX);
    EXPECT_EQ(GetMouseCursor().x, 0);
    EXPECT_EQ(GetMouseCursor().y, 478);

    SetMouseLimits(10, 20, 100, 200);
    SetMouseCursor(50, 60);
    OnMouseEvent(2, 30, 30); // a button event does not move
    EXPECT_EQ(GetMouseCursor().x, 50);
    OnMouseEvent(1, -100, -100);
    EXPECT_EQ(GetMouseCursor().x, 10);
    EXPECT_EQ(GetMouseCursor().y, 20);
}

TEST_F(MouseTest, EventsCarryTheMouseState)
{
    SetMouseCursor(100, 200);
    OnMouseEvent(1, 0, 0); // the state takes the cursor
    Events();
    OnMouseEvent(1, 8, -4);
    std::vector<MouseState> mice;
    EXPECT_EQ(Events(&mice), (Codes{kMouseKeyRight, kMouseKeyUp}));
    ASSERT_EQ(mice.size(), 2u);
    EXPECT_EQ(mice[0].x, 108);
    EXPECT_EQ(mice[0].y, 196);
    EXPECT_EQ(mice[0].prevX, 100);
    EXPECT_EQ(mice[0].prevY, 200);
    EXPECT_EQ(mice[0].eventBits, 0u);

    // A bound button stores its state in the binding's event slot.
    ActionBindingRecord rec{};
    rec.code = 900;
    ASSERT_EQ(AddActionBinding(0x10000, 0x1, &rec), 1);
    AddSingleKeyChord(900, kMouseKeyMiddleButton, 1, 0);
    OnMouseEvent(32, 0, 0);
    MouseState slot[1];
    EXPECT_EQ(GetActionMask(slot, 1), 0x1u);
    EXPECT_EQ(slot[0].x, 108);
    EXPECT_EQ(slot[0].prevX, 108);
    EXPECT_EQ(slot[0].eventBits, 16u);

    // A key event without a mouse state carries the last one.
    AddSingleKeyChord(901, 0x1E, 1, 0);
    Events();
    OnKeyEvent(1, 0x1E);
    mice.clear();
    EXPECT_EQ(Events(&mice), Codes{901});
    EXPECT_EQ(mice[0].x, 108);
    EXPECT_EQ(mice[0].eventBits, 16u); // the middle-button chord's event
}

struct MoveCase {
    const char* name;
    int dx, dy;
    Codes pressed;
    int countdown; // 0: nothing held
};

TEST_F(MouseTest, MovementPressesDirectionKeys)
{
    const MoveCase cases[] = {
        {"dx3", 3, 0, {}, 0},
        {"dx4", 4, 0, {kMouseKeyRight}, 3},
        {"dxMinus8dy12", -8, 12, {kMouseKeyLeft, kMouseKeyDown}, 9},
        {"dxMinus1", -1, 0, {}, 0}, // less than a step to the left is as still as to the right
        {"dxMinus3", -3, 0, {}, 0},
        {"dxMinus4", -4, 0, {kMouseKeyLeft}, 3},
        {"dxMinus5", -5, 0, {kMouseKeyLeft}, 6}, // beyond it the shift rounds down: -2
        {"dxMinus7", -7, 0, {kMouseKeyLeft}, 6},
        {"dxMinus9dy5", -9, 5, {kMouseKeyLeft, kMouseKeyDown}, 9},
        {"dy-20", 0, -20, {kMouseKeyUp}, 15},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        OnMouseEvent(1, c.dx, c.dy);
        EXPECT_EQ(Events(), c.pressed);
        Codes released;
        EXPECT_EQ(PeriodsUntilRelease(&released), c.countdown);
        Codes expected;
        for (int32_t k : c.pressed) expected.push_back(k | R);
        std::sort(expected.begin(), expected.end());
        std::sort(released.begin(), released.end());
        EXPECT_EQ(released, expected);
    }
}

TEST_F(MouseTest, MovementKeepsAndTurnsDirectionKeys)
{
    OnMouseEvent(1, 4, 0);
    EXPECT_EQ(Events(), Codes{kMouseKeyRight});
    MouseAutoRelease(1);
    OnMouseEvent(1, 8, 0); // still held: no new chord press; countdown restarts
    EXPECT_EQ(Events(), Codes{});
    OnMouseEvent(1, -4, 0);
    EXPECT_EQ(Events(), (Codes{kMouseKeyLeft, kMouseKeyRight | R}));
    OnMouseEvent(1, 1, 0); // below one step: both horizontal keys go up
    EXPECT_EQ(Events(), Codes{kMouseKeyLeft | R});
    MouseAutoRelease(1);
    EXPECT_EQ(Events(), Codes{});

    SetMouseKeyShift(0);
    OnMouseEvent(1, 1, 0);
    EXPECT_EQ(Events(), Codes{kMouseKeyRight});
    SetMouseKeyShift(99); // no step is that fine
    OnMouseEvent(1, INT_MAX, 0);
    EXPECT_EQ(Events(), Codes{kMouseKeyRight | R});
}

TEST_F(MouseTest, MovementPulseAndStrokes)
{
    AddSingleKeyChord(50, kMouseKeyMove, 1, 1);
    SetMouseKeyMode(kMouseModeMoveStrokes);
    OnMouseEvent(1, 4, 0);
    OnMouseEvent(1, 4, 0);
    // Each movement pulses the movement key; the held right key gives a
    // stroke for each event but one chord press.
    EXPECT_EQ(Events(), (Codes{50, 50 | R, kMouseKeyRight, 50, 50 | R}));
    EXPECT_EQ(Strokes(), (Codes{kMouseKeyRight, kMouseKeyRight}));
    for (int i = 0; i < 3; ++i) MouseAutoRelease(1);
    EXPECT_EQ(Strokes(), Codes{kMouseKeyRight | R});
    OnMouseEvent(4, 0, 0); // releasing a button that is not held: nothing
    EXPECT_EQ(Strokes(), Codes{});
    EXPECT_EQ(Events(), Codes{kMouseKeyRight | R});

    SetMouseKeyMode(0);
    OnMouseEvent(1, 4, 0);
    EXPECT_EQ(Strokes(), Codes{});
}

TEST_F(MouseTest, HeldButtonRepeatsOncePerPeriod)
{
    SetMouseKeyMode(kMouseModeButtonStrokes);
    OnMouseEvent(2, 0, 0);
    EXPECT_EQ(Strokes(), Codes{kMouseKeyLeftButton});
    EXPECT_EQ(Events(), Codes{kMouseKeyLeftButton});
    for (int i = 0; i < 3; ++i) MouseAutoRelease(1);
    EXPECT_EQ(Strokes(), (Codes{kMouseKeyLeftButton, kMouseKeyLeftButton, kMouseKeyLeftButton}));
    OnMouseEvent(8 | 32, 0, 0);
    MouseAutoRelease(1);
    EXPECT_EQ(Strokes(), (Codes{kMouseKeyRightButton, kMouseKeyMiddleButton, kMouseKeyLeftButton,
                                kMouseKeyMiddleButton, kMouseKeyRightButton}));
    OnMouseEvent(4 | 16 | 64, 0, 0);
    MouseAutoRelease(1);
    EXPECT_EQ(Strokes(), (Codes{kMouseKeyLeftButton | R, kMouseKeyRightButton | R, kMouseKeyMiddleButton | R}));
    EXPECT_EQ(Events(), (Codes{kMouseKeyRightButton, kMouseKeyMiddleButton, kMouseKeyLeftButton | R,
                               kMouseKeyRightButton | R, kMouseKeyMiddleButton | R}));

    // Without the mouse-key switch the slot does nothing.
    OnMouseEvent(2, 0, 0);
    Strokes();
    System().mouseKeySwitch.store(0);
    MouseAutoRelease(1);
    EXPECT_EQ(Strokes(), Codes{});
}

TEST_F(MouseTest, AutoReleaseRunsAsATimerSlot)
{
    // The game's slot: 1000 / 9 ticks a second, / 20, - 1 = every 4 ticks.
    ASSERT_GE(AddTimerSlot(MouseAutoRelease, 1000 / 9 / 20 - 1), 1);
    OnMouseEvent(1, 4, 0);
    EXPECT_EQ(Events(), Codes{kMouseKeyRight});
    platform::FireTimerTicks(8); // periods at ticks 1 and 5
    EXPECT_EQ(Events(), Codes{});
    platform::FireTimerTicks(1); // the third period, tick 9
    EXPECT_EQ(Events(), Codes{kMouseKeyRight | R});
}

TEST_F(MouseTest, MouseKeysFollowTheKeyCodeTable)
{
    SetKeyTranslation(kMouseKeyLeftButton, 0x39);
    SetKeyTranslation(kMouseKeyRight, 0x4D);
    AddSingleKeyChord(60, 0x39, 1, 0);
    AddSingleKeyChord(61, 0x4D, 1, 0);
    OnMouseEvent(2, 0, 0);
    OnMouseEvent(1, 4, 0);
    EXPECT_EQ(Events(), (Codes{60, 61}));
}

TEST_F(MouseTest, EventsBeforeTheInputLayerAreIgnored)
{
    ShutdownInput();
    OnMouseEvent(1 | 2, 30, 40);
    EXPECT_EQ(GetMouseCursor().x, 0);
    EXPECT_EQ(GetMouseCursor().y, 0);
    InitInput();
    EXPECT_EQ(Events(), Codes{});
}

TEST_F(MouseTest, SetMouseKeyModeForgetsHeldKeysButNotTheKeyState)
{
    OnMouseEvent(1, 4, 0);
    EXPECT_EQ(Events(), Codes{kMouseKeyRight});
    SetMouseKeyMode(3);
    Codes released;
    EXPECT_EQ(PeriodsUntilRelease(&released), 0); // forgotten: no release
    OnMouseEvent(1, 4, 0); // key-state table A still shows it down
    EXPECT_EQ(Events(), Codes{});
    EXPECT_EQ(Strokes(), Codes{kMouseKeyRight});
    EXPECT_EQ(PeriodsUntilRelease(&released), 3);
    EXPECT_EQ(released, Codes{kMouseKeyRight | R});
}

} // namespace
