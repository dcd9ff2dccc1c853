/*
 * Feeds key messages to the keyboard layer by hand and checks the command events, action mask, key
 * strokes, characters and key names that result. A message sent through Key lands in the gathering
 * queues, and Events and Strokes then fetch and drain those queues. A completed chord queues its
 * code as an event, unless an action binding holds that code, in which case it sets the binding's
 * mask bits instead. Chords, bindings, queues and held keys are shared input state, so the order
 * of calls inside a test matters, while the fixture resets everything between tests.
 */
#include "input_fixture.h"

#include <cstring>
#include <string>

namespace {

constexpr int kA = 0x1E, kC = 0x2E, kCtrl = 0x1D, kLShift = 0x2A, kRShift = 0x36, kAlt = 0x38, kUp = 0x48,
              kLeft = 0x4B;
constexpr int32_t R = kKeyReleaseBit;

// Fills in just the code, which ties a binding to its chords, and leaves the rest of the record
// zero.
ActionBindingRecord BindingRecord(int32_t code)
{
    ActionBindingRecord r{};
    r.code = code;
    return r;
}

// --- Chords ------------------------------------------------------------------

struct ChordDef {
    int32_t code;
    std::vector<uint8_t> keys;
    // Runs parallel to keys: 1 wants that key down, 0 wants it up.
    std::vector<uint8_t> wanted;
    // When nonzero, breaking the chord queues the code with kKeyReleaseBit set.
    int reportRelease;
};
struct BindingDef {
    int32_t code;
    uint32_t mask;
};
// Events are drained after every step, so a step lists just what it caused itself, while the mask
// is the whole state left by all steps so far.
struct Step {
    int scanCode;
    int pressed;
    Codes events;  // command events queued by this step
    uint32_t mask; // action mask after it
};
struct ChordCase {
    const char* name;
    std::vector<ChordDef> chords;
    std::vector<BindingDef> bindings;
    std::vector<Step> steps;
};

// KeyWantedUp shows both ways a chord can break. A down with Shift up completes it (500), and
// Shift going down breaks it (500 | R). Releasing and pressing A under Shift gives nothing. Shift
// going up completes it again (500), and releasing A ends it (500 | R). Chords that share a code
// act as one: the first to complete reports or sets the bits, and the last to break releases them.
const ChordCase kChordCases[] = {
    {"PressAndReleaseWithoutReport", {{100, {kA}, {1}, 0}}, {}, {{kA, 1, {100}, 0}, {kA, 0, {}, 0}}},
    {"PressAndReleaseWithReport", {{100, {kA}, {1}, 1}}, {}, {{kA, 1, {100}, 0}, {kA, 0, {100 | R}, 0}}},
    {"RepeatsFireOnce",
     {{100, {kA}, {1}, 1}},
     {},
     {{kA, 1, {100}, 0}, {kA, 1, {}, 0}, {kA, 1, {}, 0}, {kA, 0, {100 | R}, 0}}},
    {"CtrlThenLetter",
     {{200, {kCtrl, kC}, {1, 1}, 1}},
     {},
     {{kCtrl, 1, {}, 0}, {kC, 1, {200}, 0}, {kC, 0, {200 | R}, 0}, {kC, 1, {200}, 0}, {kCtrl, 0, {200 | R}, 0}}},
    {"LetterThenCtrl",
     {{200, {kCtrl, kC}, {1, 1}, 1}},
     {},
     {{kC, 1, {}, 0}, {kCtrl, 1, {200}, 0}, {kCtrl, 0, {200 | R}, 0}, {kC, 0, {}, 0}}},
    {"BoundChordSetsAndClearsBits",
     {{300, {kUp}, {1}, 1}},
     {{300, 0x4}},
     {{kUp, 1, {}, 0x4}, {kUp, 1, {}, 0x4}, {kUp, 0, {}, 0}}},
    {"TwoBindingsKeepTheirOwnBits",
     {{300, {kUp}, {1}, 0}, {301, {kLeft}, {1}, 0}},
     {{300, 0x4}, {301, 0x10}},
     {{kUp, 1, {}, 0x4}, {kLeft, 1, {}, 0x14}, {kUp, 0, {}, 0x10}, {kLeft, 0, {}, 0}}},
    {"AlternativeChordsHoldBitsUntilTheLastBreaks",
     {{300, {kUp}, {1}, 0}, {300, {kLeft}, {1}, 0}},
     {{300, 0x4}},
     {{kUp, 1, {}, 0x4}, {kLeft, 1, {}, 0x4}, {kUp, 0, {}, 0x4}, {kLeft, 0, {}, 0}}},
    {"AlternativeUnboundChordsQueueOncePerHold",
     {{400, {kUp}, {1}, 1}, {400, {kLeft}, {1}, 1}},
     {},
     {{kUp, 1, {400}, 0}, {kLeft, 1, {}, 0}, {kUp, 0, {}, 0}, {kLeft, 0, {400 | R}, 0}}},
    {"BindingMatchesWithoutHighBits",
     {{0x10000000 | 300, {kUp}, {1}, 1}},
     {{300, 0x1}},
     {{kUp, 1, {}, 0x1}, {kUp, 0, {}, 0}}},
    {"KeyWantedUp",
     {{500, {kA, kLShift}, {1, 0}, 1}},
     {},
     {{kA, 1, {500}, 0},
      {kLShift, 1, {500 | R}, 0},
      {kA, 0, {}, 0},
      {kA, 1, {}, 0},
      {kLShift, 0, {500}, 0},
      {kA, 0, {500 | R}, 0}}},
};

// GoogleTest finds this overload by argument lookup and prints the case name on a failure instead
// of the raw bytes of the struct.
void PrintTo(const ChordCase& c, std::ostream* os) { *os << c.name; }

class ChordTest : public InputTest, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(ChordTest, Scenario)
{
    const ChordCase& c = GetParam();
    for (const ChordDef& ch : c.chords)
        ASSERT_GE(AddKeyChord(ch.code, ch.keys.data(), ch.wanted.data(), static_cast<int>(ch.keys.size()),
                              ch.reportRelease),
                  0);
    // Bindings are added after the chords here, while RemoveKeyChord adds its binding first, so a
    // code must find its mask in either order.
    for (const BindingDef& b : c.bindings) {
        ActionBindingRecord r = BindingRecord(b.code);
        // Index 0x10000 lies past the table, which appends the binding rather than replacing one.
        ASSERT_EQ(AddActionBinding(0x10000, b.mask, &r), 1);
    }
    // Strokes are left to gather until the end, so a case must stay within the 32 entries that the
    // gathering queue keeps.
    Codes strokes;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        Key(s.scanCode, s.pressed);
        strokes.push_back(s.pressed ? s.scanCode : (s.scanCode | R));
        EXPECT_EQ(Events(), s.events);
        EXPECT_EQ(GetActionMask(nullptr, 0), s.mask);
    }
    // Every key message, repeats included, is a key stroke.
    EXPECT_EQ(Strokes(), strokes);
}

