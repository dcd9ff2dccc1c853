/*
 * Runs menus over a hub room's picture and carries the pilot's options between the pilot record
 * and the menu fields. A room function fills the tables in RoomFormState, sets the fade-in flag,
 * creates a Menu over them and hands it to RunRoomForm, which feeds it keys, clicks and ticks
 * until it has a result. Open callbacks supply the submenu tables, the leave callback stores
 * values in the pilot, and the notify callback applies volumes and settles key bindings. The
 * tables are shared state, so a room must fill them before it creates its menu.
 */
#include "frontend/menus/room_forms.h"

#include "engine/sound/sound_system.h"
#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/timers.h"
#include "engine/vss/sprite.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/palette_fade.h"
#include "game/pilot_file.h"
#include "game/text_table.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Key values are PC keyboard scan codes, not characters: 0x2E is the C key, not a full stop.
constexpr int32_t kKeyEsc = 0x01, kKeyF1 = 0x3B, kKeyC = 0x2E, kKeyE = 0x12, kKeyR = 0x13;
// Marks an action without a key. The notify callback writes it into a field that loses its key and
// skips fields holding it when it looks for duplicates.
constexpr int32_t kKeyNone = 0xFF;
constexpr int32_t kEventCursorMoved = 7, kEventLeftButton = 8, kEventRightButton = 9;

// Option flag bits of the Options room (first word), and of the second word.
constexpr uint32_t kOptionBit0 = 0x1, kOptionHelpOff = 0x2, kOptionBit4 = 0x10;
constexpr uint32_t kOption2Bit0 = 0x1, kOption2Bit1 = 0x2;

constexpr int32_t kPilotDeskTag = 0, kOptionsTag = 4;
constexpr int32_t kPage400 = 400, kControlsPage = 420, kPage421 = 421, kPage422 = 422;
// 402 is also the id of the effects bar in the Options room; the two belong to different menus.
constexpr int32_t kCommandLeave = 401, kCommandChangePilot = 402, kCommandDefaultMission = 425;

// The main page's fields.
enum OptionsField : int {
    // The order is the index into optionsMain. The texts list in RunOptionsRoom follows it entry
    // by entry, so an inserted field needs a text at the same place.
    kPlaceholder,
    kResolution,
    kViewSize,
    kOption405,
    kBit0,
    kOnlineHelp,
    kBit4,
    kEffects,
    kMusic,
    kMoreOptions,
    kOptionsFields
};
constexpr int kControlsActions = 16;
// Action k has its label at 2k and its key field at 2k + 1; the accept button comes last, at index
// 32.
constexpr int kControlsFields = 2 * kControlsActions + 1;

// BuildOptionsTables puts these into the labels; opening the controls page replaces them with text
// table entries 150 to 165.
const char* const kBuiltInActionNames[kControlsActions] = {
    "Fire",          "Fire Missile",   "Speed On",       "Strafe On",         "Strafe Left",   "Strafe Right",
    "Acc Strafe Left", "Acc Strafe Right", "Forward",    "Backward",          "Turn Left",     "Turn Right",
    "Acc Forward",   "Acc Backward",   "Acc Turn Left",  "Acc Turn Right"};

// Kept by the current engine and reached through State(). Menu records hold raw pointers into it
// (value lists, the page label), so it must stay in place while a menu runs.
struct RoomFormState {
    bool fadeInPending = false;
    Menu* menu = nullptr; // the room menu RunRoomForm runs

    std::array<MenuFieldRec, 2> deskMain{};
    // Page A confirms leaving the game (401), page B changing the pilot (402).
    std::array<MenuFieldRec, 2> deskConfirmA{};
    std::array<MenuFieldRec, 2> deskConfirmB{};

    std::array<MenuFieldRec, kOptionsFields> optionsMain{};
    std::array<MenuFieldRec, 4> page400{};
    std::array<MenuFieldRec, 2> page421{};
    std::array<MenuFieldRec, 3> page422{};
    std::array<MenuFieldRec, kControlsFields> controls{};
    // One buffer for the "%s:" label of pages 421 and 422.
    char pageLabel[kMenuValueMax + 1] = {};

