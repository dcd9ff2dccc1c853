/*
 * Keeps the argument words and the options in one shared state and turns the first into the
 * second. Words are appended one by one or split out of the bytes of a response file, and
 * ParseOptions then walks the list and fills in GameOptions. The list must be complete before
 * parsing, with the program name set by Reset as entry 0. Each parse starts again from the
 * defaults, so options set earlier are lost.
 */
#include "game/command_line.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>

#include "game/game_io.h"
#include "game/text_table.h"
#include "platform/regular_file.h"

namespace {

CommandLineState& State()
{
    static CommandLineState s;
    return s;
}

// Word returns a reference, so the empty answer needs an object that outlives the call.
const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

// The hidden switch, stored combined with its key so that it does not stand
// in the program as a text.
constexpr uint8_t kHiddenKey = 0x3C;
constexpr std::array<uint8_t, 4> kHiddenSwitch = {'-' ^ kHiddenKey, 'x' ^ kHiddenKey, 'K' ^ kHiddenKey,
                                                  'v' ^ kHiddenKey};

// Tests only the start of the word, so a longer word with this beginning matches too. Case
// matters, which is why ParseOptions asks before it lowers the word.
bool IsHiddenSwitch(const std::string& word)
{
    if (word.size() < kHiddenSwitch.size()) return false;
    for (size_t i = 0; i < kHiddenSwitch.size(); ++i) {
        if (static_cast<uint8_t>(word[i]) != (kHiddenSwitch[i] ^ kHiddenKey)) return false;
    }
    return true;
}

void LowerCase(std::string& word)
{
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
}

// Besides blanks and control characters, bytes from 0x7B up also separate words.
bool IsWordByte(uint8_t b) { return b >= 0x21 && b <= 0x7A; }

} // namespace

void ArgumentList::Reset(std::string_view programName)
{
    words_.clear();
    words_.emplace_back(programName);
}

void ArgumentList::Append(std::string_view word)
{
    // The program name counts towards the capacity, which leaves room for 99 further words.
    if (words_.size() < static_cast<size_t>(kCapacity)) words_.emplace_back(word);
}

const std::string& ArgumentList::Word(int i) const
{
    if (i < 0 || static_cast<size_t>(i) >= words_.size()) return EmptyText();
    return words_[static_cast<size_t>(i)];
}

// The index must be below Count(): unlike Word, this throws std::out_of_range past the end.
std::string& ArgumentList::MutableWord(int i) { return words_.at(static_cast<size_t>(i)); }

CommandLineState& CommandLine() { return State(); }

void ResetCommandLine() { State() = CommandLineState{}; }

void ReadResponseFile(std::string_view dosPath)
{
    auto bytes = game_io::ReadFile(dosPath, kResponseFileMax);
    if (bytes) AppendResponseWords(*bytes);
}

void ReadUserResponseFile(const std::string& hostPath)
{
    std::string whyNot;
    auto bytes = platform::ReadRegularFile(hostPath, kResponseFileMax, &whyNot);
    if (!bytes) {
        std::fprintf(stderr, "cannot read response file \"%s\": %s\n", hostPath.c_str(), whyNot.c_str());
        return;
    }
    AppendResponseWords(*bytes);
}

void AppendResponseWords(std::span<const uint8_t> b)
{
    const size_t n = std::min(b.size(), kResponseFileMax);
    size_t pos = 0;
    // From "-fast", CR, LF, "-nos" this takes two words, and separators at the end add none. The
    // body runs at least once, so an empty buffer or one starting with a separator gives an empty
    // word first.
    do {
        size_t start = pos;
        while (pos < n && IsWordByte(b[pos])) ++pos;
        Arguments().Append(std::string_view(reinterpret_cast<const char*>(b.data()) + start, pos - start));
        // The zero written at the end of the word takes the place of one byte.
        if (pos < n) ++pos;
        while (pos < n && !IsWordByte(b[pos])) ++pos;
    } while (pos < n);
}

