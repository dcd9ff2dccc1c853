// Menu fields: choices, bars, input strings and key bindings through a menu
// and its keys, the line editor through the screen driver, and golden frames
// of the item looks.
#include "menu_fixture.h"

#include "engine/system/keyboard.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "support/fatal_expect.h"
#include "support/fixture_install.h"

#include <cstring>

namespace {

// The menu tests fill MenuFieldRec tables, open them through the fixture and send scan codes to
// HandleKey. The menu works on the test's own records, so a test can read the new value straight
// from its table, next to the item's text and the calls logged by the notify callback. Input
// strings go further and are edited inside the caller's buffer. The line editor tests turn this
// round: they queue a key script first and then call the editor, which uses up the script before
// it returns. The last test compares checksums of painted frames.
constexpr int32_t kLeft = 0x4B, kRight = 0x4D, kEnter = 0x1C, kEsc = 0x01, kBackspace = 0x0E;
constexpr int32_t kA = 0x1E, kB = 0x30, kC = 0x2E, kSpace = 0x39, kOpenBracket = 0x1A, kF1 = 0x3B;

std::string Shown(Menu& m, int32_t i) { return static_cast<MI_I_TextBase*>(m.Field(i)->Item())->Text(); }

// The record takes the pointer itself, not a copy of the text. Literals serve for fields that only
// show their text, while an input string must be given a writable buffer that outlives the menu.
MenuFieldRec Solid(int32_t kind, const char* text)
{
    MenuFieldRec r;
    r.kind = kind;
    r.id = 1;
    r.placement = 0x33;
    r.itemKind = MIK_SOLID_T;
    r.text = const_cast<char*>(text);
    return r;
}

TEST_F(MenuTest, AChoiceWrapsAndAValueOutsideItsListStepsIn)
{
    static const char* const kOne[] = {"Only"};
    static const char* const kTwo[] = {"Low", "High"};
    std::vector<MenuFieldRec> t = {Solid(MFK_CHOICE, "Res"), Solid(MFK_CHOICE, "Det")};
    t[0].values = kOne;
    t[0].param = 1;
    t[1].values = kTwo;
    t[1].param = 2;
    // Index 7 lies past the two entries. The text falls back to the last one, and the first Right
    // below ends on 0, the same place a step from "High" would reach.
    t[1].value = 7;
    t[1].y = 20;
    header_.notifyCallback = LogNotify;
    Menu& m = Open(t);
    EXPECT_EQ(Shown(m, 0), "Res Only");
    EXPECT_EQ(Shown(m, 1), "Det High"); // the nearest value's text
    calls_.clear();
    // With one entry a step wraps from 0 to 0. The key still counts as handled and still notifies,
    // unlike a bar that stands at its end.
    for (int32_t key : {kRight, kLeft, kEnter}) {
        EXPECT_EQ(m.HandleKey(key), 1);
        EXPECT_EQ(t[0].value, 0);
    }
    EXPECT_EQ(calls_, (std::vector<MenuCall>{{"notify", 0, 2}, {"notify", 0, 2}, {"notify", 0, 2}}));
    // Down moves the selection to the second field, so the keys that follow act on t[1].
    m.HandleKey(0x50);
    m.HandleKey(kRight);
    EXPECT_EQ(t[1].value, 0);
    EXPECT_EQ(Shown(m, 1), "Det Low");
    m.HandleKey(kLeft);
    EXPECT_EQ(t[1].value, 1);
    // The record is changed behind the open menu. The next key reads it afresh: below the list,
    // Left behaves as if from entry 0 and wraps to entry 1.
    t[1].value = -4;
    m.HandleKey(kLeft);
    EXPECT_EQ(t[1].value, 1);
}

TEST_F(MenuTest, ABarStopsAtItsEndsWithoutAnEvent)
{
    std::vector<MenuFieldRec> t = {Solid(MFK_BAR, "Vol")};
    // A param of 4 gives the values 0 to 3 and so three signs in the text. Value 1 shows as one
    // \x7F followed by two \x7E.
    t[0].param = 4;
    t[0].value = 3;
    header_.notifyCallback = LogNotify;
    Menu& m = Open(t);
    EXPECT_EQ(Shown(m, 0), "Vol \x7F\x7F\x7F");
    calls_.clear();
    // The bar is already full: the key is reported as handled, but neither the value nor the call
    // log moves.
    EXPECT_EQ(m.HandleKey(kRight), 1);
    EXPECT_EQ(t[0].value, 3);
    EXPECT_TRUE(calls_.empty());
    // Three presses go 3, 2, 1, 0 and log one call each. The fourth press further down finds the
    // bar empty and adds none.
    for (int i = 0; i < 3; ++i) m.HandleKey(kLeft);
    EXPECT_EQ(t[0].value, 0);
    EXPECT_EQ(Shown(m, 0), "Vol \x7E\x7E\x7E");
    EXPECT_EQ(calls_.size(), 3u);
    EXPECT_EQ(m.HandleKey(kLeft), 1);
    EXPECT_EQ(calls_.size(), 3u);
    m.HandleKey(kEnter); // activation raises it by one
    EXPECT_EQ(t[0].value, 1);
    EXPECT_EQ(Shown(m, 0), "Vol \x7F\x7E\x7E");
}

class InputStringTest : public MenuTest {
protected:
    // Opens a menu with one input field and presses Enter, so the caller gets it with editing
    // already begun. The buffer and the table are members because the menu goes on using them
    // after this returns.
    Menu& OpenEdit(const char* start, int32_t param, int32_t capacity, uint32_t flags = 0)
    {
        // Clearing the whole buffer removes what an earlier round left, so a byte found beyond the
        // capacity later on must have been written by the field.
        std::memset(buffer_, 0, sizeof buffer_);
        std::strcpy(buffer_, start);
        table_ = {Solid(MFK_INPUT_STRING, buffer_)};
        table_[0].param = param;
        table_[0].capacity = capacity;
        table_[0].charFlags = flags;
        header_.notifyCallback = LogNotify;
        Menu& m = Open(table_);
        m.HandleKey(kEnter);
        return m;
    }
    void Keys(Menu& m, std::initializer_list<int32_t> keys)
    {
        for (int32_t k : keys) m.HandleKey(k);
    }
    char buffer_[32] = {};
    std::vector<MenuFieldRec> table_;
};

TEST_F(InputStringTest, TheFirstCharacterReplacesUnlessBackspaceCameFirst)
{
    Menu& m = OpenEdit("Old", 10, 11);
    // While editing, the cursor sign is part of the buffer's text. It goes away when the edit
    // ends.
    EXPECT_STREQ(buffer_, "Old_");
    Keys(m, {kA, kB});
    EXPECT_STREQ(buffer_, "ab_");
    m.HandleKey(kEnter);
    EXPECT_STREQ(buffer_, "ab");
    // The next OpenEdit overwrites the same buffer and table, so the first menu has to be closed
    // before that.
    m.Close();

    Menu& n = OpenEdit("Old", 10, 11);
    // Backspace first keeps the old text: "Old" becomes "Ol", then A makes it "Ola". F1 has no
    // character and changes nothing.
    Keys(n, {kBackspace, kA, kF1});
    EXPECT_STREQ(buffer_, "Ola_");
    n.HandleKey(kEnter);
    EXPECT_STREQ(buffer_, "Ola");
}

TEST_F(InputStringTest, EscRestoresWithoutAnEventAndARefusedEndKeepsEditing)
{
    Menu& m = OpenEdit("Keep", 10, 11);
    Keys(m, {kA, kB});
    // Drops what opening and starting the edit may have logged, so the empty log below speaks for
    // Esc alone.
    calls_.clear();
    m.HandleKey(kEsc);
    EXPECT_STREQ(buffer_, "Keep");
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(static_cast<MIF_InputString*>(m.Field(0))->Editing());
    int32_t tag = 0, code = 0;
    EXPECT_EQ(m.GetResult(&tag, &code), 0); // Esc went to the field, not the menu

    // From here the callback refuses the end of an edit. The first Enter starts editing, C
    // replaces "Keep", and the second Enter is turned down, which leaves the cursor in the buffer.
    refuse_ = MNE_EDIT_ENDED;
    m.HandleKey(kEnter);
    m.HandleKey(kC);
    m.HandleKey(kEnter);
    EXPECT_STREQ(buffer_, "c_");
    EXPECT_TRUE(static_cast<MIF_InputString*>(m.Field(0))->Editing());
    EXPECT_EQ(m.GetResult(&tag, &code), 0);
}

TEST_F(InputStringTest, LengthFlagsAndTheBuffersCapacityBoundTheText)
{
    Menu& m = OpenEdit("", 4, 32); // param 4: at most 3 characters
    Keys(m, {kA, kB, kC, kA});
    EXPECT_STREQ(buffer_, "abc_");
    m.Close();

    Menu& small = OpenEdit("", 20, 4); // a 4-byte buffer holds 2 and the cursor
    Keys(small, {kA, kB, kC});
    EXPECT_STREQ(buffer_, "ab_");
    // The two letters, the cursor and the terminating zero fill bytes 0 to 3. Byte 4 is the first
    // one outside the stated capacity.
    EXPECT_EQ(buffer_[4], 0);
    small.Close();

    Menu& blanks = OpenEdit("", 10, 11, kInputNoBlanks);
    Keys(blanks, {kA, kSpace, kB});
    EXPECT_STREQ(buffer_, "ab_");
    blanks.Close();

    Menu& restricted = OpenEdit("", 10, 11, kInputRestricted);
    // The restricted set drops the bracket but takes the minus sign (0x0C). A blank still passes,
    // since only the other flag forbids it.
    Keys(restricted, {kA, kOpenBracket, 0x0C, kSpace});
    EXPECT_STREQ(buffer_, "a- _");
}

TEST_F(MenuTest, AWaitingKeyBindingBlinksRefusesAndTakesEsc)
{
    std::vector<MenuFieldRec> t = {Solid(MFK_SCAN_CODE, "Fire"), Solid(MFK_SCAN_CODE, nullptr)};
    t[0].value = 0x1D;
    t[1].value = 0xFF;
    t[1].y = 20;
    header_.notifyCallback = LogNotify;
    Menu& m = Open(t);
    EXPECT_EQ(Shown(m, 0), "Fire Ctrl");
    EXPECT_EQ(Shown(m, 1), ""); // text-table string 22 (no table loaded here)
    m.HandleKey(kEnter);
    // Enter starts the wait, and blanks stand in for the key's name. Each Tick that finds tick_
    // set swaps the two looks.
    EXPECT_EQ(Shown(m, 0), "Fire    ");
    tick_.store(1);
    m.Tick();
    EXPECT_EQ(Shown(m, 0), "Fire Ctrl");
    tick_.store(1);
    m.Tick();
    EXPECT_EQ(Shown(m, 0), "Fire    ");

    refuse_ = MNE_EDIT_ENDED;
    EXPECT_EQ(m.HandleKey(kA | 0x8000), 0); // releases never reach the field
    // Once the field waits, Enter is a candidate key like the others. The refusal keeps the old
    // binding and the wait goes on.
    EXPECT_EQ(m.HandleKey(kEnter), 1);
    EXPECT_EQ(t[0].value, 0x1D);
    EXPECT_TRUE(static_cast<MIF_ScanCode*>(m.Field(0))->Waiting());
    refuse_ = -1;
    // Esc is bound as a key here instead of closing the menu, which is why the menu still has no
    // result at the end.
    EXPECT_EQ(m.HandleKey(kEsc), 1);
    EXPECT_EQ(t[0].value, kEsc);
    EXPECT_FALSE(static_cast<MIF_ScanCode*>(m.Field(0))->Waiting());
    EXPECT_EQ(Shown(m, 0), "Fire Esc");
    int32_t tag = 0, code = 0;
    EXPECT_EQ(m.GetResult(&tag, &code), 0);
}

// ---- EditLine -------------------------------------------------------------------

class EditLineTest : public MenuTest {
protected:
    EditLineTest()
    {
        pattern_.Init(&font0_);
        sprite_ = new Sprite(&pattern_, 0, 4);
        sprites_.AddSprite(5, sprite_);
    }
    // The sprite draws from pattern_, a member of this class that dies before the base's sprite
    // list. Taking the sprite out here keeps the list from holding on to a dead pattern.
    ~EditLineTest() override { sprites_.RemoveSprite(sprite_, 1); }
    // Runs the editor until Enter (1) or Esc (0). The call does not return in between, so the key
    // script must be queued beforehand.
    int Edit(const char* start, int32_t width, int32_t chars, uint32_t flags)
    {
        pattern_.SetText(start);
        return EditLine(&pattern_, &sprites_, &blink_, width, chars, flags);
    }
    std::string Text() const { return pattern_.Text() ? pattern_.Text() : ""; }

