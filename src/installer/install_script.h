// The installer's script "install.dat": its records, its two string
// encodings and its scrambled bytes, the text filter and the install
// variables' expansion. Read by the wizard (install_wizard.h); the archive
// directory reader (install_archive.h) shares the strings and the scramble.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// Every scrambled byte of the script and of the archive headers is stored as
// its value plus this offset, modulo 256. The tools that write these files
// (and the test writers) use the same byte.
constexpr uint8_t kScrambleOffset = 0x3C;

constexpr int kVariableCount = 9;           // @0 to @8
constexpr size_t kLongStringLimit = 256;    // stored bytes of a long string, its zero included
constexpr size_t kExpandLimit = 4095;       // bytes of an expanded text

inline uint8_t Unscramble(uint8_t b) { return static_cast<uint8_t>(b - kScrambleOffset); }
inline uint8_t Scramble(uint8_t b) { return static_cast<uint8_t>(b + kScrambleOffset); }

// Command types of the script.
enum CommandType : int32_t {
    kCmdAskDirectory = 1,
    kCmdNothing = 2,
    kCmdStartMenuGroup = 3,
    kCmdDirectXPage = 4,
    kCmdRunProgram = 5,
    kCmdMessagePage = 6,
    kCmdCopyArchive = 7,
    kCmdChangeDirectory = 8,
    kCmdStop = 9,
    kCmdWriteMarker = 10,
};

// One step of a choice. Texts are UTF-8 (stored as code page 866).
struct COMMAND {
    int32_t type = 0;
    std::string s1, s2, s3, s4;
    int32_t value = 0; // type 1: the install variable that the directory page fills
};

// One installable choice.
struct MENU_ITEM {
    std::string name;
    std::string description; // filtered when read
    int32_t commandCount = 0;
    std::vector<COMMAND> commands;
};

// The bytes of a script or an archive header, read from the start. The first
// fault (a read past the end, a long string over its limit, a bad value) is
// kept; every later read fails too.
class ScriptFile {
public:
    explicit ScriptFile(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t Raw8();
    uint16_t Raw16();
    uint8_t Scrambled8();
    uint16_t Scrambled16();
    uint32_t Scrambled32();
    bool Skip(size_t n);
    bool Seek(size_t offset);
    // n raw bytes (the stored, still scrambled bytes of a string).
    bool Take(size_t n, std::string& out);

    // Keeps the first fault; returns false.
    bool Fail(std::string reason);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    size_t pos() const { return pos_; }
    size_t size() const { return bytes_.size(); }

private:
    bool Has(size_t n);

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    std::string error_;
};

// A long string: a signed 16-bit length (raw or scrambled), then that many
// scrambled bytes holding the text and its zero. A length of zero or less
// leaves text as it was. The text ends at its first zero, or at its length
// when it has none; it is converted from code page 866 to UTF-8.
bool ReadLongString(ScriptFile& file, std::string& text, bool scrambledLength);
// A short string: one scrambled length byte, then as the long string.
bool ReadShortString(ScriptFile& file, std::string& text);
// One command: its scrambled type byte and the texts its type carries.
bool ReadCommand(COMMAND& command, ScriptFile& file);
// One choice with its commands; the description is filtered.
bool ReadMenuItem(MENU_ITEM& item, ScriptFile& file);

// "|" becomes a line feed, "#" a blank.
void FilterText(std::string& text);

// Replaces each "@0" to "@8" by that variable, left to right; what is put in
// is not searched again; every other character, "@" before anything but 0 to
// 8 included, is copied. false (output empty) when the result would pass
// kExpandLimit bytes.
bool ExpandVariables(std::string_view text, const std::string (&variables)[kVariableCount], std::string& output);

} // namespace installer
