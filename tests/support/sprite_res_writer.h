// Builds sprite resources: a 48-byte header (s16 version at 16, u16 frame
// count at 18), n + 1 frame offsets, n frame headers of 16 bytes, then the
// frames packed with the RLE code. Version 1 headers are u16 unpacked, u16
// packed, u16 width, u16 height, u8 compression type, u32 (not used);
// version 2 headers are u32 unpacked, u32 packed, u16 width, u16 height, u32
// (replaced at load).
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::test {

struct SpriteFrameDesc {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> pixels; // width x height; zeros are skipped
    // Packed data to store instead of encoding the pixels.
    std::vector<uint8_t> packed;
    bool usePacked = false;
};

struct SpriteResDesc {
    int16_t version = 2;
    uint8_t compressionType = 0; // version 1 only
    std::vector<SpriteFrameDesc> frames;
};

struct SpriteResImage {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> frameOffsets; // n + 1, relative to the packed frames
    static constexpr uint32_t kOffsetTable = 48;
    uint32_t HeaderOffset(uint32_t frame) const
    {
        return kOffsetTable + 4 * static_cast<uint32_t>(frameOffsets.size()) + 16 * frame;
    }
    uint32_t PackedBase() const { return HeaderOffset(static_cast<uint32_t>(frameOffsets.size() - 1)); }
};

SpriteResImage BuildSpriteRes(const SpriteResDesc& desc);
std::vector<uint8_t> BuildSpriteResource(const SpriteResDesc& desc);

// A frame of w x h whose pixel (x, y) is (x + y * 3 + seed) % 7, so it has
// transparent runs, short runs and mixed bytes.
SpriteFrameDesc MakePatternFrame(uint16_t width, uint16_t height, int seed);

} // namespace vorn::test
