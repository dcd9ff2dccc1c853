// The menu object: placement, selection and its write-back, keys, sides,
// hot-keys, clicks, sub-menus three levels deep, replacement, results and the
// periodic refresh.
#include "menu_fixture.h"

#include "engine/system/mouse.h"
#include "engine/vss/sprite.h"

namespace {

constexpr int32_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kEnter = 0x1C, kEsc = 0x01;

MI_I_BaseShadow* Bar(Menu& m, int32_t i) { return static_cast<MI_I_BaseShadow*>(m.Field(i)->Item()); }

TEST_F(MenuTest, PlacementFollowsTheNibblesAndAlignments)
{
    // Sized boxes: solid text items with no text and fixed minimum sizes.
    auto box = [](int32_t w, int32_t h, int32_t x, int32_t y, uint8_t placement, uint8_t alignment) {
        MenuFieldRec r;
        r.kind = MFK_BUTTON;
        r.itemKind = MIK_SOLID_T;
        r.minWidth = w;
        r.minHeight = h;
        r.x = x;
        r.y = y;
        r.placement = placement;
        r.alignment = alignment;
        return r;
    };
    std::vector<MenuFieldRec> t = {
        box(7, 9, 10, 20, 0x00, 0x00),  // first: relative acts as absolute
        box(5, 11, 1, 2, 0x11, 0x00),   // from the previous centre: 10 + 3 + 1, 20 + 4 + 2
        box(9, 6, 0, 0, 0x22, 0x11),    // from its end (14 + 4, 26 + 10), centred: - 4, - 3
        box(6, 7, -3, 4, 0x00, 0x22),   // from its start (14 - 3, 33 + 4), right and bottom aligned: - 5, - 6
        box(8, 8, 100, 200, 0x43, 0x33), // absolute both ways; alignment 3 acts as 0
        box(13, 10, 50, -5, 0x03, 0x12), // x absolute, y from the start; right, centre
    };
    header_.originX = 100;
    header_.originY = 50;
    Menu& m = Open(t);
    const std::vector<std::pair<int32_t, int32_t>> want = {{10, 20}, {14, 26}, {14, 33}, {6, 31}, {100, 200}, {38, 190}};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(m.OffsetX(int32_t(i)), want[i].first) << i;
        EXPECT_EQ(m.OffsetY(int32_t(i)), want[i].second) << i;
    }
    // Shown at origin + offset; MoveTo changes only the origin.
    Draw();
    auto* item = static_cast<MI_I_TextBase*>(m.Field(0)->Item());
    ASSERT_NE(item, nullptr);
    m.MoveTo(0, 0);
    EXPECT_EQ(m.OffsetX(3), 6);
}

TEST_F(MenuTest, AStaticFirstFieldIsSkippedAndTheSelectionWrapsBothWays)
{
    std::vector<MenuFieldRec> t = {Label("Title", 0, 0), Button("One", 1, 0, 20), Button("Two", 2, 0, 40),
                                   Button("Three", 3, 0, 60)};
    header_.notifyCallback = LogNotify;
    Menu& m = Open(t);
    EXPECT_EQ(m.Current(), 1);
    EXPECT_TRUE(Bar(m, 1)->Highlighted());
    EXPECT_EQ(Sounds(), std::vector<std::string>{"SFX.MenuOn"});
    EXPECT_TRUE(m.HandleKey(kUp));
    EXPECT_EQ(m.Current(), 3);
    EXPECT_FALSE(Bar(m, 1)->Highlighted());
    EXPECT_TRUE(m.HandleKey(kDown));
    EXPECT_EQ(m.Current(), 1);
    EXPECT_TRUE(m.HandleKey(kDown));
    EXPECT_EQ(m.Current(), 2);
    EXPECT_EQ(header_.selection, 2); // written back into the header the menu was given
    EXPECT_EQ(calls_, (std::vector<MenuCall>{{"notify", 1, 1}, {"notify", 1, 0}, {"notify", 3, 1},
                                              {"notify", 3, 0}, {"notify", 1, 1}, {"notify", 1, 0},
                                              {"notify", 2, 1}}));
    EXPECT_EQ(m.HandleKey(kDown | 0x8000), 0); // a release is not used
    EXPECT_EQ(m.HandleKey(0x3B), 0);          // nor an unknown key

    // Reopening from the same header starts where the menu was left.
    m.Close();
    EXPECT_EQ(Sounds().back(), "SFX.MenuOff");
    Menu& again = Open(t);
    EXPECT_EQ(again.Current(), 2);
}