    // Choice fields point at these arrays, which is why the texts can be filled in after
    // BuildOptionsTables has set the pointers.
    const char* resolutionValues[1] = {};
    const char* bit0Values[2] = {};
    const char* helpValues[2] = {};
    const char* bit4Values[2] = {};
    const char* page421Values[2] = {};
    const char* page422Values[2] = {};
};

RoomFormState& State() { return CurrentEngine().Get<RoomFormState>(); }

char* Text(int n) { return const_cast<char*>(TextString(n)); }

// A centred shadow field in font 0, placed absolutely in x and one gap of y
// below the previous field.
MenuFieldRec Field(int32_t kind, int32_t id, int32_t x, int32_t y, int32_t highlight)
{
    MenuFieldRec r;
    r.kind = kind;
    r.id = id;
    r.x = x;
    r.y = y;
    r.alignment = 1;
    r.placement = 0x23;
    r.itemKind = MIK_SHADOW;
    r.marginX = highlight;
    return r;
}
// For a field that starts a column: y becomes the position itself, 50 or 120 here, instead of a
// gap.
MenuFieldRec First(MenuFieldRec r)
{
    r.placement = 0x33;
    return r;
}
// The meaning of param depends on the kind: the action of a button, the number of values of a
// choice, the number of positions of a bar.
MenuFieldRec WithKey(MenuFieldRec r, int32_t hotKey, int32_t param)
{
    r.hotKey = hotKey;
    r.param = param;
    return r;
}

// The header both rooms copy: the hub's sprites, tick counter and fonts.
MenuHeader RoomHeader(EOM_Data* hub, int32_t tag, const int32_t (&fonts)[4], int fontCount)
{
    MenuHeader h;
    h.tag = tag;
    h.areaWidth = 640;
    h.areaHeight = 480;
    h.priority = 0x60000;
    h.refreshPeriod = 4;
    h.sprites = hub ? hub->sprites : nullptr;
    h.sound = FrontendSound();
    h.tickFlag = hub ? hub->tickCounter : nullptr;
    // Slots from fontCount on keep the header's defaults. The Options room passes 3, so the fourth
    // number of its list is not read.
    for (int i = 0; i < fontCount; ++i) h.fonts[i] = hub ? hub->GetFont(fonts[i]) : nullptr;
    return h;
}

// Texts are left out here: RunPilotDeskRoom sets those of the main page and OnPilotDeskOpen those
// of the confirmations. Ids 409 and 410 select the page to open, while 401 and 402 come back as
// the room's result code.
void BuildDeskTables(RoomFormState& s)
{
    auto button = [](int32_t id, int32_t hotKey, int32_t param, bool first) {
        MenuFieldRec r = WithKey(Field(MFK_BUTTON, id, 160, first ? 120 : 7, 240), hotKey, param);
        return first ? First(r) : r;
    };
    s.deskMain = {button(410, kKeyR, MA_SUBMENU, true), button(409, kKeyE, MA_SUBMENU, false)};
    s.deskConfirmA = {button(401, kKeyR, MA_COMMAND, true), button(0, kKeyE, MA_LEAVE, false)};
    s.deskConfirmB = {button(402, kKeyR, MA_COMMAND, true), button(0, kKeyE, MA_LEAVE, false)};
}

