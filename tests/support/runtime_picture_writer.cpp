/*
 * Lays out a run-time picture as header, row table, frame table and packed frames, while recording
 * the positions a test needs to patch the bytes afterwards. Each frame is first placed in a
 * cleared buffer as wide as the square, then packed, because the frame table needs the packed
 * sizes before any frame is written. Helpers make test pixels and the dial resource.
 */
#include "support/runtime_picture_writer.h"

#include "common/byte_io.h"
#include "support/rle_encoder.h"
#include "support/sprite_res_writer.h"

#include <cmath>

namespace vorn::test {

void RuntimePictureImage::PutU32(uint32_t offset, uint32_t value)
{
    // Low byte first; at() throws if the value would run past the end.
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t RuntimeSideFor(uint32_t width, uint32_t height)
{
    // For 30 x 40 this is about 35.4, rounded up to 36, and the side becomes 2 * 36 + 8 = 80.
    const double halfDiagonal = std::sqrt((double(width) * width + double(height) * height) / 2.0);
    uint32_t side = 2 * static_cast<uint32_t>(std::ceil(halfDiagonal)) + 8;
    if (side < width) side = width;
    if (side < height) side = height;
    return side;
}

RuntimePictureImage BuildRuntimePicture(const RuntimePictureDesc& desc)
{
    RuntimePictureImage img;
    const uint32_t w = desc.width, h = desc.height;
    img.side = desc.side ? desc.side : RuntimeSideFor(w, h);
    img.extent = desc.extent ? desc.extent
                             : static_cast<uint32_t>(std::ceil(std::sqrt(double(w) * w + double(h) * h))) + 1;
    const uint32_t S = img.side;
    // A side given by the caller must be at least w and h, as these unsigned subtractions would
    // wrap. An odd remainder goes to the right and bottom.
    img.xOffset = (S - w) >> 1;
    img.yOffset = (S - h) >> 1;

    ByteWriter out;
    // The fields up to the row table must add up to 0x70 bytes, the value of kRowTable.
    out.fixedString("vorn test rtp", 48);
    out.u32(static_cast<uint32_t>(desc.frames.size()));
    out.u32(w);
    out.u32(h);
    out.zeros(8);
    out.u32(S);
    out.u32(img.extent);
    out.u32(desc.fixedScale);
    out.i32(desc.baseScaleX);
    out.i32(desc.baseScaleY);
    out.zeros(24);
    // Rows of the picture are stored rows 0 to h - 1; every other row of the
    // square shares the blank stored row h.
    for (uint32_t r = 0; r < S; ++r) {
        const bool inPicture = r >= img.yOffset && r < img.yOffset + h;
        // Entries are byte offsets into an unpacked frame. With h = 2, S = 6 and yOffset = 2 they
        // are 12, 12, 0, 6, 12, 12.
        out.u32((inPicture ? r - img.yOffset : h) * S);
    }
    img.frameTable = static_cast<uint32_t>(out.size());
    std::vector<std::vector<uint8_t>> packed;
    for (const auto& f : desc.frames) {
        // The extra row stays zero and serves as the blank row h.
        std::vector<uint8_t> stored(size_t{h + 1} * S, 0);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) stored[size_t{y} * S + img.xOffset + x] = f.at(size_t{y} * w + x);
        }
        packed.push_back(RleEncode(stored));
    }
    const uint32_t framesBase = img.frameTable + 4 * static_cast<uint32_t>(desc.frames.size());
    uint32_t at = 0;
    for (const auto& p : packed) {
        // Table entries count from the end of the frame table, while framePositions are absolute.
        // Packed sizes 10 and 20 give entries 0 and 14, the 4 being the length field.
        out.u32(at);
        img.framePositions.push_back(framesBase + at);
        at += 4 + static_cast<uint32_t>(p.size());
    }
    for (const auto& p : packed) {
        out.u32(static_cast<uint32_t>(p.size()));
        out.bytes(p.data(), p.size());
    }
    img.bytes = out.take();
    return img;
}

std::vector<uint8_t> BuildRuntimePictureResource(const RuntimePictureDesc& desc)
{
    return BuildRuntimePicture(desc).bytes;
}

std::vector<uint8_t> MakeRuntimeFrame(uint32_t width, uint32_t height, int seed)
{
    std::vector<uint8_t> f(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // For 8 x 8 the notch is x >= 6, y < 2; a width or height below 4 leaves no notch.
            // Adding 1 keeps the other pixels nonzero.
            const bool notch = x >= width - width / 4 && y < height / 4;
            f[size_t{y} * width + x] = notch ? 0 : static_cast<uint8_t>(1 + (x * 7 + y * 13 + seed) % 250);
        }
    }
    return f;
}

std::vector<uint8_t> BuildDialResource(uint32_t innerRadius, uint32_t pointerLength, uint16_t faceWidth,
                                       uint16_t faceHeight, const std::vector<uint8_t>& facePixels)
{
    SpriteResDesc sprite;
    SpriteFrameDesc face;
    face.width = faceWidth;
    face.height = faceHeight;
    face.pixels = facePixels;
    sprite.frames.push_back(face);
    ByteWriter out;
    out.u32(innerRadius);
    out.u32(pointerLength);
    std::vector<uint8_t> res = BuildSpriteResource(sprite);
    out.bytes(res.data(), res.size());
    return out.take();
}

} // namespace vorn::test
