/*
 * Checks the mapping from SDL scan codes to PC set-1 codes in three ways: against a list of chosen
 * keys, against the game's own key names, and by a sweep that looks for two keys on one code. A PC
 * key is told by its code and its extended flag together, and code 0 means that there is no such
 * key. The last two go over every SDL number, so a new mapping is tested without being listed.
 */
#include "platform/scan_codes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using platform::PcScanCode;
using platform::PcScanCodeFromSdl;

TEST(ScanCodes, HostKeysGiveTheirSetOneCodes)
{
    struct Case {
        SDL_Scancode sdl;
        int code;
        bool extended;
    };
    // The flag tells apart keys with the same code: the up arrow and keypad 8 are both 0x48, and
    // only the arrow is extended. Num Lock has the flag too, as in Windows key messages.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01, false},    {SDL_SCANCODE_1, 0x02, false},
        {SDL_SCANCODE_0, 0x0B, false},         {SDL_SCANCODE_BACKSPACE, 0x0E, false},
        {SDL_SCANCODE_TAB, 0x0F, false},       {SDL_SCANCODE_Q, 0x10, false},
        {SDL_SCANCODE_RETURN, 0x1C, false},    {SDL_SCANCODE_LCTRL, 0x1D, false},
        {SDL_SCANCODE_A, 0x1E, false},         {SDL_SCANCODE_GRAVE, 0x29, false},
        {SDL_SCANCODE_LSHIFT, 0x2A, false},    {SDL_SCANCODE_BACKSLASH, 0x2B, false},
        {SDL_SCANCODE_Z, 0x2C, false},         {SDL_SCANCODE_SLASH, 0x35, false},
        {SDL_SCANCODE_RSHIFT, 0x36, false},    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
        {SDL_SCANCODE_LALT, 0x38, false},      {SDL_SCANCODE_SPACE, 0x39, false},
        {SDL_SCANCODE_CAPSLOCK, 0x3A, false},  {SDL_SCANCODE_F1, 0x3B, false},
        {SDL_SCANCODE_F10, 0x44, false},       {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, true},
        {SDL_SCANCODE_SCROLLLOCK, 0x46, false}, {SDL_SCANCODE_KP_MINUS, 0x4A, false},
        {SDL_SCANCODE_KP_5, 0x4C, false},      {SDL_SCANCODE_KP_PLUS, 0x4E, false},
        {SDL_SCANCODE_KP_PERIOD, 0x53, false}, {SDL_SCANCODE_F11, 0x57, false},
        {SDL_SCANCODE_F12, 0x58, false},
        // Extended keys share the code behind the E0 prefix.
        {SDL_SCANCODE_RCTRL, 0x1D, true},      {SDL_SCANCODE_RALT, 0x38, true},
        {SDL_SCANCODE_KP_ENTER, 0x1C, true},   {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
        {SDL_SCANCODE_UP, 0x48, true},         {SDL_SCANCODE_KP_8, 0x48, false},
        {SDL_SCANCODE_LEFT, 0x4B, true},       {SDL_SCANCODE_RIGHT, 0x4D, true},
        {SDL_SCANCODE_DOWN, 0x50, true},       {SDL_SCANCODE_HOME, 0x47, true},
        {SDL_SCANCODE_END, 0x4F, true},        {SDL_SCANCODE_PAGEUP, 0x49, true},
        {SDL_SCANCODE_PAGEDOWN, 0x51, true},   {SDL_SCANCODE_INSERT, 0x52, true},
        {SDL_SCANCODE_DELETE, 0x53, true},     {SDL_SCANCODE_LGUI, 0x5B, true},
        // Keys the PC keyboard does not have.
        {SDL_SCANCODE_UNKNOWN, 0, false},      {SDL_SCANCODE_AUDIONEXT, 0, false},
    };
    for (const Case& c : cases) {
        PcScanCode pc = PcScanCodeFromSdl(c.sdl);
        EXPECT_EQ(pc.code, c.code) << SDL_GetScancodeName(c.sdl);
        EXPECT_EQ(pc.extended, c.extended) << SDL_GetScancodeName(c.sdl);
    }
    EXPECT_EQ(PcScanCodeFromSdl(-1).code, 0);
    EXPECT_EQ(PcScanCodeFromSdl(SDL_NUM_SCANCODES).code, 0);
}

// The game's names of the keys, by set-1 code: every letter, digit and
// function key must land on the key of the same name.
std::map<int, std::string> GameKeyNames()
{
    std::map<int, std::string> names;
    const char* digits = "1234567890";
    // The digit 0 comes last, as on the keyboard: 1 is 0x02 and 0 is 0x0B.
    for (int i = 0; i < 10; ++i) names[0x02 + i] = std::string(1, digits[i]);
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // Codes run on without gaps within a row, so P is 0x10 + 9 = 0x19.
    const int starts[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) names[starts[r] + i] = std::string(1, rows[r][i]);
    // F1 to F10 are 0x3B to 0x44; F11 and F12 do not follow on and are set by hand.
    for (int i = 0; i < 10; ++i) names[0x3B + i] = "F" + std::to_string(i + 1);
    names[0x57] = "F11";
    names[0x58] = "F12";
    return names;
}

TEST(ScanCodes, NamedKeysLandOnTheGamesKeysOfTheSameName)
{
    const std::map<int, std::string> names = GameKeyNames();
    int checked = 0;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        std::string sdlName = SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
        // Takes names of one letter or digit, and F1 to F12. Keypad digits have longer names and
        // fall out, and F13 and above fail the last check. The length and digit tests come first
        // so that std::stoi has a number to read.
        bool named = (sdlName.size() == 1 && std::isalnum(static_cast<unsigned char>(sdlName[0]))) ||
                     (sdlName.size() <= 3 && sdlName[0] == 'F' && sdlName.size() > 1 && std::isdigit(sdlName[1]) &&
                      std::stoi(sdlName.substr(1)) <= 12);
        if (!named) continue;
        PcScanCode pc = PcScanCodeFromSdl(sc);
        auto it = names.find(pc.code);
        ASSERT_NE(it, names.end()) << sdlName;
        EXPECT_EQ(it->second, sdlName);
        EXPECT_FALSE(pc.extended) << sdlName;
        ++checked;
    }
    // 36 letters and digits and 12 function keys: without the count, a filter that let nothing
    // through would pass.
    EXPECT_EQ(checked, 36 + 12);
}

TEST(ScanCodes, NoTwoKeysShareACodeUnlessTheyAreTheSameKey)
{
    // The same key under two names on different layouts.
    const std::map<int, int> aliases = {{SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_BACKSLASH}};
    std::map<std::pair<int, bool>, int> seen;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        PcScanCode pc = PcScanCodeFromSdl(sc);
        if (pc.code == 0) continue;
        // emplace keeps the first key on a code, so a later one is held against it; the alias list
        // therefore has the higher SDL number as its key.
        auto [it, fresh] = seen.emplace(std::make_pair(pc.code, pc.extended), sc);
        if (fresh) continue;
        auto alias = aliases.find(sc);
        EXPECT_TRUE(alias != aliases.end() && alias->second == it->second)
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)) << " and "
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(it->second));
    }
}

} // namespace