void BuildOptionsTables(RoomFormState& s)
{
    auto& m = s.optionsMain;
    // Clears what an earlier visit left in the records before they are filled again.
    m = {};
    // Lies far left of the 640-wide screen and takes index 0, so the visible fields start at 1,
    // where the loop over the texts begins.
    m[kPlaceholder] = MenuFieldRec{};
    m[kPlaceholder].kind = MFK_STATIC;
    m[kPlaceholder].id = 1;
    m[kPlaceholder].x = -4096;
    m[kPlaceholder].y = 50;
    m[kPlaceholder].placement = 0x33;
    m[kResolution] = First(Field(MFK_CHOICE, 1, 320, 50, 440));
    m[kViewSize] = WithKey(Field(MFK_BAR, 1, 320, 7, 440), -1, 14);
    m[kOption405] = WithKey(Field(MFK_BAR, 1, 320, 7, 440), -1, 6);
    m[kBit0] = WithKey(Field(MFK_CHOICE, 1, 320, 7, 440), -1, 2);
    m[kOnlineHelp] = WithKey(Field(MFK_CHOICE, 1, 320, 7, 440), -1, 2);
    m[kBit4] = WithKey(Field(MFK_CHOICE, 1, 320, 7, 440), -1, 2);
    // 15 positions give the values 0 to 14, hence the division by 14 in OnOptionsRoomNotify, which
    // recognises the two volume bars by their ids.
    m[kEffects] = WithKey(Field(MFK_BAR, 402, 320, 7, 440), -1, 15);
    m[kMusic] = WithKey(Field(MFK_BAR, 403, 320, 7, 440), -1, 15);
    // The C hot key is also used by RunOptionsRoom, which sends it to the menu to open this page
    // at once; change both together.
    m[kMoreOptions] = WithKey(Field(MFK_BUTTON, 400, 320, 7, 440), kKeyC, MA_SUBMENU);
    m[kResolution].values = s.resolutionValues;
    m[kBit0].values = s.bit0Values;
    m[kOnlineHelp].values = s.helpValues;
    m[kBit4].values = s.bit4Values;

    s.page400 = {First(WithKey(Field(MFK_BUTTON, 420, 320, 50, 440), -1, MA_SUBMENU)),
                 WithKey(Field(MFK_BUTTON, 421, 320, 7, 440), -1, MA_SUBMENU),
                 WithKey(Field(MFK_BUTTON, 422, 320, 7, 440), -1, MA_SUBMENU),
                 WithKey(Field(MFK_BUTTON, 425, 320, 15, 440), -1, MA_COMMAND)};
    s.page421 = {First(WithKey(Field(MFK_CHOICE, 1, 320, 50, 440), -1, 2)),
                 WithKey(Field(MFK_BUTTON, 451, 320, 10, 440), -1, MA_LEAVE)};
    s.page422 = {First(WithKey(Field(MFK_CHOICE, 1, 320, 50, 440), -1, 2)),
                 WithKey(Field(MFK_BAR, 433, 320, 7, 440), -1, 5),
                 WithKey(Field(MFK_BUTTON, 431, 320, 10, 440), -1, MA_LEAVE)};
    s.page421[0].values = s.page421Values;
    s.page422[0].values = s.page422Values;

    for (int k = 0; k < kControlsActions; ++k) {
        // Ids run from 320 to 334 for 16 actions: 12 and 13 both get 332 (320 + 13 - 1), then 333
        // and 334 follow. An id therefore does not identify a row; the callbacks work from the
        // field index.
        const int32_t id = k < 12 ? 320 + k : (k == 12 ? 332 : 320 + k - 1);
        // Two columns of eight: k = 0 and k = 8 start at y 50, and the other labels follow with a
        // gap of 7.
        const bool top = k % 8 == 0;
        MenuFieldRec label = Field(MFK_STATIC, id, k < 8 ? 30 : 350, top ? 50 : 7, 0);
        label.alignment = 0;
        label.font = 2;
        label.placement = top ? 0x33 : 0x23;
        label.text = const_cast<char*>(kBuiltInActionNames[k]);
        MenuFieldRec key = Field(MFK_SCAN_CODE, id, k < 8 ? 210 : 530, 0, 80);
        key.alignment = 0;
        key.font = 1;
        key.placement = 0x03;
        s.controls[static_cast<size_t>(2 * k)] = label;
        s.controls[static_cast<size_t>(2 * k + 1)] = key;
    }
    MenuFieldRec accept = WithKey(Field(MFK_BUTTON, 340, 320, 15, 440), -1, MA_LEAVE);
    accept.text = const_cast<char*>("ACCEPT CONTROLS");
    s.controls[kControlsFields - 1] = accept;
}

