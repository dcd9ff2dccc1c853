// ".\r\vorn.cfg": the 128-byte `ConfigRecord` the setup utility writes and the
// game reads at start-up and writes back at its end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kConfigRecordSize = 128;
inline constexpr const char* kConfigFilePath = ".\\r\\vorn.cfg";

// `ConfigFlags`, byte 93.
enum ConfigFlagBits : uint8_t {
    kConfigIntroOn = 0x01,      // clear: fast start
    kConfigNoLoadMeter = 0x02,  // clear: load meter
    kConfigVga = 0x10,          // clear (SVGA): 4-speed flag
};

inline constexpr uint8_t kNoCdDrive = 255;

struct ConfigRecord {
    int32_t cdMusicState = -1;              // 0-3: -1 no CD music, -2 CD device opened
    std::array<uint8_t, 24> reserved4{};    // 4-27
    std::array<uint8_t, 31> text28{};       // 28-58
    uint8_t swapChannels = 0;               // 59
    std::array<uint8_t, 32> text60{};       // 60-91
    uint8_t cdDrive = kNoCdDrive;           // 92: 0 = A:, 255 none
    uint8_t flags = 0;                      // 93: `ConfigFlags`
    uint8_t byte94 = 0;                     // 94
    uint8_t reserved95 = 0;                 // 95
    std::array<uint8_t, 32> pilotName{};    // 96-127, zero-terminated

    bool operator==(const ConfigRecord&) const = default;
};

std::array<uint8_t, kConfigRecordSize> EncodeConfigRecord(const ConfigRecord& record);
// The first 128 bytes of a file; nullopt when there are fewer.
std::optional<ConfigRecord> DecodeConfigRecord(std::span<const uint8_t> bytes);

// The name at byte 96 when it ends within its field, else nullopt.
std::optional<std::string> ConfigPilotName(const ConfigRecord& record);

struct ConfigState {
    ConfigRecord record;
};
ConfigRecord& Config();
void ResetConfig();

// Reads ".\r\vorn.cfg" (a regular file only) and makes the pilot it names
// current when that pilot's file exists and is valid; otherwise the default
// pilot is current, and the name is cleared unless the pilot's file exists
// but was refused as damaged. Returns 0 when the file is missing, no regular
// file or shorter than 128 bytes, else 1.
int ReadConfig();

// Writes the record back with the current pilot's name (the name read at the
// start while the nameless default pilot plays): the first 128 bytes of the
// file are replaced and any bytes after them kept. A file that can no longer
// be read is not written.
void WriteConfig();
