// Builds movie resources: u32 frame count, width, height and record size,
// a frame table of (u32 picture size, u32 sound size) per frame, then each
// frame's picture bytes (RLE unpacked over the previous picture) followed by
// its sound bytes (16-bit signed mono at 22,050 Hz).
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::test {

struct MovieFrameDesc {
    std::vector<uint8_t> picture; // packed
    std::vector<uint8_t> sound;
};

struct MovieDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    // 0: the largest picture plus sound of any frame.
    uint32_t recordSize = 0;
    std::vector<MovieFrameDesc> frames;
    // A frame count to store instead of the number of frames (0: the number).
    uint32_t storedFrameCount = 0;
};

std::vector<uint8_t> BuildMovie(const MovieDesc& desc);

// Packs a sequence of pictures for a destination of rows pitch bytes apart:
// the first picture covers every pixel, each later one skips the pixels that
// are as in the picture before it, and the bytes between the rows (pitch
// greater than width) are always skipped.
std::vector<std::vector<uint8_t>> PackMoviePictures(const std::vector<std::vector<uint8_t>>& pictures,
                                                    uint32_t width, uint32_t height, uint32_t pitch);

// n samples of a 16-bit square wave whose level tells the chunks apart.
std::vector<uint8_t> MakeMovieSound(uint32_t samples, int16_t level);

} // namespace vorn::test