void SetPageLabel(RoomFormState& s, int n)
{
    // The buffer serves whichever of the two pages was opened last, so each opening must write it
    // again. A text that is too long is cut to fit.
    std::snprintf(s.pageLabel, sizeof s.pageLabel, "%s:", TextString(n));
}

// The main page written into the pilot: what a cancel on any page does.
void ApplyOptionsMainPage()
{
    // Reads the main page's own table, not the records passed to the leave callback, because those
    // may belong to a subpage.
    const auto& m = State().optionsMain;
    PilotOptions& o = CurrentPilot().options;
    MarkPilotDirty();
    o.resolution = 1;
    // The bar has 14 values but the level runs 0 to 12: value 0 keeps 12.
    o.viewSizeLevel = std::clamp(13 - m[kViewSize].value, 0, 12);
    o.option405 = m[kOption405].value;
    auto bit = [&o](uint32_t mask, int32_t value) {
        if (value != 0)
            o.optionFlags |= mask;
        else
            o.optionFlags &= ~mask;
    };
    bit(kOptionBit0, m[kBit0].value);
    bit(kOptionHelpOff, m[kOnlineHelp].value);
    bit(kOptionBit4, m[kBit4].value);
    o.effectsVolume = m[kEffects].value;
    o.musicVolume = m[kMusic].value;
}

// After a room's menu ended: one screen update, the input emptied.
void EndRoom(EOM_Data* hub)
{
    if (hub) hub->Draw();
    FlushInput();
}

// Refuses scan codes below 0x10 (Esc, the digit row, Backspace, Tab), F1 to F10, F11 and F12. So
// 0x0F, Tab, is refused and 0x10, the key after it, is accepted; negative values are refused too.
bool RefusedBindingKey(int32_t v)
{
    return v < 0x10 || (v >= 0x3B && v <= 0x44) || v == 0x57 || v == 0x58;
}

} // namespace

bool& RoomFadeInPending() { return State().fadeInPending; }
Menu* RoomFormMenu() { return State().menu; }

void RunRoomForm(int32_t* outTag, int32_t* outCode, Menu* menu, EOM_Data* hub)
{
    RoomFormState& s = State();
    // Kept so that a form run from inside another one gives the outer menu back at the end. The
    // notify callback updates fields through this pointer.
    Menu* outer = s.menu;
    s.menu = menu;
    FlushInput();
    if (s.fadeInPending) {
        // The room is drawn before the fade starts, because the fade loop itself changes only the
        // palette and draws nothing.
        if (hub) hub->Draw();
        // Blocks until nine ticks have been seen, for the levels 0, 32, 64 and so on up to 256.
        // Without a tick counter there is nothing to wait on, so the fade is skipped.
        if (hub && hub->tickCounter) RunPaletteFade(8, 1, hub->tickCounter);
        if (hub && hub->cursorSprite) {
            // Cursor events are not handled during the fade, so the sprite is first brought to
            // where the mouse is now.
            const MouseCursor c = GetMouseCursor();
            hub->cursorSprite->SetPosition(c.x, c.y, 0);
        }
        s.fadeInPending = false;
    }
    for (;;) {
        // Tested first, so a result that already exists when the loop starts ends it without
        // another draw or any input.
        if (menu->GetResult(outTag, outCode)) break;
        if (hub) hub->Draw();
        bool busy = false;
        // Each pass takes at most one key and one command event, so the menu gets its Tick between
        // queued inputs.
        if (HasKeyStroke()) {
            busy = true;
            const int32_t key = WaitKeyStroke();
            if (key == kKeyF1)
                ShowHelpScreen();
            else
                menu->HandleKey(key);
        } else {
            FetchKeyStrokes();
        }
        if (HasCommandEvent()) {
            busy = true;
            MouseState mouse{};
            const int32_t event = WaitCommandEvent(&mouse);
            if (event == kEventCursorMoved) {
                if (hub && hub->cursorSprite) hub->cursorSprite->SetPosition(mouse.x, mouse.y, 0);
            } else if (event == kEventLeftButton) {
                menu->HandleClick(mouse.x, mouse.y);
            } else if (event == kEventRightButton) {
                menu->HandleKey(kKeyEsc);
            }
        } else {
            FetchCommandEvents();
        }
        menu->Tick();
        // Idles only after a pass that handled no input; queued events are worked off without a
        // wait between them.
        if (!busy) IdleWait();
    }
    s.menu = outer;
}