TEST_F(MenuTest, ATableOfLabelsSelectsNothingAndOnlyCancels)
{
    std::vector<MenuFieldRec> t = {Label("A", 0, 0), Label("B", 0, 20)};
    t[1].hotKey = 0x30;
    header_.notifyCallback = LogNotify;
    header_.selection = 1;
    Menu& m = Open(t);
    EXPECT_EQ(m.Current(), -1);
    EXPECT_FALSE(Bar(m, 0)->Highlighted());
    EXPECT_FALSE(Bar(m, 1)->Highlighted());
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(header_.selection, 1);
    for (int32_t key : {kUp, kDown, kLeft, kRight, kEnter}) m.HandleKey(key);
    m.HandleKey(0x30);
    EXPECT_EQ(m.HandleClick(1, 1), 0);
    int32_t tag = 0, code = 0;
    EXPECT_EQ(m.GetResult(&tag, &code), 0);
    m.HandleKey(kEsc);
    ASSERT_EQ(m.GetResult(&tag, &code), 1);
    EXPECT_EQ(code, MENU_CLOSED);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(MenuTest, SidesTakeTheNearestRowAndTheFirstOnATie)
{
    std::vector<MenuFieldRec> t = {Button("Left", 1, 0, 100), Button("Up", 2, 200, 90),
                                   Button("Down", 3, 200, 110), Label("Near", 100, 100),
                                   Button("Far", 4, 300, 100)};
    Menu& m = Open(t);
    ASSERT_EQ(m.Current(), 0);
    m.HandleKey(kRight); // 1 and 2 are 10 rows off, 4 on the same row (the label is passed over)
    EXPECT_EQ(m.Current(), 4);
    m.HandleKey(kLeft); // from 300: 0, 1 and 2; 0 is on the row
    EXPECT_EQ(m.Current(), 0);
    m.HandleKey(kLeft); // nothing to the left
    EXPECT_EQ(m.Current(), 0);

    std::vector<MenuFieldRec> tie = {Button("Left", 1, 0, 100), Button("Up", 2, 200, 90),
                                     Button("Down", 3, 200, 110)};
    menu_->Close();
    Menu& n = Open(tie);
    n.HandleKey(kRight);
    EXPECT_EQ(n.Current(), 1); // equal distance: the first in the table
    n.HandleKey(kRight);       // nothing further right
    EXPECT_EQ(n.Current(), 1);
}

TEST_F(MenuTest, AHotKeyActsOnTheFirstRecordAndALabelsHotKeyOnTheCurrentField)
{
    std::vector<MenuFieldRec> t = {Button("One", 11, 0, 0), Label("Label", 0, 20), Button("Two", 12, 0, 40),
                                   Button("Three", 13, 0, 60)};
    t[1].hotKey = 0x26;
    t[2].hotKey = 0x1F;
    t[3].hotKey = 0x1F;
    Menu& m = Open(t);
    int32_t tag = 0, code = 0;
    EXPECT_EQ(m.HandleKey(0x1F), 1);
    EXPECT_EQ(m.Current(), 2);
    ASSERT_EQ(m.GetResult(&tag, &code), 1);
    EXPECT_EQ(code, 12);
    // The result is kept: asking again gives it again.
    ASSERT_EQ(m.GetResult(&tag, &code), 1);
    EXPECT_EQ(code, 12);

    m.Close();
    header_.selection = 3;
    Menu& n = Open(t);
    EXPECT_EQ(n.HandleKey(0x26), 1);
    EXPECT_EQ(n.Current(), 3);
    ASSERT_EQ(n.GetResult(&tag, &code), 1);
    EXPECT_EQ(code, 13);
}

TEST_F(MenuTest, ClicksActivateTheCurrentFieldSelectAnotherAndMissEdgesAndLabels)
{
    std::vector<MenuFieldRec> t = {Button("One", 1, 10, 10), Button("Two", 2, 10, 40), Label("Lab", 10, 70)};
    Menu& m = Open(t);
    const int32_t w = m.Field(1)->GetWidth();
    const int32_t h = m.Field(1)->GetHeight();
    ASSERT_GT(w, 0);
    int32_t tag = 0, code = 0;
    EXPECT_EQ(m.HandleClick(10 + w, 40), 0);     // right edge is outside
    EXPECT_EQ(m.HandleClick(10, 40 + h), 0);     // so is the bottom edge
    EXPECT_EQ(m.HandleClick(12, 72), 0);         // a label
    EXPECT_EQ(m.HandleClick(10 + w - 1, 40 + h - 1), 1);
    EXPECT_EQ(m.Current(), 1);
    EXPECT_EQ(m.GetResult(&tag, &code), 0);      // only selected
    EXPECT_EQ(m.HandleClick(10, 40), 1);
    ASSERT_EQ(m.GetResult(&tag, &code), 1);      // the current one is activated
    EXPECT_EQ(code, 2);
}

TEST_F(MenuTest, AnEditAndAWaitingBindingKeepTheSelection)
{
    char buffer[16] = "Name";
    MenuFieldRec edit = Button(buffer, 7, 0, 0);
    edit.kind = MFK_INPUT_STRING;
    edit.param = 10;
    edit.capacity = sizeof buffer;
    MenuFieldRec bind = Button("Fire", 8, 0, 30);
    bind.kind = MFK_SCAN_CODE;
    bind.value = 0x1D;
    MenuFieldRec other = Button("Other", 9, 0, 60);
    other.hotKey = 0x18;
    std::vector<MenuFieldRec> t = {edit, bind, other};
    t[0].text = buffer;
    header_.notifyCallback = LogNotify;
    Menu& m = Open(t);
    m.HandleKey(kEnter);
    auto* field = static_cast<MIF_InputString*>(m.Field(0));
    ASSERT_TRUE(field->Editing());
    for (int32_t key : {kDown, kUp, kRight, 0x18}) EXPECT_EQ(m.HandleKey(key), 1);
    EXPECT_EQ(m.HandleClick(1, 61), 0); // the edit refuses to give up the selection
    EXPECT_EQ(m.Current(), 0);
    // The arrows have no character: they only ended the first-key
    // replacement, so the hot-key 'O' was typed after the text.
    EXPECT_STREQ(buffer, "Nameo_");
    calls_.clear();
    m.HandleKey(kEnter);
    EXPECT_FALSE(field->Editing());
    EXPECT_STREQ(buffer, "Nameo");
    int32_t tag = 0, code = 0;
    ASSERT_EQ(m.GetResult(&tag, &code), 1);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(calls_, (std::vector<MenuCall>{{"notify", 0, 4}, {"notify", 0, 3}}));

    m.Close();
    header_.selection = 1;
    Menu& n = Open(t);
    n.HandleKey(kEnter);
    auto* binding = static_cast<MIF_ScanCode*>(n.Field(1));
    ASSERT_TRUE(binding->Waiting());
    EXPECT_EQ(n.HandleClick(1, 61), 0);
    EXPECT_EQ(n.HandleKey(kDown), 1); // Down is the new key
    EXPECT_FALSE(binding->Waiting());
    EXPECT_EQ(t[1].value, kDown);
    EXPECT_EQ(n.Current(), 1);
}

// ---- Three levels ------------------------------------------------------------

std::vector<MenuFieldRec>* g_level2 = nullptr;
std::vector<MenuFieldRec>* g_level3 = nullptr;
std::vector<MenuFieldRec>* g_replacement = nullptr;
int32_t g_leaveCode = -1;

int OpenLevel(int32_t, int32_t tag, int32_t, MenuFieldRec*, int32_t* outTag, int32_t* outCount,
              MenuFieldRec** outRecords, int32_t* outSelection)
{
    std::vector<MenuFieldRec>* t = tag == 1 ? g_level2 : g_level3;
    *outTag = tag + 10;
    *outCount = static_cast<int32_t>(t->size());
    *outRecords = t->data();
    *outSelection = 1;
    return 1;
}

int OpenReplacement(int32_t, int32_t, int32_t, MenuFieldRec*, int32_t* outTag, int32_t* outCount,
                    MenuFieldRec** outRecords, int32_t* outSelection)
{
    *outTag = 99; // not used by a replacement
    *outCount = static_cast<int32_t>(g_replacement->size());
    *outRecords = g_replacement->data();
    *outSelection = 0;
    return 1;
}

int Leave(int32_t, int32_t, int32_t, MenuFieldRec*, int32_t* outCode)
{
    *outCode = g_leaveCode;
    return 1;
}

class MenuLevelsTest : public MenuTest {
protected:
    MenuLevelsTest()
    {
        top_ = {Button("Sub", 1, 0, 0), Button("Cmd", 5, 0, 20)};
        top_[0].param = MA_SUBMENU;
        level2_ = {Button("A", 21, 0, 0), Button("Sub", 22, 0, 20), Button("Cmd", 23, 0, 40)};
        level2_[1].param = MA_SUBMENU;
        level3_ = {Button("X", 31, 0, 0), Button("Y", 32, 0, 20)};
        g_level2 = &level2_;
        g_level3 = &level3_;
        g_leaveCode = -1;
        header_.tag = 1;
        header_.openCallback = OpenLevel;
    }
    void OpenThree(Menu& m)
    {
        m.HandleKey(kEnter); // top: Sub
        ASSERT_NE(m.Child(), nullptr);
        EXPECT_EQ(m.Child()->Current(), 1); // where the callback put it
        m.HandleKey(kEnter); // level 2: Sub
        ASSERT_NE(m.Child()->Child(), nullptr);
    }
    std::vector<MenuFieldRec> top_, level2_, level3_;
};

TEST_F(MenuLevelsTest, AChildHidesItsParentAndAChildsCommandComesThroughTheTop)
{
    SetMouseCursor(100, 100);
    Menu& m = Open(top_);
    OpenThree(m);
    Menu* mid = m.Child();
    EXPECT_EQ(mid->Tag(), 11);
    EXPECT_EQ(mid->Deepest()->Tag(), 21);
    EXPECT_TRUE(Bar(m, 0)->Highlighted());
    EXPECT_TRUE(Bar(m, 0)->HighlightSprite()->IsHidden());
    EXPECT_TRUE(Bar(m, 1)->ContentSprite()->IsHidden());
    EXPECT_TRUE(Bar(*mid, 1)->HighlightSprite()->IsHidden());
    // Keys go to the deepest menu.
    m.HandleKey(kUp);
    EXPECT_EQ(mid->Deepest()->Current(), 0);
    m.HandleKey(kEnter);
    int32_t tag = 0, code = 0;
    ASSERT_EQ(m.GetResult(&tag, &code), 1);
    EXPECT_EQ(tag, 21);
    EXPECT_EQ(code, 31);
    EXPECT_NE(m.Child()->Child(), nullptr); // still open
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"SFX.MenuOn", "SFX.MenuOn", "SFX.MenuOn"}));
}

