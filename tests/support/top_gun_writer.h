// Top-gun files: 610 records of 52 bytes (grade, 32-byte name, score,
// kills, time, missions won), written and read back from the layout,
// independently of the game's code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

struct TopGunEntry {
    int32_t grade = 0;
    std::string name;
    int32_t score = 0;
    int32_t kills = 0;
    int32_t time = 0;
    int32_t missionsWon = 0;
    bool operator==(const TopGunEntry&) const = default;
};

inline constexpr int kTopGunFileRecords = 610;
inline constexpr size_t kTopGunFileBytes = 31720;

// The default record: every field 0 but the name and the time 385216.
TopGunEntry DefaultTopGunEntry(const std::string& defaultName);
// 610 records: the entries given, then defaults.
std::vector<uint8_t> TopGunFileBytes(const std::vector<TopGunEntry>& first, const std::string& defaultName);
// Every whole record of the bytes.
std::vector<TopGunEntry> ReadTopGunFile(const std::vector<uint8_t>& bytes);

} // namespace fixture
