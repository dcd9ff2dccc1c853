// Builds the descriptions of described movies ("<movie>.Data"): the sound
// names, each ended by a zero, an empty name, then per block a u32 frame
// number, its commands and the closing code 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

struct MovieDescriptionBlock {
    int32_t frame = 0;
    std::vector<uint8_t> commands; // without the closing 0
};

struct MovieDescriptionDesc {
    std::vector<std::string> sounds;
    std::vector<MovieDescriptionBlock> blocks;
};

std::vector<uint8_t> BuildMovieDescription(const MovieDescriptionDesc& desc);

// Commands of a block.
std::vector<uint8_t> MovieFadeToken(uint8_t level);
std::vector<uint8_t> MovieVolumeToken(int32_t volume);
std::vector<uint8_t> MovieGradualFadeToken(uint8_t steps, uint8_t direction);
std::vector<uint8_t> MoviePaletteToken(const std::string& name);
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);

} // namespace vorn::test
