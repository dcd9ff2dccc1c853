// The setup utility's state and its two files: ".\r\vorn.cfg" (the game's
// `ConfigRecord`) and ".\r\vorn.opt", the pilot list, the drive list, the
// launch command and the sound test's sample. No toolkit here: the dialog
// (setup_dialog.h) and the tests use these directly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/config_record.h"

inline constexpr size_t kExtraOptionsMax = 29;
inline constexpr const char* kSoundArchivePath = ".\\r\\sound.rta";
inline constexpr const char* kEmptyPilotChoice = "   ";
inline constexpr const char* kEmptyDriveChoice = " ";

// Texts are code-page 866 bytes, as the files hold them.
struct SetupState {
    ConfigRecord image;                      // vorn.cfg as read or defaulted
    std::vector<std::string> driveStrings;   // "C:\" for each drive of the drive map
    std::vector<uint8_t> testSample;         // raw mono 16-bit; empty: none
    bool launch = false;                     // start the game on leaving
    bool soundAvailable = false;
    bool cdAvailable = false;
    bool cdTestPlaying = false;
    int intro = 0;                           // 1 = the intro plays
    int cdDriveIndex = -1;                   // into driveStrings, -1 none
    std::string pilotName;                   // at most 31 bytes
    std::string extraOptions;                // at most 29 bytes
    int swapChannels = 0;
    int video = -1;                          // 0 VGA, 1 SVGA
};

// The state at program start: intro 0, no drive, no swap, video -1 and the
// drive strings of the drive map.
SetupState InitialSetupState();

// "X:\" for every drive of the drive map from A: to Z:, in letter order.
std::vector<std::string> DriveStringsFromMap();
// The drive list's entries: " ", then "X:" for each drive string.
std::vector<std::string> DriveListItems(const std::vector<std::string>& driveStrings);
// Byte 92 to a drive index: 255 is none (-1); 0 to 25 is the letter A: to Z:
// looked up without regard to case; a drive not listed (or 26 to 254) gives
// the first listed drive, or none when no drive is listed.
int DriveIndexFromConfigByte(uint8_t value, const std::vector<std::string>& driveStrings);
// A drive index to byte 92: the upper-case letter - 'A'; 255 for none or an
// index outside the strings.
uint8_t ConfigByteFromDriveIndex(int index, const std::vector<std::string>& driveStrings);

// The record a missing vorn.cfg stands for: 0xFF everywhere, "None" at bytes
// 28 and 60 (each with its terminator), byte 94 zero.
ConfigRecord DefaultSetupImage();
// The first line of vorn.opt's bytes, without its line end, at most 29 bytes.
std::string ExtraOptionsFromFile(std::span<const uint8_t> bytes);

// Reads both files into the state (a missing or short vorn.cfg gives the
// defaults: intro on, SVGA, no drive, no pilot, no swap).
void LoadSetupSettings(SetupState& state);
// Writes both files from the state (vorn.cfg: exactly 128 bytes; vorn.opt:
// the extra options without a line end), each replaced whole. Returns the
// DOS paths of the files that could not be written.
std::vector<std::string> SaveSetupSettings(SetupState& state);

// The pilot box's entries: "   " (no pilot), then the name at the head of
// every ".\players\*.plr" that holds one ended within its 32 bytes.
std::vector<std::string> ListPilots();

// The argument vector that starts the game at gamePath: "-login" and the
// pilot's name; a name the game would not read back whole as one word (a byte
// 1 to 32, a quote, 0x7F, a leading '@') or an empty one is left out, and the
// game shows its login screen.
std::vector<std::string> LaunchArguments(const std::string& gamePath, const std::string& pilotName);

// The test sample's place from the sound archive's last 16 bytes: offset and
// size (little-endian 32-bit); nullopt unless 0 < size, size even and the
// sample lies within the file before those 16 bytes.
struct SampleSpan {
    uint32_t offset = 0;
    uint32_t size = 0;
};
std::optional<SampleSpan> ParseSampleTrailer(std::span<const uint8_t> trailer, uint64_t fileSize);
// Reads the test sample out of ".\r\sound.rta"; nullopt when the archive
// cannot be read or its trailer is not valid.
std::optional<std::vector<uint8_t>> ReadTestSample();