// The lambda makes the case name part of the test name, so names must be unique and hold only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Chords, ChordTest, ::testing::ValuesIn(kChordCases),
                         [](const ::testing::TestParamInfo<ChordCase>& info) { return std::string(info.param.name); });

TEST_F(InputTest, AddKeyChordLimits)
{
    // One bad key code, 0xFF, refuses the whole chord although the other key is good.
    const uint8_t bad[2] = {kA, 0xFF};
    const uint8_t wanted[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(AddKeyChord(1, bad, wanted, 2, 0), -1);

    // Six keys are cut to the first four: the chord fires without the last two.
    const uint8_t six[6] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
    // The result is the chord's id. It is 0 here, so the refused chord above used none up.
    EXPECT_EQ(AddKeyChord(7, six, wanted, 6, 0), 0);
    for (int k = 0x10; k <= 0x13; ++k) Key(k, 1);
    EXPECT_EQ(Events(), Codes{7});

    ClearKeyChords();
    // Clearing the chords does not restart the ids: the chord above had 0, so these get 1 to 64.
    // They all use the same key, which shows that the limit of 64 counts chords, not keys.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(AddSingleKeyChord(1000 + i, kA, 1, 0), 1 + i);
    EXPECT_EQ(AddSingleKeyChord(2000, kA, 1, 0), -1);
}

TEST_F(InputTest, RemoveKeyChord)
{
    // No chord exists yet, so id 0 finds nothing, though it is the first id to be handed out.
    EXPECT_EQ(RemoveKeyChord(0), 0);
    ActionBindingRecord r = BindingRecord(300);
    ASSERT_EQ(AddActionBinding(0x10000, 0x4, &r), 1);
    const int32_t first = AddSingleKeyChord(100, kC, 1, 1);
    const int32_t up = AddSingleKeyChord(300, kUp, 1, 0);
    const int32_t left = AddSingleKeyChord(300, kLeft, 1, 0);

    // Removing the only chord of code 100 drops its action record; the later
    // chords keep working with the renumbered records.
    EXPECT_EQ(RemoveKeyChord(first), 1);
    EXPECT_EQ(RemoveKeyChord(first), 0);
    Key(kC, 1);
    EXPECT_EQ(Events(), Codes{});

    // Removing a complete alternative no longer holds the bits once the
    // remaining chord breaks.
    Key(kUp, 1);
    Key(kLeft, 1);
    EXPECT_EQ(GetActionMask(nullptr, 0), 0x4u);
    // This id was handed out before the first removal and still names the right chord, so ids are
    // not positions that shift when a chord goes.
    EXPECT_EQ(RemoveKeyChord(up), 1);
    // The Up key is still held at this point, but its chord is gone, so the Left chord was the
    // last one holding 0x4.
    Key(kLeft, 0);
    EXPECT_EQ(GetActionMask(nullptr, 0), 0u);
    // The bits come back, so the binding outlived the removal of one of its chords.
    Key(kLeft, 1);
    EXPECT_EQ(GetActionMask(nullptr, 0), 0x4u);
    (void)left;
}

// --- Bindings ----------------------------------------------------------------

TEST_F(InputTest, ActionBindingsAppendReplaceAndRefuse)
{
    ActionBindingRecord r = BindingRecord(300);
    EXPECT_EQ(AddActionBinding(0x10000, 0x1, &r), 1);
    EXPECT_EQ(AddActionBinding(0, 0x2, &r), 1); // replaces binding 0, not counted
    EXPECT_EQ(AddActionBinding(5, 0x8, &r), 0);  // past the bindings held
    EXPECT_EQ(AddActionBinding(0, 0x8, nullptr), 0);
    // Adding 31 more fills the table of 32, which works only because the replacement above took no
    // new place. An index of 0xFFFFFFFF appends just as 0x10000 does.
    for (int i = 1; i < 32; ++i) {
        ActionBindingRecord ri = BindingRecord(1000 + i);
        EXPECT_EQ(AddActionBinding(0xFFFFFFFFu, 1u << i, &ri), 1) << i;
    }
    ActionBindingRecord extra = BindingRecord(5000);
    EXPECT_EQ(AddActionBinding(0x10000, 0x80000000u, &extra), 0);
    // An explicit index one past the last binding is refused as well, so a full table cannot grow
    // by either route.
    EXPECT_EQ(AddActionBinding(32, 0x80000000u, &extra), 0);

    AddSingleKeyChord(300, kUp, 1, 0);
    AddSingleKeyChord(5000, kLeft, 1, 1);
    Key(kUp, 1);
    // The mask is 0x2 and not 0x1, which proves that binding 0 was replaced.
    EXPECT_EQ(GetActionMask(nullptr, 0), 0x2u);
    Key(kLeft, 1); // the refused binding does not exist: an event instead
    EXPECT_EQ(Events(), Codes{5000});

    ClearActionBindings();
    Key(kUp, 0);
    EXPECT_EQ(Events(), Codes{}); // no report asked for, no binding: nothing
    // Clearing the bindings leaves bits that are already set. With its binding gone, the key's
    // release no longer clears 0x2, so it stays until ClearActionMask.
    EXPECT_EQ(GetActionMask(nullptr, 0), 0x2u);
    ClearActionMask();
    EXPECT_EQ(GetActionMask(nullptr, 0), 0u);
}

TEST_F(InputTest, GetActionMaskCopiesAtMostTheTable)
{
    MouseState slots[40];
    // The fill pattern tells copied slots from untouched ones: the table's 32 entries are written
    // as zero, and the 8 slots after them must still read 0x5A5A.
    std::memset(slots, 0x5A, sizeof slots);
    EXPECT_EQ(GetActionMask(slots, 40), 0u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(slots[i].x, 0) << i;
    for (int i = 32; i < 40; ++i) EXPECT_EQ(slots[i].x, 0x5A5A) << i;
    // With a negative count the call just has to return, as its result is not checked.
    GetActionMask(slots, -3);
}

// --- Queues ------------------------------------------------------------------

TEST_F(InputTest, FetchReplacesTheReadingQueue)
{
    AddSingleKeyChord(1, 0x10, 1, 0);
    AddSingleKeyChord(2, 0x11, 1, 0);
    AddSingleKeyChord(3, 0x12, 1, 0);
    Key(0x10, 1);
    Key(0x11, 1);
    FetchCommandEvents();
    FetchKeyStrokes();
    FetchCommandEvents(); // nothing gathered: the reading queue stays
    FetchKeyStrokes();
    // One event is taken by hand and code 2 is left unread on purpose, for the next fetch to
    // overwrite.
    ASSERT_EQ(HasCommandEvent(), 1);
    EXPECT_EQ(WaitCommandEvent(nullptr), 1);
    EXPECT_EQ(WaitKeyStroke(), 0x10);

    Key(0x12, 1);
    FetchCommandEvents(); // the unread event 2 is lost
    FetchKeyStrokes();
    EXPECT_EQ(Events(), Codes{3});
    EXPECT_EQ(Strokes(), Codes{0x12});

    // ResetInputQueues keeps what is still gathering.
    Key(0x10, 0);
    // Key 0x10 is still held from the start of the test, so it has to go up first. A second press
    // without that would count as a repeat and fire no chord.
    Key(0x10, 1);
    FetchCommandEvents();
    FetchKeyStrokes();
    Key(0x11, 0);
    Key(0x11, 1);
    ResetInputQueues();
    // The reading queue is checked before Events and Strokes are called, because those fetch and
    // would bring in what is still gathering.
    EXPECT_EQ(HasCommandEvent(), 0);
    EXPECT_EQ(HasKeyStroke(), 0);
    EXPECT_EQ(Events(), Codes{2});
    EXPECT_EQ(Strokes(), (Codes{0x11 | R, 0x11}));
}

TEST_F(InputTest, FlushInputEmptiesEverything)
{
    ActionBindingRecord r = BindingRecord(300);
    AddActionBinding(0x10000, 0x4, &r);
    AddSingleKeyChord(300, kUp, 1, 0);
    AddSingleKeyChord(1, 0x10, 1, 0);
    AddSingleKeyChord(2, 0x11, 1, 0);
    // The keys are arranged so that every store holds something before the flush: code 1 waits in
    // the reading queue, code 2 in the gathering queue, and the Up key has set mask bit 0x4.
    Key(0x10, 1);
    FetchCommandEvents();
    FetchKeyStrokes();
    Key(0x11, 1);
    Key(kUp, 1);
    ASSERT_EQ(GetActionMask(nullptr, 0), 0x4u);
    FlushInput();
    EXPECT_EQ(HasCommandEvent(), 0);
    EXPECT_EQ(HasKeyStroke(), 0);
    EXPECT_EQ(Events(), Codes{});
    EXPECT_EQ(Strokes(), Codes{});
    EXPECT_EQ(GetActionMask(nullptr, 0), 0u);
}

TEST_F(InputTest, FullGatheringQueueKeepsTheOldestEntries)
{
    // Even steps press and odd steps release, each on the next of ten keys, so step 0 presses 0x10
    // and step 1 releases 0x11, which was not down. A release like that still makes a stroke.
    // Steps 32 to 39 find the queue full and are dropped, yet OnKeyEvent returns 1 for them too,
    // as Key asserts.
    for (int i = 0; i < 40; ++i) Key(0x10 + i % 10, i & 1 ? 0 : 1);
    Codes strokes = Strokes();
    ASSERT_EQ(strokes.size(), 32u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(strokes[i], (0x10 + i % 10) | (i & 1 ? R : 0)) << i;
}

int g_idleCalls;
int g_softRuns;
void SoftTimerCount(int32_t) { ++g_softRuns; }
// Stands in for time passing during a wait: each call fires one timer tick, and the third also
// delivers a press and release. The exact comparison sends the key once until the counter is set
// back to zero.
void IdleThenKey()
{
    platform::FireTimerTicks(1);
    if (++g_idleCalls == 3) {
        OnKeyEvent(1, kA);
        OnKeyEvent(0, kA);
    }
}

TEST_F(InputTest, WaitsGoThroughTheIdleHookAndThePollPoint)
{
    // The counters live outside the fixture, so its reset does not reach them.
    g_idleCalls = g_softRuns = 0;
    const int32_t enable = 1;
    ASSERT_GE(AddSoftTimer(SoftTimerCount, &enable, 1), 0);
    SetIdleHook(IdleThenKey);
    EXPECT_EQ(WaitKeyStroke(), kA);
    EXPECT_EQ(g_idleCalls, 3);
    EXPECT_EQ(WaitKeyStroke(), kA | R); // already there: no wait
    EXPECT_EQ(g_idleCalls, 3);
    // The hook does not call SoftTimerCount itself, so these runs show that soft timers go on
    // working while a wait blocks.
    EXPECT_GE(g_softRuns, 2);

    g_idleCalls = 0;
    // Added only now, so the first press and release queued no event that would satisfy the next
    // wait at once.
    AddSingleKeyChord(77, kA, 1, 1);
    MouseState m{};
    EXPECT_EQ(WaitCommandEvent(&m), 77);
    EXPECT_EQ(g_idleCalls, 3);
}

TEST_F(InputTest, PausedTimersLeaveKeysAlone)
{
    AddSingleKeyChord(1, kA, 1, 0);
    PauseTimers();
    // OnKeyEvent is called directly because Key asserts a result of 1, while a message during a
    // pause returns 0.
    EXPECT_EQ(OnKeyEvent(1, kA), 0);
    ResumeTimers();
    EXPECT_EQ(Strokes(), Codes{});
    EXPECT_EQ(Events(), Codes{});
    Key(kA, 1); // the paused press did not count as held
    EXPECT_EQ(Events(), Codes{1});
}

TEST_F(InputTest, KeyTranslationTable)
{
    // Translation comes before both chord matching and stroke queueing, so the right Shift fires a
    // left Shift chord and is read back as the left Shift's code.
    SetKeyTranslation(kRShift, kLShift);
    AddSingleKeyChord(1, kLShift, 1, 0);
    EXPECT_EQ(GetKeyTranslation(kRShift), kLShift);
    Key(kRShift, 1);
    EXPECT_EQ(Events(), Codes{1});
    EXPECT_EQ(Strokes(), Codes{kLShift});
    InitInput(); // back to identity
    EXPECT_EQ(GetKeyTranslation(kRShift), kRShift);
}

// --- Text and display --------------------------------------------------------

struct CharCase {
    int32_t stroke;
    int shiftKey; // 0 none
    int32_t expected;
};

// The result takes one of three forms: a character, the scan code in the high byte for a key
// without a character (0x3B gives 0x3B00), or -1 for code 0. The release bit 0x8000 is carried
// over, so a released F1 gives 0xBB00. Code 0xFF gives 0xFF00, where bit 15 comes from the code
// itself and does not mean a release. Only the low byte picks the key: 0x1234 is read as 0x34, the
// full stop.
TEST_F(InputTest, TranslateKeyStroke)
{
    const CharCase cases[] = {
        {0x00, 0, -1},
        {0x01, 0, 27},
        {0x0E, 0, 8},
        {0x0F, 0, 9},
        {0x1C, 0, 13},
        {0x39, 0, 32},
        {0x01, kLShift, 27},
        {0x39, kLShift, 32},
        {0x02, 0, '1'},
        {0x02, kLShift, '!'},
        {0x03, kLShift, '@'},
        {0x0D, kLShift, '+'},
        {0x1E, 0, 'a'},
        {0x1E, kLShift, 'A'},
        {0x1E, kRShift, 'A'},
        {0x10, kLShift, 'Q'},
        {0x1A, kLShift, '{'},
        {0x28, 0, '\''},
        {0x28, kLShift, '"'},
        {0x29, 0, '`'},
        {0x29, kLShift, '~'},
        {0x2B, 0, '\\'},
        {0x2B, kLShift, '|'},
        {0x35, kLShift, '?'},
        {0x1E | R, kLShift, 0x8041},
        {0x1E | R, 0, 'a' | R},
        {0x1D, 0, 0x1D00},
        {0x2A, kLShift, 0x2A00},
        {0x36, 0, 0x3600},
        {0x37, 0, 0x3700},
        {0x38, 0, 0x3800},
        {0x3A, 0, 0x3A00},
        {0x3B, kLShift, 0x3B00},
        {0x3B | R, 0, 0xBB00},
        {0x58, 0, 0x5800},
        {0xFF, 0, 0xFF00},
        {static_cast<int32_t>(0x80008000u | 0x1E), 0, 'a' | R}, // bit 31 is not part of the code
        {0x7FFF0000 | R | 0x10, 0, 'q' | R},                   // nor is anything above the table
        {0x1234, 0, '.'},
    };
    for (const CharCase& c : cases) {
        // Shift is taken from the keys held when the stroke is translated, not from the stroke, so
        // it must be down during the call and up again before the next case.
        if (c.shiftKey) Key(c.shiftKey, 1);
        EXPECT_EQ(TranslateKeyStroke(c.stroke), c.expected) << std::hex << c.stroke << " shift " << c.shiftKey;
        if (c.shiftKey) Key(c.shiftKey, 0);
    }
}

TEST_F(InputTest, TranslateChar)
{
    EXPECT_EQ(TranslateChar('A'), 'A');
    uint8_t table[128];
    // The table starts as identity, so a changed result can come only from the two entries set
    // below.
    for (int i = 0; i < 128; ++i) table[i] = static_cast<uint8_t>(i);
    table['A'] = 0x80;
    table[0] = 0x7F;
    SetTranslationTable(table, 128);
    EXPECT_EQ(TranslateChar('A'), 0x80);
    EXPECT_EQ(TranslateChar(0), 0x7F);
    EXPECT_EQ(TranslateChar(127), 127);
    // Values outside the 128 entries, negative ones included, come back unchanged instead of
    // indexing the table.
    EXPECT_EQ(TranslateChar(128), 128);
    EXPECT_EQ(TranslateChar(0xE0), 0xE0);
    EXPECT_EQ(TranslateChar(-5), -5);
    InitInput();
    EXPECT_EQ(TranslateChar('A'), 'A');
}

TEST_F(InputTest, KeyNames)
{
    const std::pair<int, const char*> cases[] = {
        {0x00, "   "},     {0x01, "Esc"},     {0x0B, "0"},      {0x0E, "BackSpace"}, {0x1C, "Enter"},
        {0x1D, "Ctrl"},    {0x29, "`"},       {0x2B, "\\"},     {0x36, "Shift"},     {0x37, "Gray *"},
        {0x39, "Space"},   {0x3B, "F1"},      {0x44, "F10"},    {0x4C, "Gray 5"},    {0x53, "Del"},
        {0x54, "???"},     {0x56, "???"},     {0x57, "F11"},    {0x58, "F12"},       {0x59, "???"},
        {0x80, "MMove"},   {0x81, "???"},     {0x84, "???"},    {0x88, "MLeftB"},    {0x89, "MMiddleB"},
        {0x8A, "MRightB"}, {0x8B, "???"},     {0xFF, "???"},    {256, "???"},        {300, "???"},
        {-1, "???"},       {0x0F, "Tab"},     {0x10, "Q"},      {0x1A, "["},         {0x27, ";"},
        {0x28, "'"},       {0x2C, "Z"},       {0x35, "/"},      {0x3A, "Caps"},      {0x45, "NumLock"},
        {0x46, "ScLock"},  {0x47, "Home"},    {0x4A, "Gray -"}, {0x4E, "Gray +"},    {0x52, "Ins"},
    };
    for (const auto& [code, name] : cases) EXPECT_STREQ(GetKeyName(code), name) << std::hex << code;
}

// The argument picks a group: 0 for Shift, 1 for Alt, 2 for Ctrl. In the result, bit 1 is the
// right key and bit 2 the left, so right Shift gives 1, both give 3, and letting go of the right
// one leaves 2. The plain Alt and Ctrl codes count as left keys.
TEST_F(InputTest, ModifierState)
{
    EXPECT_EQ(GetModifierState(0), 0);
    Key(kRShift, 1);
    EXPECT_EQ(GetModifierState(0), 1);
    Key(kLShift, 1);
    EXPECT_EQ(GetModifierState(0), 3);
    Key(kRShift, 0);
    EXPECT_EQ(GetModifierState(0), 2);
    Key(kAlt, 1);
    Key(kCtrl, 1);
    EXPECT_EQ(GetModifierState(1), 2);
    EXPECT_EQ(GetModifierState(2), 2);
    Key(kAlt, 0);
    EXPECT_EQ(GetModifierState(1), 0);
    // Left Shift and Ctrl are still held here, so the zero comes from the unknown group and not
    // from idle keys.
    EXPECT_EQ(GetModifierState(3), 0);
    EXPECT_EQ(GetModifierState(-1), 0);
}

} // namespace
