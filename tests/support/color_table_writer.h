// Builds colour-table resources: 32 scale rows of 256 bytes (row k stands for
// the levels 8k to 8k + 7), then the 256 x 256 mix table.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace testsupport {

struct ColorTableImage {
    std::array<std::array<uint8_t, 256>, 32> scale{};
    std::array<std::array<uint8_t, 256>, 256> mix{};
};

std::vector<uint8_t> BuildColorTableResource(const ColorTableImage& image);
// Every byte random.
ColorTableImage RandomColorTables(std::mt19937& rng);
// Real translucency over the grey ramp palette (entry i = grey i): a colour's
// contribution at level L is c x L / 255, and the mix adds the two, capped.
ColorTableImage GreyColorTables();

} // namespace testsupport
