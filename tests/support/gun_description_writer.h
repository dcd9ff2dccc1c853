// Builds gun description resources: u8 guns, u8 positions per gun, per gun
// its flash picture's name with its zero, u8 start frames and u8 end frames,
// then the position table of (i8 sideways, i8 forward) pairs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

struct GunDesc {
    std::string flash;
    uint8_t startFrames = 0;
    uint8_t endFrames = 0;
};

// positions holds the table's pairs in order (index ((cell x guns) + gun) x
// m + position). The gun count written is guns.size() unless given.
std::vector<uint8_t> BuildGunDescription(const std::vector<GunDesc>& guns, uint8_t positionsPerGun,
                                         const std::vector<std::pair<int8_t, int8_t>>& positions,
                                         int gunCount = -1);

} // namespace vorn::test
