// Builds slide shows: the picture stream (header, entry table, the first
// picture whole, then each entry's picture and sound bytes) and the subtitle
// script (blocks of a time and codes: 1 a subtitle, 0 the block's end, 100
// the show's end).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

struct SlideEntryDesc {
    int32_t kind = 0; // 1 show the assembled picture, 2 fade out
    std::vector<uint8_t> picture;
    std::vector<uint8_t> sound;
};

struct SlideStreamDesc {
    std::vector<uint8_t> first;      // a whole picture
    std::vector<uint8_t> firstSound; // entry 0's sound
    std::vector<SlideEntryDesc> entries; // after entry 0
    int32_t largestSound = -1;       // -1: the largest chunk
};

// A whole picture: palette entry i = (red, i / 4, 0) in 6-bit components,
// colour tables that blend to the source, pixels all fill.
std::vector<uint8_t> SlidePicture(uint8_t red, uint8_t fill);
std::vector<uint8_t> BuildSlideStream(const SlideStreamDesc& desc);

class SlideScriptWriter {
public:
    SlideScriptWriter& Block(int32_t seconds, int32_t hundredths);
    SlideScriptWriter& Subtitle(int32_t seconds, int32_t hundredths, const std::string& text);
    SlideScriptWriter& EndBlock();
    SlideScriptWriter& End();
    std::vector<uint8_t> Build() const { return bytes_; }

private:
    void I32(int32_t v);
    std::vector<uint8_t> bytes_;
};

} // namespace vorn::test
