/*
 * The encoder scans from left to right and at each position prefers a skip, then a fill if the run
 * is long enough, and otherwise gathers literals up to the next skip or fill. RleWriter turns each
 * stretch into control bytes, splitting counts that do not fit.
 */
#include "support/rle_encoder.h"

#include <algorithm>

namespace vorn::test {

RleWriter& RleWriter::Skip(size_t n)
{
    while (n > 0) {
        // Seven bits hold the count: Skip(200) emits 0xFF for 127 and 0x93 for 73.
        size_t k = std::min<size_t>(n, 127);
        out_.push_back(static_cast<uint8_t>((k << 1) | 1));
        n -= k;
    }
    return *this;
}

RleWriter& RleWriter::Fill(size_t n, uint8_t value)
{
    while (n > 0) {
        // Six bits hold the count: 100 bytes become 0xFE for 63 and 0x96 for 37, each followed by
        // the value.
        size_t k = std::min<size_t>(n, 63);
        out_.push_back(static_cast<uint8_t>((k << 2) | 2));
        out_.push_back(value);
        n -= k;
    }
    return *this;
}

RleWriter& RleWriter::Copy(const uint8_t* bytes, size_t n)
{
    while (n > 0) {
        size_t k = std::min<size_t>(n, 63);
        out_.push_back(static_cast<uint8_t>(k << 2));
        out_.insert(out_.end(), bytes, bytes + k);
        bytes += k;
        n -= k;
    }
    return *this;
}

RleWriter& RleWriter::Byte(uint8_t raw)
{
    out_.push_back(raw);
    return *this;
}

std::vector<uint8_t> RleEncode(const uint8_t* pixels, size_t size, const RleEncodeOptions& options)
{
    auto skippable = [&](size_t i) {
        // With previous set, skipZeros has no effect: a zero that differs from the previous
        // picture must be written.
        if (options.previous) return pixels[i] == options.previous[i];
        return options.skipZeros && pixels[i] == 0;
    };
    auto runAt = [&](size_t i) {
        size_t n = 1;
        while (i + n < size && pixels[i + n] == pixels[i]) ++n;
        return n;
    };
    RleWriter w;
    size_t i = 0;
    while (i < size) {
        if (skippable(i)) {
            size_t n = 1;
            while (i + n < size && skippable(i + n)) ++n;
            w.Skip(n);
            i += n;
            continue;
        }
        size_t run = runAt(i);
        if (run >= options.minFill) {
            w.Fill(run, pixels[i]);
            i += run;
            continue;
        }
        // Whole runs are taken, at least one, so the outer loop advances. With minFill 3, nonzero
        // bytes 5 5 6 7 7 7 give a copy of three, then a fill.
        size_t start = i;
        while (i < size && !skippable(i) && runAt(i) < options.minFill) i += runAt(i);
        w.Copy(pixels + start, i - start);
    }
    return w.take();
}

std::vector<uint8_t> RleEncode(const std::vector<uint8_t>& pixels, const RleEncodeOptions& options)
{
    return RleEncode(pixels.data(), pixels.size(), options);
}

} // namespace vorn::test
