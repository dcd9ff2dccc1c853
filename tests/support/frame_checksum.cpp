/*
 * Draws a pattern into a plain memory frame and reduces that frame to a checksum, or writes it out
 * as a picture to look at. RenderPattern produces the RenderedFrame that the other steps work on.
 */
#include "support/frame_checksum.h"

#include "support/png_dump.h"

#include <cstddef>
#include <cstdio>

namespace testsupport {

uint32_t FrameChecksum(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    uint32_t h = 2166136261u;
    auto mix = [&h](uint8_t b) {
        h ^= b;
        h *= 16777619u;
    };
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(static_cast<uint32_t>(width) >> shift));
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(static_cast<uint32_t>(height) >> shift));
    for (int32_t y = 0; y < height; ++y) {
        // Only width bytes of a row are read, so padding up to the pitch has no influence on the
        // result.
        const uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int32_t x = 0; x < width; ++x) mix(row[x]);
    }
    return h;
}

std::string RenderedFrame::Dump(const std::string& name) const
{
    platform::PaletteEntry palette[256];
    for (int i = 0; i < 256; ++i) {
        // Colour 0 black, the others spread over distinct hues and levels.
        uint8_t v = static_cast<uint8_t>(i);
        // The products wrap at 256: index 10 becomes (114, 182, 98). Since the factors are odd, no
        // two indices share a value within a channel before entry 0 is set to black.
        palette[i] = {static_cast<uint8_t>(v * 37), static_cast<uint8_t>(v * 91 + 40), static_cast<uint8_t>(v * 53 + 80)};
    }
    palette[0] = {0, 0, 0};
    std::string file = name + ".png";
    DumpIndexedPng(file, pixels.data(), width, height, width, palette);
    return TestOutputDir() + "/" + file;
}

RenderedFrame RenderPattern(VSS_Pattern& pattern, uint8_t fill)
{
    RenderedFrame frame;
    pattern.GetSize(&frame.width, &frame.height);
    // An empty pattern is never drawn; its frame is 0 by 0 with no pixels, and the checksum then
    // covers the size alone.
    if (frame.width <= 0 || frame.height <= 0) {
        frame.width = frame.height = 0;
        return frame;
    }
    // Pixels the pattern leaves alone keep the fill value, so they count in the checksum too.
    frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height, fill);
    pattern.Draw({0, 0, frame.width, frame.height}, frame.pixels.data(), frame.width);
    return frame;
}

std::string ChecksumText(uint32_t checksum)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", checksum);
    return text;
}

} // namespace testsupport