TEST_F(MenuLevelsTest, ACancelClosesOneLevelAndRestoresTheCursor)
{
    SetMouseCursor(100, 100);
    Menu& m = Open(top_);
    m.HandleKey(kEnter);
    SetMouseCursor(300, 200);
    m.HandleKey(kEnter);
    SetMouseCursor(50, 60);
    m.HandleKey(kEsc);
    int32_t tag = 0, code = 0;
    EXPECT_EQ(m.GetResult(&tag, &code), 0);
    ASSERT_NE(m.Child(), nullptr);
    EXPECT_EQ(m.Child()->Child(), nullptr);
    EXPECT_EQ(GetMouseCursor().x, 300);
    EXPECT_EQ(GetMouseCursor().y, 200);
    EXPECT_FALSE(Bar(*m.Child(), 1)->HighlightSprite()->IsHidden()); // the parent's bar is back
    EXPECT_FALSE(Bar(*m.Child(), 0)->ContentSprite()->IsHidden());
    EXPECT_EQ(Sounds().back(), "SFX.MenuOff");
    m.HandleKey(kEsc);
    EXPECT_EQ(m.GetResult(&tag, &code), 0);
    EXPECT_EQ(m.Child(), nullptr);
    EXPECT_EQ(GetMouseCursor().x, 100);
    EXPECT_FALSE(Bar(m, 0)->HighlightSprite()->IsHidden());
}

