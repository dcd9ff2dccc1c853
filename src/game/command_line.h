// The game's argument list (options file, command line, response files) and
// the switches parsed from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The words the options are parsed from: entry 0 the program name, then the
// words of ".\r\vorn.opt", the command line and its response files.
class ArgumentList {
public:
    static constexpr int kCapacity = 100;

    void Reset(std::string_view programName);
    // Appends a word at the count; a word past the capacity is dropped.
    void Append(std::string_view word);
    int Count() const { return static_cast<int>(words_.size()); }
    // Word i; an entry past the last word reads as the empty text.
    const std::string& Word(int i) const;
    std::string& MutableWord(int i);

private:
    std::vector<std::string> words_;
};

struct GameOptions {
    bool hiddenMode = false;        // `HiddenMode`
    bool loadMeter = false;         // "-dp"
    int32_t cdDrive = -1;           // "-cdrom": 0 = A:, -1 none
    bool joystick = true;           // "-nojoy" clears it
    bool mouse = true;              // "-nomouse" clears it
    bool fastStart = false;         // "-fast": no intro
    bool noSound = false;           // "-nosound"
    bool noShortCredits = false;    // "-nos"
    std::string loginName;          // "-login", "-ln": at most 31 characters
    int32_t networkMode = -1;       // "-multiplay" first value: 0 or more plays over the network
    int32_t localPlayerNumber = 0;  // "-multiplay" second value: this machine's player
    int32_t leaderIndex = 0;        // "-multiplay" third value
    int32_t exchangeTimeout = 100;  // "-timeout"
    bool fourSpeed = false;         // "-4speed"
    bool bonusObjects = false;      // "-bonus"
    std::string cdRootDir = "\\";   // `CdRootDir`

    bool operator==(const GameOptions&) const = default;
};

struct CommandLineState {
    ArgumentList arguments;
    GameOptions options;
};
CommandLineState& CommandLine();
inline ArgumentList& Arguments() { return CommandLine().arguments; }
inline GameOptions& Options() { return CommandLine().options; }
void ResetCommandLine();

inline constexpr size_t kLoginNameMax = 31;
inline constexpr size_t kResponseFileMax = 65536;

// Appends the words of a response file named by a DOS path (the options
// file); a file that cannot be opened adds nothing.
void ReadResponseFile(std::string_view dosPath);
// Appends the words of a response file the user named on the command line: a
// host path opened as given. One that cannot be read adds nothing and is
// reported on the standard error.
void ReadUserResponseFile(const std::string& hostPath);
// Appends the words of a response file's bytes (at most the first 65,536).
void AppendResponseWords(std::span<const uint8_t> bytes);

// Sets the defaults (three of them from the configuration's flag byte), then
// applies the list from entry 1. Returns 1, or 0 after "-?" (its message box
// shown).
int ParseOptions(uint8_t configFlags);

// Decimal value of an option: optional sign and digits after leading white
// space; empty or non-numeric reads as 0.
int32_t OptionNumber(std::string_view word);