int32_t RunPilotDeskRoom(EOM_Data* hub)
{
    RoomFormState& s = State();
    BuildDeskTables(s);
    MenuHeader header = RoomHeader(hub, kPilotDeskTag, {0, 1, 2, 3}, 4);
    header.openCallback = OnPilotDeskOpen;
    s.deskMain[0].text = Text(121);
    s.deskMain[1].text = Text(120);
    s.fadeInPending = true;
    int32_t tag = 0;
    int32_t code = 0;
    {
        // The scope destroys the menu before EndRoom draws the hub, and while the header and the
        // records it was given still exist.
        Menu menu(static_cast<int32_t>(s.deskMain.size()), s.deskMain.data(), &header);
        RunRoomForm(&tag, &code, &menu, hub);
        menu.Close();
    }
    // A negative code counts as no command and leads back to the hub.
    if (code < 0) code = 0;
    EndRoom(hub);
    if (code == kCommandLeave) return 1;
    if (code == kCommandChangePilot) return 2;
    return 0;
}

// Returns 1 with the tag, count and records of the page to open, or 0 for an id that has none. The
// selection is reset and the input emptied in both cases, so keys typed earlier cannot answer the
// confirmation.
int OnPilotDeskOpen(int32_t fieldIndex, int32_t, int32_t, MenuFieldRec* records, int32_t* outTag,
                    int32_t* outCount, MenuFieldRec** outRecords, int32_t* outSelection)
{
    RoomFormState& s = State();
    *outSelection = 0;
    FlushInput();
    switch (records[fieldIndex].id) {
    case 409:
        s.deskConfirmA[0].text = Text(118);
        s.deskConfirmA[1].text = Text(119);
        *outTag = 409;
        *outCount = 2;
        *outRecords = s.deskConfirmA.data();
        return 1;
    // This page reports tag 409 like the other one; what tells the two apart afterwards is the
    // command id, 401 or 402.
    case 410:
        s.deskConfirmB[0].text = Text(122);
        s.deskConfirmB[1].text = Text(123);
        *outTag = 409;
        *outCount = 2;
        *outRecords = s.deskConfirmB.data();
        return 1;
    default: return 0;
    }
}

int32_t RunOptionsRoom(EOM_Data* hub)
{
    RoomFormState& s = State();
    BuildOptionsTables(s);
    // Font slots 1 and 2 become hub fonts 9 and 10, which the controls page uses for its keys and
    // its labels.
    MenuHeader header = RoomHeader(hub, kOptionsTag, {0, 9, 10, 0}, 3);
    header.openCallback = OnOptionsRoomOpen;
    header.leaveCallback = OnOptionsRoomLeave;
    header.notifyCallback = OnOptionsRoomNotify;

    const PilotOptions& o = CurrentPilot().options;
    auto& m = s.optionsMain;
    m[kResolution].value = o.resolution;
    m[kResolution].param = 1;
    // The bar runs against the level: level 12 shows as value 1 and level 0 as value 13.
    // ApplyOptionsMainPage turns it back with the same 13 - value.
    m[kViewSize].value = 13 - o.viewSizeLevel;
    m[kOption405].value = o.option405;
    m[kBit0].value = (o.optionFlags & kOptionBit0) ? 1 : 0;
    m[kOnlineHelp].value = (o.optionFlags & kOptionHelpOff) ? 1 : 0;
    m[kBit4].value = (o.optionFlags & kOptionBit4) ? 1 : 0;
    m[kEffects].value = o.effectsVolume;
    m[kMusic].value = o.musicVolume;
    const int texts[kOptionsFields] = {0, 125, 126, 127, 143, 144, 207, 128, 129, 130};
    for (int i = kResolution; i < kOptionsFields; ++i) m[static_cast<size_t>(i)].text = Text(texts[i]);
    s.resolutionValues[0] = TextString(133);
    s.bit0Values[0] = TextString(145);
    s.bit0Values[1] = TextString(146);
    s.helpValues[0] = TextString(147);
    s.helpValues[1] = TextString(148);
    // Value 0 shows text 209 and value 1 text 208, the reverse of the number order in the lists
    // above.
    s.bit4Values[0] = TextString(209);
    s.bit4Values[1] = TextString(208);

    s.fadeInPending = true;
    int32_t tag = 0;
    int32_t code = 0;
    {
        Menu menu(kOptionsFields, m.data(), &header);
        // The key goes in before the loop starts, so the page is requested ahead of the room's
        // first draw. Clearing the mode makes the next visit start on the main page.
        int32_t& entryMode = CurrentFrontend().hubEntryMode;
        if (entryMode != 0) {
            menu.HandleKey(kKeyC);
            entryMode = 0;
        }
        RunRoomForm(&tag, &code, &menu, hub);
        menu.Close();
    }
    MarkPilotDirty();
    CurrentPilot().options.resolution = 1;
    EndRoom(hub);
    return code == kCommandDefaultMission ? 3 : 0;
}

