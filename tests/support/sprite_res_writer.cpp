/*
 * Lays out a sprite resource in memory from a description of its frames. The frames are packed
 * first, because the offset table and the frame headers written ahead of them need the packed
 * sizes. The result carries the offsets beside the bytes, so a test can find or alter a given
 * part.
 */
#include "support/sprite_res_writer.h"

#include "common/byte_io.h"
#include "support/rle_encoder.h"

namespace vorn::test {

SpriteResImage BuildSpriteRes(const SpriteResDesc& desc)
{
    SpriteResImage img;
    std::vector<std::vector<uint8_t>> packed;
    // Each entry is the end of the frame before it: packed sizes 10 and 6 give 0, 10, 16.
    img.frameOffsets.push_back(0);
    for (const SpriteFrameDesc& f : desc.frames) {
        packed.push_back(f.usePacked ? f.packed : RleEncode(f.pixels));
        img.frameOffsets.push_back(img.frameOffsets.back() + static_cast<uint32_t>(packed.back().size()));
    }

    ByteWriter w;
    w.fixedString("vorn test spr", 16);
    w.i16(desc.version);
    w.u16(static_cast<uint16_t>(desc.frames.size()));
    // Fills the header to 48 bytes: 16 + 2 + 2 + 28.
    w.zeros(28);
    for (uint32_t o : img.frameOffsets) w.u32(o);
    for (size_t i = 0; i < desc.frames.size(); ++i) {
        const SpriteFrameDesc& f = desc.frames[i];
        uint32_t unpacked = uint32_t{f.width} * f.height;
        if (desc.version == 1) {
            // Version 1 holds both sizes in 16 bits, so a frame needs fewer than 65536 pixels.
            w.u16(static_cast<uint16_t>(unpacked));
            w.u16(static_cast<uint16_t>(packed[i].size()));
            w.u16(f.width);
            w.u16(f.height);
            w.u8(desc.compressionType);
            w.u32(0xDEADBEEF); // taken over, then replaced at load
            // Pads the 13 bytes written so far to the 16 of a frame header.
            w.zeros(3);
        } else {
            w.u32(unpacked);
            w.u32(static_cast<uint32_t>(packed[i].size()));
            w.u16(f.width);
            w.u16(f.height);
            w.u32(0xFFFFFFFF); // replaced at load
        }
    }
    for (const auto& p : packed) w.bytes(p.data(), p.size());
    img.bytes = w.take();
    return img;
}

std::vector<uint8_t> BuildSpriteResource(const SpriteResDesc& desc) { return BuildSpriteRes(desc).bytes; }

SpriteFrameDesc MakePatternFrame(uint16_t width, uint16_t height, int seed)
{
    SpriteFrameDesc f;
    f.width = width;
    f.height = height;
    f.pixels.resize(size_t{width} * height);
    for (uint16_t y = 0; y < height; ++y) {
        for (uint16_t x = 0; x < width; ++x) f.pixels[size_t{y} * width + x] = static_cast<uint8_t>((x + y * 3 + seed) % 7);
    }
    return f;
}

} // namespace vorn::test
