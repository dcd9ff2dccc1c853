// Builds huge-picture resources: a 48-byte header, n + 1 strip offsets, then
// the strips, each packed with the RLE code (skips over zeros, which the
// loader's clear leaves as they are).
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::test {

struct HugePictureDesc {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> pixels; // width x height, top row first
    uint16_t strips = 1;
    // The unpacked bytes of each strip; 0 means width x height / strips,
    // rounded up. When the strips then overshoot the picture, the last one
    // gets its own length and the flag.
    uint32_t stripLength = 0;
};

struct HugePictureImage {
    std::vector<uint8_t> bytes;
    uint32_t stripLength = 0;
    uint32_t lastLength = 0;
    bool lastFlag = false;
    std::vector<uint32_t> stripOffsets; // n + 1, relative to the packed data
    static constexpr uint32_t kStripTable = 48;
    uint32_t PackedBase() const { return kStripTable + 4 * static_cast<uint32_t>(stripOffsets.size()); }
};

HugePictureImage BuildHugePicture(const HugePictureDesc& desc);
std::vector<uint8_t> BuildHugePictureResource(const HugePictureDesc& desc);

} // namespace vorn::test