int OnOptionsRoomOpen(int32_t fieldIndex, int32_t, int32_t, MenuFieldRec* records, int32_t* outTag,
                      int32_t* outCount, MenuFieldRec** outRecords, int32_t* outSelection)
{
    RoomFormState& s = State();
    *outSelection = 0;
    FlushInput();
    // The controls, 421 and 422 pages take their values from the pilot at each opening, so edits
    // that the leave callback did not store are gone the next time.
    const PilotOptions& o = CurrentPilot().options;
    switch (records[fieldIndex].id) {
    case kPage400: {
        const int texts[4] = {134, 135, 136, 138};
        for (size_t i = 0; i < s.page400.size(); ++i) s.page400[i].text = Text(texts[i]);
        // Pages 421 and 422 are reached only through page 400, so their value texts are filled in
        // here.
        s.page421Values[0] = TextString(145);
        s.page421Values[1] = TextString(146);
        s.page422Values[0] = TextString(140);
        s.page422Values[1] = TextString(141);
        *outTag = kPage400;
        *outCount = static_cast<int32_t>(s.page400.size());
        *outRecords = s.page400.data();
        return 1;
    }
    case kControlsPage:
        for (int k = 0; k < kControlsActions; ++k) {
            s.controls[static_cast<size_t>(2 * k)].text = Text(150 + k);
            // The page lists actions in another order than the pilot record: row 2 reads
            // controlKeys[7]. The leave callback writes back through the same table, so the two
            // must stay in step.
            s.controls[static_cast<size_t>(2 * k + 1)].value = o.controlKeys[static_cast<size_t>(kControlsKeyOrder[k])];
        }
        s.controls[kControlsFields - 1].text = Text(139);
        *outTag = kControlsPage;
        *outCount = kControlsFields;
        *outRecords = s.controls.data();
        return 1;
    case kPage421:
        SetPageLabel(s, 135);
        s.page421[0].text = s.pageLabel;
        // Inverted against the main page's flags: a set bit is value 0 and a clear bit value 1.
        // The leave callback undoes this with value == 0.
        s.page421[0].value = (o.optionFlags2 & kOption2Bit0) ? 0 : 1;
        s.page421[1].text = Text(139);
        *outTag = kPage421;
        *outCount = static_cast<int32_t>(s.page421.size());
        *outRecords = s.page421.data();
        return 1;
    case kPage422:
        SetPageLabel(s, 136);
        s.page422[0].text = s.pageLabel;
        s.page422[0].value = (o.optionFlags2 & kOption2Bit1) ? 0 : 1;
        s.page422[1].text = Text(142);
        s.page422[1].value = o.mouseShift;
        s.page422[2].text = Text(139);
        *outTag = kPage422;
        *outCount = static_cast<int32_t>(s.page422.size());
        *outRecords = s.page422.data();
        return 1;
    default: return 0;
    }
}