TEST_F(MenuLevelsTest, MinusTwoFromALeaveClosesEveryLevelInOneCall)
{
    header_.leaveCallback = Leave;
    g_leaveCode = -2;
    SetMouseCursor(100, 100);
    Menu& m = Open(top_);
    OpenThree(m);
    m.HandleKey(kEsc);
    int32_t tag = 0, code = 0;
    ASSERT_EQ(m.GetResult(&tag, &code), 1);
    EXPECT_EQ(tag, 21); // the tag of the menu where the cancel happened
    EXPECT_EQ(code, MENU_CLOSE_ALL);
    EXPECT_EQ(m.Child(), nullptr);
    EXPECT_EQ(GetMouseCursor().x, 100);
    ASSERT_EQ(m.GetResult(&tag, &code), 1); // and it stays
    EXPECT_EQ(code, MENU_CLOSE_ALL);
}

TEST_F(MenuLevelsTest, AReplacementPlaysOffThenOnAndTakesAnEarlierChildsTag)
{
    std::vector<MenuFieldRec> replacement = {Button("New", 41, 0, 0), Button("Newer", 42, 0, 20)};
    g_replacement = &replacement;
    top_.push_back(Button("Replace", 6, 0, 40));
    top_[2].param = MA_REPLACE;
    Menu& m = Open(top_);
    m.HandleKey(kEnter); // a child, tag 11 in the header copy
    m.HandleKey(kEsc);
    int32_t tag = 0, code = 0;
    EXPECT_EQ(m.GetResult(&tag, &code), 0);
    m.HandleKey(kDown);
    m.HandleKey(kDown);
    ASSERT_EQ(m.Current(), 2);
    const_cast<MenuHeader&>(m.HeaderCopy()).openCallback = OpenReplacement;
    sound_.plays.clear();
    m.HandleKey(kEnter);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"SFX.MenuOff", "SFX.MenuOn"}));
    EXPECT_EQ(m.Tag(), 11);
    EXPECT_EQ(m.Count(), 2);
    EXPECT_EQ(m.Current(), 0);
    m.HandleKey(kDown);
    EXPECT_EQ(m.HeaderCopy().selection, 1); // now written into its own copy
    EXPECT_EQ(header_.selection, 2);
    m.HandleKey(kEnter);
    ASSERT_EQ(m.GetResult(&tag, &code), 1);
    EXPECT_EQ(tag, 11);
    EXPECT_EQ(code, 42);
}

TEST_F(MenuTest, TheRefreshRunsEveryPeriodPlusOneSeenTicks)
{
    MenuFieldRec bind = Button("Key", 1, 0, 0);
    bind.kind = MFK_SCAN_CODE;
    bind.value = 0x1E;
    std::vector<MenuFieldRec> t = {bind};
    header_.refreshPeriod = 4;
    Menu& m = Open(t);
    m.HandleKey(kEnter); // waiting: each refresh flips the shown key
    std::vector<int> refreshed;
    int32_t last = t[0].value;
    m.Tick(); // no tick seen: nothing
    EXPECT_EQ(t[0].value, last);
    for (int tick = 1; tick <= 12; ++tick) {
        tick_.store(1);
        m.Tick();
        EXPECT_EQ(tick_.load(), 0);
        if (t[0].value != last) refreshed.push_back(tick);
        last = t[0].value;
    }
    EXPECT_EQ(refreshed, (std::vector<int>{1, 6, 11}));
}

} // namespace
