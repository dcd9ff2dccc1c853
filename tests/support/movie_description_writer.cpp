/*
 * Serialises a movie description into bytes, and builds the command tokens that fill its blocks.
 * Tokens are joined with Concat into a block's commands, and BuildMovieDescription adds the frame
 * numbers and closing zeros.
 */
#include "support/movie_description_writer.h"

namespace vorn::test {

std::vector<uint8_t> BuildMovieDescription(const MovieDescriptionDesc& desc)
{
    std::vector<uint8_t> out;
    for (const std::string& s : desc.sounds) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    // The empty name ends the list: one sound "a" gives 61 00 00.
    out.push_back(0);
    for (const MovieDescriptionBlock& b : desc.blocks) {
        const uint32_t f = static_cast<uint32_t>(b.frame);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(f >> (8 * i)));
        out.insert(out.end(), b.commands.begin(), b.commands.end());
        // Parameters may hold zeros too, as in MovieFadeToken(0), so this one marks the end only
        // when commands are read code by code.
        out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> MovieFadeToken(uint8_t level) { return {1, level}; }

// Code 4 and the volume, low byte first: 300 gives 04 2C 01 00 00.
std::vector<uint8_t> MovieVolumeToken(int32_t volume)
{
    const uint32_t v = static_cast<uint32_t>(volume);
    return {4, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

std::vector<uint8_t> MovieGradualFadeToken(uint8_t steps, uint8_t direction) { return {5, steps, direction}; }

std::vector<uint8_t> MoviePaletteToken(const std::string& name)
{
    std::vector<uint8_t> out{6};
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace vorn::test
