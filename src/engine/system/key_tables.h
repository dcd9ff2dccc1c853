// Fixed tables of the input layer: the characters of the US keyboard layout
// and the display names of the key codes.
#pragma once

#include <cstdint>

namespace key_tables {

// The character of key codes 0x00 to 0x39, plain and with Shift; -1 for code 0,
// code << 8 for keys without a character. Codes from 0x3A on have no
// character; InitInput fills them with code << 8.
constexpr int kCharacterCodes = 0x3A;
extern const int32_t kPlainChars[kCharacterCodes];
extern const int32_t kShiftedChars[kCharacterCodes];

// The names of key codes 0x00 to 0x58 (null: no name). InitInput gives every
// later code "???" and then the names of the mouse keys.
constexpr int kNamedCodes = 0x59;
extern const char* const kKeyNames[kNamedCodes];

constexpr const char* kUnknownKeyName = "???";

struct MouseKeyName {
    uint8_t code;
    const char* name;
};
extern const MouseKeyName kMouseKeyNames[4];

} // namespace key_tables
