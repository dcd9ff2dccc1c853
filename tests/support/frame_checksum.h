// Checksums of rendered frames, for golden tests of what patterns, texts and
// views draw: a change of any pixel changes the checksum, and a failing test
// prints it to paste back once the new picture has been looked at (the PNG
// dump of the frame goes to the test output folder).
#pragma once

#include "engine/vss/vss_pattern.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// 32-bit FNV-1a over the width x height pixels (rows pitch bytes apart),
// with the size mixed in, so frames of the same bytes but another shape
// differ.
uint32_t FrameChecksum(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch);

// A whole frame: width x height bytes, pitch = width.
struct RenderedFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    uint8_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t Checksum() const { return FrameChecksum(pixels.data(), width, height, width); }
    // Writes the frame as a PNG through a grey-ramp palette; returns the path.
    std::string Dump(const std::string& name) const;
};

// The whole pattern drawn with its Draw onto a frame of its size filled with
// fill.
RenderedFrame RenderPattern(VSS_Pattern& pattern, uint8_t fill);

// Eight hex digits, for messages.
std::string ChecksumText(uint32_t checksum);

} // namespace testsupport