    TextPattern pattern_;
    Sprite* sprite_ = nullptr;
    std::atomic<int32_t> blink_{0};
};

TEST_F(EditLineTest, AFilmTitleStartsInTheNationalLayoutAndCapsLockSwitches)
{
    const std::vector<uint8_t> xlat = fixture::FixtureXlatTable();
    SetTranslationTable(xlat.data(), static_cast<int>(xlat.size()));
    // The first A comes out through the translation table. After Caps Lock (0x3A) the B is plain
    // Latin, and the old title is gone because typing replaced it.
    drive_.Press(kA).Press(0x3A).Press(kB).Press(kEnter);
    EXPECT_EQ(Edit("Old title", 160, 31, 8), 1);
    std::string want;
    want += static_cast<char>(xlat['a']);
    want += 'b';
    EXPECT_EQ(Text(), want);
    EXPECT_TRUE(drive_.ScriptDone());
}

TEST_F(EditLineTest, AFileNameTakesNoBlanksOnlyLatinAndAtMostItsCharacters)
{
    // Of these keys only A and the minus sign give characters. Six of the nine B presses then fill
    // the text to 8 and the last three are dropped.
    drive_.Press(0x3A).Press(kA).Press(kSpace).Press(kOpenBracket).Press(0x0C);
    for (int i = 0; i < 9; ++i) drive_.Press(kB);
    drive_.Press(kEnter);
    EXPECT_EQ(Edit("", 100, 8, 7), 1);
    EXPECT_EQ(Text(), "a-bbbbbb"); // Caps Lock did not switch; 8 characters
}

TEST_F(EditLineTest, EnterOnAnEmptyTextWaitsAndEscShowsTheStartingText)
{
    bool sawCursor = false;
    // Both Enter presses meet an empty text. Had either ended the edit, the rest of the script
    // would be left over and ScriptDone would fail.
    drive_.Press(kEnter).Call([&] { sawCursor = Text() == "_"; }).Press(kBackspace).Press(kEnter).Wait(2);
    drive_.Call([&] { blink_.store(4); }).Wait(2).Call([&] { sawCursor = sawCursor && Text() == " "; });
    drive_.Press(kEsc);
    EXPECT_EQ(Edit("", 100, 8, 7), 0);
    EXPECT_TRUE(drive_.ScriptDone());
    EXPECT_TRUE(sawCursor); // still editing after Enter, and the cursor blinked
    EXPECT_EQ(Text(), "");

    drive_.Press(kA).Press(kEsc);
    EXPECT_EQ(Edit("Start", 100, 8, 0), 0);
    EXPECT_EQ(Text(), "Start");
}

TEST_F(EditLineTest, TheWidthIsTestedBeforeTheAppend)
{
    // Test font: 'b' advances 3; the cursor '_' too. Width 9 takes "bb" (with
    // the cursor 9 wide), then one more, and no further.
    for (int i = 0; i < 5; ++i) drive_.Press(kB);
    drive_.Press(kEnter);
    EXPECT_EQ(Edit("", 9, 31, 0), 1);
    EXPECT_EQ(Text(), "bbb");
}

// ---- Looks --------------------------------------------------------------------

TEST_F(MenuTest, GoldenFramesOfTheItemLooksSelectedAndNot)
{
    SprPattern_ fill;
    fill.Load("SPR.Fill");
    SprPattern_ picture;
    picture.Load("SPR.Pic");
    header_.fillPattern = &fill;
    std::vector<MenuFieldRec> t;
    const uint8_t kinds[] = {MIK_SOLID_T, MIK_FILLED_T, MIK_FILLED_ST, MIK_BITMAP, MIK_FONT2, MIK_SHADOW};
    for (int i = 0; i < 6; ++i) {
        MenuFieldRec r = Solid(MFK_BUTTON, "ABC ab");
        r.itemKind = kinds[i];
        // Lays the six looks out in two columns and three rows: item 3 stands at x 220, y 60.
        r.x = 20 + (i % 2) * 200;
        r.y = 20 + (i / 2) * 40;
        r.marginX = 2;
        r.marginY = 1;
        r.shadow = 1;
        r.shadowDx = 2;
        r.shadowDy = 2;
        r.alignment = i == 5 ? 1 : 0;
        if (kinds[i] == MIK_BITMAP) r.picture = &picture;
        t.push_back(r);
    }
    t[5].marginX = 40; // the highlight width of the shadow item
    Menu& m = Open(t);
    std::vector<uint32_t> sums;
    for (int i = 0; i < 6; ++i) {
        m.Select(i, +1);
        m.Field(i)->Refresh();
        m.Field(i)->Refresh();
        sums.push_back(FrameSum());
        m.Deselect(i);
    }
    // The seventh sum is the frame with nothing selected, after the six with one item selected
    // each.
    sums.push_back(FrameSum());
    const std::vector<uint32_t> want = {0xf777d356, 0x2f6b2a72, 0x27110572, 0x1539a7ae, 0xe022f33a, 0x1b3adbda, 0xeaecc9c0};
    // On a mismatch the message lists the sums actually found, in the order of the items.
    EXPECT_EQ(sums, want) << [&] {
        std::string s;
        for (uint32_t v : sums) s += testsupport::ChecksumText(v) + " ";
        return s;
    }();
    // A picture carries no text.
    EXPECT_FATAL(m.Field(3)->Item()->SetText("x"), "Not supported!", "vn_menu_i");
    m.Close();
    // The header and a record point at the local patterns, so the menu is destroyed before they go
    // out of scope.
    menu_.reset();
}

} // namespace
