// Writers for the game's own small files: the configuration record, the
// options file, pilot files and the language text table. They build the bytes
// from the file layouts, independently of the game's readers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

// A configuration record as the setup utility makes a new one: 0xFF
// everywhere except "None" at bytes 28 and 60 and byte 94 = 0, then the fields
// below.
struct ConfigDesc {
    uint8_t cdDrive = 255;
    uint8_t flags = 0xFF;
    uint8_t swapChannels = 0;
    std::string pilotName{};  // zero-filled to 32 bytes
};
std::vector<uint8_t> ConfigBytes(const ConfigDesc& desc);

// One line of extra options, no line end.
void WriteOptionsFile(const std::filesystem::path& gameDir, const std::string& line);

// Pilot record fields by offset; the rest as the default record.
struct PilotDesc {
    std::string name{};
    int32_t resolution = 1;
    int32_t option405 = 5;
    int32_t viewSizeLevel = 0;
    int32_t musicVolume = 9;
    int32_t effectsVolume = 9;
    uint8_t mouseShift = 2;
    int32_t currentCampaign = 0;
    // Campaign progress of the current campaign.
    int32_t grade = 0;
    int32_t currentDay = 0;
    int32_t currentMission = 0;
    int32_t difficulty = 0;
    int32_t totalScore = 0;
    // Ordinals of the missions won (each played once), counted as won.
    std::vector<int32_t> won{};
};
inline constexpr size_t kPilotBytes = 13629;
inline constexpr size_t kCampaignOffset = 189;
inline constexpr size_t kCampaignBytes = 840;
std::vector<uint8_t> PilotBytes(const PilotDesc& desc);
void PutI32(std::vector<uint8_t>& bytes, size_t offset, int32_t value);
int32_t GetI32(const std::vector<uint8_t>& bytes, size_t offset);

// The language text file: size, count, offsets and strings, every byte from
// offset 8 on combined with the key.
std::vector<uint8_t> TextTableBytes(const std::vector<std::string>& strings, uint8_t key);
// The same with the game's key.
std::vector<uint8_t> TextTableBytes(const std::vector<std::string>& strings);
// A text file laid out by hand: the offsets as stored (counted from the start
// of the file), then the text bytes as given; the game's key, the stated size
// that of the whole file.
std::vector<uint8_t> CraftedTextTableBytes(const std::vector<uint32_t>& offsets, const std::vector<uint8_t>& text);

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file);

} // namespace fixture
