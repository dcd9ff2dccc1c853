// Writers of the run-length code the engine's RLE unpackers read: control
// byte c with bit 0 set skips c >> 1 bytes, bits 10 fill c >> 2 bytes with the
// next byte, bits 00 copy the c >> 2 bytes that follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::test {

// Emits codes one by one; long runs are split into codes that fit.
class RleWriter {
public:
    RleWriter& Skip(size_t n);
    RleWriter& Fill(size_t n, uint8_t value);
    RleWriter& Copy(const uint8_t* bytes, size_t n);
    RleWriter& Copy(const std::vector<uint8_t>& bytes) { return Copy(bytes.data(), bytes.size()); }
    RleWriter& Byte(uint8_t raw); // any byte, for broken streams
    const std::vector<uint8_t>& bytes() const { return out_; }
    std::vector<uint8_t> take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};

struct RleEncodeOptions {
    // Bytes that may be skipped: zeros (the unpackers' cleared destination),
    // or, with previous set, bytes equal to the previous picture's.
    bool skipZeros = true;
    const uint8_t* previous = nullptr;
    size_t minFill = 3; // shortest run written as a fill
};

// Packs pixels with all three codes: skips over skippable bytes, fills over
// runs of one value, copies for the rest.
std::vector<uint8_t> RleEncode(const uint8_t* pixels, size_t size, const RleEncodeOptions& options = {});
std::vector<uint8_t> RleEncode(const std::vector<uint8_t>& pixels, const RleEncodeOptions& options = {});

} // namespace vorn::test
