/*
 * Assembles a sound archive image in memory, with the trailer derived from the sizes of the parts
 * before it; the trailer can also be made alone, to hold values that match no data.
 */
#include "support/setup_files_writer.h"

#include <cstddef>

namespace fixture {

std::vector<uint8_t> SampleTrailer(uint32_t offset, uint32_t size)
{
    std::vector<uint8_t> t(16, 0);
    for (int i = 0; i < 4; ++i) {
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(offset >> (8 * i));
        t[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(size >> (8 * i));
    }
    t[8] = 0xA5;  // not read
    return t;
}

std::vector<uint8_t> SoundArchiveWithSample(const std::vector<uint8_t>& head, const std::vector<uint8_t>& sample)
{
    std::vector<uint8_t> out = head;
    out.insert(out.end(), sample.begin(), sample.end());
    // A 100-byte head and a 40-byte sample give offset 100 and size 40, stored at byte 140.
    const auto t = SampleTrailer(static_cast<uint32_t>(head.size()), static_cast<uint32_t>(sample.size()));
    out.insert(out.end(), t.begin(), t.end());
    return out;
}

std::vector<uint8_t> ConstantSample(int16_t level, int count)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        // Low byte first: level -2 becomes FE FF.
        out.push_back(static_cast<uint8_t>(level & 0xFF));
        out.push_back(static_cast<uint8_t>((level >> 8) & 0xFF));
    }
    return out;
}

} // namespace fixture
