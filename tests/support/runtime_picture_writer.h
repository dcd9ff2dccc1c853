// Builds run-time picture resources: the 0x70-byte header, the row table of
// the S x S square, the frame table and the frames, each a u32 packed length
// and its RLE data unpacking to (h + 1) rows of S bytes. The picture lies
// centred in the square; square rows outside the picture all point at the
// stored row h, which is blank.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::test {

struct RuntimePictureDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    // 0: large enough that every sample of any turned frame lies inside.
    uint32_t side = 0;
    // 0: the picture's diagonal, rounded up, plus 1.
    uint32_t extent = 0;
    uint32_t fixedScale = 0;
    int32_t baseScaleX = 0x10000;
    int32_t baseScaleY = 0x10000;
    std::vector<std::vector<uint8_t>> frames; // width x height each, 0 transparent
};

struct RuntimePictureImage {
    std::vector<uint8_t> bytes;
    uint32_t side = 0;
    uint32_t extent = 0;
    uint32_t xOffset = 0;
    uint32_t yOffset = 0;
    static constexpr uint32_t kRowTable = 0x70;
    uint32_t frameTable = 0;              // offset of the frame table
    std::vector<uint32_t> framePositions; // absolute offset of each frame's packed length
    void PutU32(uint32_t offset, uint32_t value);
};

// The side that holds every sample of a w x h picture turned and scaled
// down to 0.5 or up: twice the half diagonal, plus a margin.
uint32_t RuntimeSideFor(uint32_t width, uint32_t height);

RuntimePictureImage BuildRuntimePicture(const RuntimePictureDesc& desc);
std::vector<uint8_t> BuildRuntimePictureResource(const RuntimePictureDesc& desc);

// A w x h frame with a transparent notch, runs and distinct colours, so that
// a turn or a flip shows: pixel (x, y) is 1 + (x * 7 + y * 13 + seed) % 250,
// except 0 in the top right quarter's corner square.
std::vector<uint8_t> MakeRuntimeFrame(uint32_t width, uint32_t height, int seed);

// The dial resource of CirclePattern: u32 inner radius, u32 pointer length,
// then a sprite resource whose frame 0 is the dial's face.
std::vector<uint8_t> BuildDialResource(uint32_t innerRadius, uint32_t pointerLength, uint16_t faceWidth,
                                       uint16_t faceHeight, const std::vector<uint8_t>& facePixels);

} // namespace vorn::test
