/*
 * Writes the text as one run of low-byte-first words and zero-ended strings, so where a block
 * starts depends on the text lengths before it.
 */
#include "support/briefing_writer.h"

namespace vorn::test {

std::vector<uint8_t> BuildBriefingText(int32_t period, const std::vector<BriefingBlockDesc>& blocks)
{
    std::vector<uint8_t> out;
    auto put = [&out](int32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    put(static_cast<int32_t>(blocks.size()));
    put(period);
    for (const BriefingBlockDesc& b : blocks) {
        // With its six header words, a block saying "Briefing." takes 24 + 10 = 34 bytes.
        for (int32_t v : {b.x, b.y, b.width, b.word, b.font, b.pause}) put(v);
        out.insert(out.end(), b.text.begin(), b.text.end());
        out.push_back(0);
    }
    return out;
}

} // namespace vorn::test