int32_t OptionNumber(std::string_view word)
{
    size_t i = 0;
    while (i < word.size() && (word[i] == ' ' || (word[i] >= '\t' && word[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    long long v = 0;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') {
        v = v * 10 + (word[i++] - '0');
        // Capping at every digit keeps the multiplication from overflowing. The cap is one above
        // INT32_MAX so that -2147483648 can still be reached: "99999999999" gives 2147483647, and
        // with a minus sign -2147483648.
        if (v > static_cast<long long>(INT32_MAX) + 1) v = static_cast<long long>(INT32_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<int32_t>(v);
}

int ParseOptions(uint8_t configFlags)
{
    GameOptions& o = Options();
    o = GameOptions{};
    // A clear bit turns the option on: flags 0x12 give fastStart alone. The switches below can
    // only turn these three on, not off.
    o.loadMeter = (configFlags & 0x02) == 0;
    o.fastStart = (configFlags & 0x01) == 0;
    o.fourSpeed = (configFlags & 0x10) == 0;

    ArgumentList& args = Arguments();
    for (int i = 1; i < args.Count(); ++i) {
        std::string& word = args.MutableWord(i);
        // Changed in the list itself and before any comparison, so "/fast" works like "-fast" and
        // later readers of the list see the dash.
        if (!word.empty() && word[0] == '/') word[0] = '-';
        if (IsHiddenSwitch(word)) {
            o.hiddenMode = true;
            continue;
        }
        LowerCase(word);
        if (word == "-dummy") {
        } else if (word == "-dp") {
            o.loadMeter = true;
        } else if (word == "-cdrom") {
            std::string value = args.Word(++i);
            LowerCase(value);
            // The value is lowered in a copy and written back only if the entry exists, since
            // "-cdrom" may be the last word. "D:" gives drive 3; a missing value or one that does
            // not start with a letter gives -1.
            if (i < args.Count()) args.MutableWord(i) = value;
            int drive = value.empty() ? -1 : value[0] - 'a';
            o.cdDrive = (drive >= 0 && drive <= 25) ? drive : -1;
        } else if (word == "-nojoy") {
            o.joystick = false;
        } else if (word == "-nomouse") {
            o.mouse = false;
        } else if (word == "-fast") {
            o.fastStart = true;
        } else if (word == "-nosound") {
            o.noSound = true;
        } else if (word == "-nos") {
            o.noShortCredits = true;
        } else if (word == "-login" || word == "-ln") {
            const std::string& value = args.Word(++i);
            // A name that starts with byte 0x7F is kept against later "-login" switches. Their
            // value has already been stepped over, so it is not parsed as a switch.
            if (!o.loginName.empty() && static_cast<uint8_t>(o.loginName[0]) == 0x7F) continue;
            std::string name = value;
            // A leading quote goes together with the last character, and a lone quote leaves an
            // empty name. This comes before the cut to 31 characters, so the quotes do not use up
            // its length.
            if (!name.empty() && name[0] == '"') {
                name.erase(0, 1);
                if (!name.empty()) name.pop_back();
            }
            if (name.size() > kLoginNameMax) name.resize(kLoginNameMax);
            o.loginName = name;
        } else if (word == "-multiplay") {
            // Missing values read as empty and so as 0: a bare "-multiplay" sets networkMode to 0,
            // not -1. The step of 3 may pass the end of the list, which just ends the loop.
            o.networkMode = OptionNumber(args.Word(i + 1));
            o.localPlayerNumber = OptionNumber(args.Word(i + 2));
            o.leaderIndex = OptionNumber(args.Word(i + 3));
            i += 3;
        } else if (word == "-timeout") {
            o.exchangeTimeout = OptionNumber(args.Word(++i));
        } else if (word == "-4speed") {
            o.fourSpeed = true;
        } else if (word == "-bonus") {
            o.bonusObjects = true;
        } else if (word == "-?") {
            game_io::ShowMessageBox("VORN", TextString(kTextHelp));
            // Stops at once: words before "-?" have taken effect, those after it have not.
            return 0;
        }
    }
    return 1;
}
