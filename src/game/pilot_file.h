// Pilot files: the `PilotRecord` of each pilot in ".\players\", the current
// pilot and the roster.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kCampaignMissions = 40;
inline constexpr int kCampaignCount = 16;

// One campaign's progress, 840 bytes in the file.
struct CampaignProgress {
    int32_t grade = 0;                                   // 0-3
    int32_t reserved4 = 0;
    std::array<int32_t, kCampaignMissions> bestScore{};
    int32_t totalScore = 0;
    std::array<int32_t, kCampaignMissions> mostKills{};
    int32_t totalKills = 0;
    std::array<uint32_t, kCampaignMissions> playRecord{};  // bits 0-15 plays, bit 16 won
    int32_t missionsWon = 0;
    std::array<int32_t, kCampaignMissions> timePlayed{};
    int32_t totalTime = 0;
    std::array<int32_t, kCampaignMissions> bestTime{};
    int32_t reserved824 = 0;
    int32_t currentDay = 0;
    int32_t currentMission = 0;
    int32_t difficulty = 0;                              // 0-3

    bool operator==(const CampaignProgress&) const = default;
};

// The pilot's options, bytes 32 to 188 of the record.
struct PilotOptions {
    uint32_t optionFlags = 0;
    std::array<uint8_t, 28> reserved36{};
    int32_t resolution = 1;        // 1 = 640 x 480, else 320 x 240
    int32_t option405 = 5;         // 0-5
    int32_t viewSizeLevel = 0;     // 0-12
    int32_t musicVolume = 9;       // 0-14
    int32_t effectsVolume = 9;     // 0-14
    uint32_t optionFlags2 = 0;
    std::array<uint8_t, 16> controlKeys{0x1D, 0x39, 0x48, 0x4D, 0x50, 0x4B, 0x38, 0x2A,
                                        0x24, 0x25, 0x2F, 0x30, 0x11, 0x20, 0x1F, 0x1E};
    std::array<uint8_t, 8> reserved104{};
    std::array<uint8_t, 16> codeSet112{0x99, 0x98, 0x91, 0x94, 0x92, 0x93, 0x9A, 0x9B,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::array<uint8_t, 8> reserved128{};
    std::array<uint8_t, 16> codeSet136{0x8A, 0x88, 0x81, 0x84, 0x82, 0x83, 0x89, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::array<uint8_t, 8> reserved152{};
    uint8_t mouseShift = 2;        // 0-4
    std::array<int32_t, 4> topGunPlaces{-1, -1, -1, -1};
    int32_t currentCampaign = 0;   // 0-15
    std::array<uint8_t, 8> reserved181{};

    bool operator==(const PilotOptions&) const = default;
};

struct PilotRecord {
    std::array<uint8_t, 32> name{};  // zero-terminated, code page 866
    PilotOptions options;
    std::array<CampaignProgress, kCampaignCount> campaigns{};

    bool operator==(const PilotRecord&) const = default;
};

inline constexpr size_t kPilotRecordSize = 13629;
inline constexpr size_t kPilotNameMax = 31;
inline constexpr const char* kPilotDirectory = ".\\players\\";

// The record's name up to its terminator.
std::string PilotName(const PilotRecord& pilot);
// Sets the name (cut to 31 characters), zero-filling the rest of the field.
void SetPilotName(PilotRecord& pilot, std::string_view name);

// The file image of a record, and back. Decoding refuses a buffer of another
// size and a record whose fields lie outside their ranges (see PilotRecordValid).
std::vector<uint8_t> EncodePilotRecord(const PilotRecord& pilot);
std::optional<PilotRecord> DecodePilotRecord(std::span<const uint8_t> bytes);
// A name terminated within its field, the options and every campaign's grade,
// difficulty, day and mission within their ranges.
bool PilotRecordValid(const PilotRecord& pilot);

const PilotRecord& DefaultPilotRecord();

// The current pilot with its `PilotDirty` flag.
struct PilotState {
    PilotRecord current;
    bool dirty = false;
};
PilotState& Pilots();
inline PilotRecord& CurrentPilot() { return Pilots().current; }
void ResetPilots();
void MarkPilotDirty();

// ".\players\xxxxxxxx.plr": the name checksum of the zero-filled 32-byte name
// field as eight lower-case hexadecimal digits. The ".bak" form is the file of
// a deleted pilot.
std::string PilotFileName(std::string_view name);
std::string PilotBackupName(std::string_view name);

// Writes the current pilot to its file (replacing the file whole). PilotDirty
// is not changed. false when the file could not be written. The nameless
// default pilot has no file and is not written.
bool SavePilotFile();
// 1 when the pilot's file exists, else 0.
int PilotFileExists(std::string_view name);

inline constexpr int kPilotLoaded = 1;
inline constexpr int kPilotCreated = 0;
inline constexpr int kPilotRefused = -1;
// Makes the named pilot current, saving a dirty outgoing pilot first.
// kPilotLoaded: its file existed and its first 13,629 bytes were read (the
// rest of a longer file is ignored). kPilotCreated: there was no file; the
// default record with that name is current and its file written (none for
// the nameless default pilot).
// kPilotRefused: the file exists but is not a valid pilot record (too short,
// fields out of range, another pilot's name); the current pilot and the file
// are left as they were.
int LoadPilotFile(std::string_view name);

inline constexpr int kRosterMax = 64;
// The valid, named pilot files of ".\players\" in file-name order (at most
// 64); the default record alone when there is none.
std::vector<PilotRecord> LoadPilotRoster();

// Moves the pilot's file to its ".bak" form (an older ".bak" is replaced),
// saving a dirty current pilot first and marking it saved afterwards.
// 1 when there was a file, else 0.
int DeletePilot(std::string_view name);
