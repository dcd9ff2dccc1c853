/*
 * Holds the constant data that the keyboard code copies into its input state: two character tables
 * and one name table, each indexed directly by key code, and a short list of code and name pairs
 * for the mouse. Position is meaning in the indexed tables, so inserting or dropping an entry
 * shifts every later key.
 */
#include "engine/system/key_tables.h"

namespace key_tables {

// The row comment plus the column gives the code: 'a' is column 14 of row 0x10, so code 0x1E.
const int32_t kPlainChars[kCharacterCodes] = {
    -1,  27,  '1', '2', '3', '4', '5',    '6',    '7',    '8', '9',    '0',  '-', '=',    8,   9,   // 0x00
    'q', 'w', 'e', 'r', 't', 'y', 'u',    'i',    'o',    'p', '[',    ']',  13,  0x1D00, 'a', 's', // 0x10
    'd', 'f', 'g', 'h', 'j', 'k', 'l',    ';',    '\'',   '`', 0x2A00, '\\', 'z', 'x',    'c', 'v', // 0x20
    'b', 'n', 'm', ',', '.', '/', 0x3600, 0x3700, 0x3800, ' ',                                      // 0x30
};

// Must line up with kPlainChars, because TranslateKeyStroke picks one of the two tables and uses
// the same index for either.
const int32_t kShiftedChars[kCharacterCodes] = {
    -1,  27,  '!', '@', '#', '$', '%',    '^',    '&',    '*', '(',    ')', '_', '+',    8,   9,   // 0x00
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U',    'I',    'O',    'P', '{',    '}', 13,  0x1D00, 'A', 'S', // 0x10
    'D', 'F', 'G', 'H', 'J', 'K', 'L',    ':',    '"',    '~', 0x2A00, '|', 'Z', 'X',    'C', 'V', // 0x20
    'B', 'N', 'M', '<', '>', '?', 0x3600, 0x3700, 0x3800, ' ',                                     // 0x30
};

const char* const kKeyNames[kNamedCodes] = {
    "   ",    "Esc",    "1",      "2",     "3",      "4",      "5",      "6",         // 0x00
    "7",      "8",      "9",      "0",     "-",      "=",      "BackSpace", "Tab",   // 0x08
    "Q",      "W",      "E",      "R",     "T",      "Y",      "U",      "I",         // 0x10
    "O",      "P",      "[",      "]",     "Enter",  "Ctrl",   "A",      "S",         // 0x18
    "D",      "F",      "G",      "H",     "J",      "K",      "L",      ";",         // 0x20
    "'",      "`",      "Shift",  "\\",    "Z",      "X",      "C",      "V",         // 0x28
    "B",      "N",      "M",      ",",     ".",      "/",      "Shift",  "Gray *",    // 0x30
    "Alt",    "Space",  "Caps",   "F1",    "F2",     "F3",     "F4",     "F5",        // 0x38
    "F6",     "F7",     "F8",     "F9",    "F10",    "NumLock", "ScLock", "Home",     // 0x40
    "Up",     "PgUp",   "Gray -", "Left",  "Gray 5", "Right",  "Gray +", "End",       // 0x48
    "Down",   "PgDn",   "Ins",    "Del",   nullptr,  nullptr,  nullptr,  "F11",       // 0x50
    "F12",                                                                           // 0x58
};

// These codes lie beyond kNamedCodes, hence explicit pairs instead of positions.
const MouseKeyName kMouseKeyNames[4] = {
    {0x80, "MMove"},
    {0x88, "MLeftB"},
    {0x89, "MMiddleB"},
    {0x8A, "MRightB"},
};

} // namespace key_tables