int OnOptionsRoomLeave(int32_t fieldIndex, int32_t tag, int32_t, MenuFieldRec* records, int32_t*)
{
    FlushInput();
    PilotOptions& o = CurrentPilot().options;
    // A negative index is a cancel. It stores the main page and returns before the switch, so
    // values edited on a subpage are dropped.
    if (fieldIndex < 0) {
        ApplyOptionsMainPage();
        return 1;
    }
    auto bit2 = [&o](uint32_t mask, bool set) {
        if (set)
            o.optionFlags2 |= mask;
        else
            o.optionFlags2 &= ~mask;
    };
    switch (tag) {
    case kControlsPage:
        MarkPilotDirty();
        // kKeyNone is 255 and fits the byte, so an action without a key survives being stored and
        // read again.
        for (int k = 0; k < kControlsActions; ++k)
            o.controlKeys[static_cast<size_t>(kControlsKeyOrder[k])] =
                static_cast<uint8_t>(records[2 * k + 1].value);
        break;
    case kPage421:
        MarkPilotDirty();
        bit2(kOption2Bit0, records[0].value == 0);
        break;
    case kPage422:
        MarkPilotDirty();
        bit2(kOption2Bit1, records[0].value == 0);
        // The bar has five positions, so 0 to 4 is the whole range.
        o.mouseShift = static_cast<uint8_t>(std::clamp(records[1].value, 0, 4));
        break;
    default: break;
    }
    return 1;
}

int OnOptionsRoomNotify(int32_t fieldIndex, MenuFieldRec* records, int32_t event, int32_t tag)
{
    const MenuFieldRec& r = records[fieldIndex];
    switch (event) {
    case MNE_ACTIVATE: return r.id != 0 ? 1 : 0;
    case MNE_VALUE_CHANGED:
        if (SoundSystem* sound = FrontendSound()) {
            if (r.id == 402) {
                // Scales 0 to 14 to the full range, multiplying first to keep precision: 14 gives
                // 32767 and 7 gives 16383. The sample is played after the change so that it sounds
                // at the new volume.
                sound->SetEffectsVolume(r.value * 32767 / 14);
                sound->PlaySample("SFX.MenuOn", nullptr, 32767);
            } else if (r.id == 403) {
                sound->SetMusicVolume(static_cast<uint32_t>(r.value * 255 / 14));
            }
        }
        return 1;
    case MNE_EDIT_ENDED: {
        if (tag != kControlsPage) return 1;
        const int32_t v = r.value;
        // Refused before the duplicate search, so a key that is not accepted cannot take a binding
        // away from another action.
        if (RefusedBindingKey(v)) return 0;
        // Key fields have odd indexes, so halving gives the action: field 5 is action 2.
        const int32_t own = fieldIndex / 2;
        for (int k = 0; k < kControlsActions; ++k) {
            if (k == own) continue;
            MenuFieldRec& other = records[2 * k + 1];
            // A key serves one action: the other action that held it loses it. Fields without a
            // key are passed over, as several may be empty at once.
            if (other.value == kKeyNone || other.value != v) continue;
            other.value = kKeyNone;
            // The record was changed directly, so the menu has to be told to update the field; the
            // pointer is null when no form is running.
            if (Menu* menu = State().menu) menu->UpdateField(2 * k + 1);
            break;
        }
        return 1;
    }
    default: return 1;
    }
}

int OnDataRoomNotify(int32_t fieldIndex, MenuFieldRec* records, int32_t event, int32_t)
{
    if (event == MNE_ACTIVATE) return records[fieldIndex].id != 0 ? 1 : 0;
    // Events other than activation are accepted, whatever the field.
    return 1;
}

int OnDataRoomLeave(int32_t, int32_t, int32_t, MenuFieldRec*, int32_t*)
{
    FlushInput();
    return 1;
}
