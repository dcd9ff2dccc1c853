/*
 * Serialises slide shows into byte vectors, in two separate formats. BuildSlideStream lays out a
 * picture stream from a description, whose first picture SlidePicture can supply;
 * SlideScriptWriter appends a subtitle script call by call to its own buffer. Both write their
 * numbers through Put32. The script writer checks no order, so the caller must open a block before
 * its subtitles, close it, and finish with End.
 */
#include "support/slide_show_writer.h"

#include <algorithm>

namespace vorn::test {

namespace {

// Low byte first: 0x01020304 goes out as 04 03 02 01. Shifting an unsigned copy keeps negative
// values well defined, so -1 becomes four FF bytes.
void Put32(std::vector<uint8_t>& out, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

} // namespace

std::vector<uint8_t> SlidePicture(uint8_t red, uint8_t fill)
{
    std::vector<uint8_t> p;
    // 768 palette bytes + 32 * 256 + 256 * 256 table bytes + 640 * 480 pixels = 381696.
    p.reserve(381696);
    for (int i = 0; i < 256; ++i) {
        p.push_back(red);
        p.push_back(static_cast<uint8_t>(i / 4));
        p.push_back(0);
    }
    // Scale rows: level row k keeps the colour; mix: the source wins.
    for (int k = 0; k < 32; ++k)
        for (int c = 0; c < 256; ++c) p.push_back(static_cast<uint8_t>(c));
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) p.push_back(static_cast<uint8_t>(b));
    p.insert(p.end(), 640 * 480, fill);
    return p;
}

std::vector<uint8_t> BuildSlideStream(const SlideStreamDesc& desc)
{
    std::vector<uint8_t> out;
    int32_t largest = static_cast<int32_t>(desc.firstSound.size());
    for (const SlideEntryDesc& e : desc.entries) largest = std::max(largest, static_cast<int32_t>(e.sound.size()));
    // Zero is an override too, and the value may be smaller than the real chunks.
    if (desc.largestSound >= 0) largest = desc.largestSound;
    Put32(out, static_cast<int32_t>(desc.entries.size() + 1));
    Put32(out, largest);
    // Entry 0, with the same four fields as the others; its picture size stays 0 although the
    // first picture's bytes follow the table.
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, static_cast<int32_t>(desc.firstSound.size()));
    Put32(out, 0);
    for (const SlideEntryDesc& e : desc.entries) {
        Put32(out, e.kind);
        Put32(out, static_cast<int32_t>(e.picture.size()));
        Put32(out, static_cast<int32_t>(e.sound.size()));
        Put32(out, 0);
    }
    out.insert(out.end(), desc.first.begin(), desc.first.end());
    out.insert(out.end(), desc.firstSound.begin(), desc.firstSound.end());
    for (const SlideEntryDesc& e : desc.entries) {
        out.insert(out.end(), e.picture.begin(), e.picture.end());
        out.insert(out.end(), e.sound.begin(), e.sound.end());
    }
    return out;
}

void SlideScriptWriter::I32(int32_t v) { Put32(bytes_, v); }

SlideScriptWriter& SlideScriptWriter::Block(int32_t seconds, int32_t hundredths)
{
    I32(seconds);
    I32(hundredths);
    return *this;
}

SlideScriptWriter& SlideScriptWriter::Subtitle(int32_t seconds, int32_t hundredths, const std::string& text)
{
    bytes_.push_back(1);
    I32(seconds);
    I32(hundredths);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    // This zero ends the text, not the block.
    bytes_.push_back(0);
    return *this;
}

SlideScriptWriter& SlideScriptWriter::EndBlock()
{
    bytes_.push_back(0);
    return *this;
}

SlideScriptWriter& SlideScriptWriter::End()
{
    bytes_.push_back(100);
    return *this;
}

} // namespace vorn::test
