// The records a menu is made from: the field table (`MenuFieldRec`, one per
// field, tables are code) and the configuration record (`MenuHeader`), with
// the callbacks through which the owner takes part. Every screen with a menu
// fills these before it creates its `Menu`.
#pragma once

#include <atomic>
#include <cstdint>

class VSS_System;
class SoundSystem;
class SprPatternBase;
class Font;
struct MenuFieldRec;

// `MenuFieldKind`
enum MenuFieldKind : int32_t {
    MFK_STATIC = 0,
    MFK_BUTTON = 1,
    MFK_CHOICE = 2,
    MFK_BAR = 3,
    MFK_INPUT_STRING = 4,
    MFK_SCAN_CODE = 5,
    MFK_ACTION = 6,
};

// `MenuItemKind`; any other value gives a field without appearance.
enum MenuItemKind : uint8_t {
    MIK_NONE = 0,
    MIK_SOLID_T = 1,
    MIK_FILLED_T = 2,
    MIK_FILLED_ST = 3,
    MIK_BITMAP = 4,
    MIK_FONT2 = 5,
    MIK_SHADOW = 6,
};

// Activation modes of buttons and actions (the record's param).
enum MenuActivation : int32_t {
    MA_COMMAND = 0,
    MA_SUBMENU = 1,
    MA_LEAVE = 2,
    MA_REPLACE = 3,
};

// Results: a command id (above -2), or one of these.
constexpr int32_t MENU_NONE = -1;
constexpr int32_t MENU_CLOSED = -2;
constexpr int32_t MENU_CLOSE_ALL = -3;

// `MenuNotifyEvent`
enum MenuNotifyEvent : int32_t {
    MNE_DESELECTED = 0,
    MNE_SELECTED = 1,
    MNE_VALUE_CHANGED = 2,
    MNE_ACTIVATE = 3, // answering 0 refuses
    MNE_EDIT_ENDED = 4, // answering 0 refuses the new value
};

// Character flags of an input string (the record's charFlags).
enum : uint32_t {
    kInputNoBlanks = 1,    // no space or tab
    kInputRestricted = 2,  // only 0x5F-0x7E, A-Z, 0-9, '-', '!' and 0x20 or below
};

// `MenuAction`
enum MenuAction : int32_t {
    MACT_PREVIOUS = 0,
    MACT_RIGHT = 1,
    MACT_NEXT = 2,
    MACT_LEFT = 3,
    MACT_ACTIVATE = 4,
    MACT_CANCEL = 5,
};

// `MenuOpenCallback`: the table of a sub-menu or a replacement.
using MenuOpenCallback = int (*)(int32_t fieldIndex, int32_t tag, int32_t count, MenuFieldRec* records,
                                 int32_t* outTag, int32_t* outCount, MenuFieldRec** outRecords,
                                 int32_t* outSelection);
// `MenuLeaveCallback`: field index or -1 for a cancel; outCode starts at -1.
using MenuLeaveCallback = int (*)(int32_t fieldIndex, int32_t tag, int32_t count, MenuFieldRec* records,
                                  int32_t* outCode);
// `MenuNotifyCallback`
using MenuNotifyCallback = int (*)(int32_t fieldIndex, MenuFieldRec* records, int32_t event, int32_t tag);

struct MenuFieldRec {
    int32_t kind = MFK_STATIC;  // `MenuFieldKind`
    int32_t id = -1;            // command id
    int32_t hotKey = -1;        // key code, -1 none
    uint8_t shadow = 0;         // kinds 1 to 4: a darkened copy
    int32_t shadowDx = 0;
    int32_t shadowDy = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t alignment = 0;      // low nibble horizontal, high nibble vertical: 0, 1, 2
    uint8_t placement = 0;      // low nibble x, high nibble y: 0 start, 1 centre, 2 end, 3+ absolute
    int32_t font = 0;           // index into the header's fonts
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t marginX = 0;        // item kind 6: minimum width of the highlight
    int32_t marginY = 0;
    uint8_t itemKind = MIK_NONE; // `MenuItemKind`
    // The label. An input string edits it in place: it then points at a
    // buffer of `capacity` bytes.
    char* text = nullptr;
    // Item kind 4: the frame-animated picture shown instead of a text; it
    // belongs to the owner of the table.
    SprPatternBase* picture = nullptr;
    int32_t param = 0;          // mode; number of values; maximum length
    int32_t value = 0;          // choice index; bar value; key code (0xFF none)
    const char* const* values = nullptr; // choice: one text per value
    uint32_t charFlags = 0;     // input string: kInputNoBlanks, kInputRestricted
    int32_t capacity = 0;       // input string: bytes of the text buffer
};

struct MenuHeader {
    int32_t tag = 0;            // never -1
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    int32_t selection = 0;      // the menu writes the current selection back
    VSS_System* sprites = nullptr;
    SoundSystem* sound = nullptr;
    int32_t priority = 0;       // shadows and highlights go one below
    SprPatternBase* fillPattern = nullptr;
    Font* fonts[5] = {};
    std::atomic<int32_t>* tickFlag = nullptr; // made nonzero by the owner's timer
    int32_t refreshPeriod = 0;
    int32_t keyPrevious = 0x48;
    int32_t keyRight = 0x4D;
    int32_t keyNext = 0x50;
    int32_t keyLeft = 0x4B;
    int32_t keyActivate = 0x1C;
    int32_t keyCancel = 0x01;
    MenuOpenCallback openCallback = nullptr;
    MenuLeaveCallback leaveCallback = nullptr;
    MenuNotifyCallback notifyCallback = nullptr;
};
