/*
 * Decodes the run-length streams and checks them without writing, both through one walker, so that
 * a check gives the same result as the real unpacking. The walker keeps one position in the packed
 * bytes and one in the destination and stops at the first code that breaks a limit. The other
 * unpackers first fill or clear the destination, which gives skipped bytes their value, and then
 * run the same walk.
 */
#include "engine/mem_res/rle.h"

#include "engine/mem_res/sprite_res.h"

#include <algorithm>
#include <cstring>

namespace {

template <bool kWrite>
RleResult Walk(const uint8_t* packed, size_t packedLength, uint8_t* dst, size_t dstLength)
{
    size_t in = 0;
    size_t out = 0; // may pass dstLength through a skip
    while (in < packedLength) {
        uint8_t c = packed[in++];
        // Bit 0 is tested first, so bit 1 belongs to the count here: 13 skips 6 bytes, while 14
        // fills 3.
        if (c & 1) {
            out += c >> 1;
            continue;
        }
        size_t n = c >> 2;
        if (c & 2) {
            if (in >= packedLength) return RleResult::PackedOverrun;
            uint8_t v = packed[in++];
            // An empty fill still uses up its value byte, and it is no overrun even beyond the
            // end.
            if (n == 0) continue;
            size_t room = out < dstLength ? dstLength - out : 0;
            if (kWrite && room) std::memset(dst + out, v, std::min(n, room));
            if (n > room) return RleResult::DestinationOverrun;
            out += n;
        } else {
            if (n == 0) continue;
            size_t have = packedLength - in;
            size_t room = out < dstLength ? dstLength - out : 0;
            // Whatever fits is copied before an overrun is reported. With n = 10, 6 bytes left and
            // room for 8, 6 are copied and the result is DestinationOverrun, as that limit is
            // tested first.
            if (kWrite && room && have) std::memcpy(dst + out, packed + in, std::min({n, have, room}));
            if (n > room) return RleResult::DestinationOverrun;
            if (n > have) return RleResult::PackedOverrun;
            in += n;
            out += n;
        }
    }
    return RleResult::Ok;
}

} // namespace

RleResult UnpackRle8(const uint8_t* packed, size_t packedLength, uint8_t* destination, size_t destinationLength)
{
    return Walk<true>(packed, packedLength, destination, destinationLength);
}

RleResult CheckRle8(const uint8_t* packed, size_t packedLength, size_t destinationLength)
{
    return Walk<false>(packed, packedLength, nullptr, destinationLength);
}

RleResult UnpackRleFrame(const uint8_t* packed, uint8_t* destination, size_t destinationLength,
                         const SpriteFrameHeader& header, int32_t fill)
{
    // With -1 the skipped bytes keep what the destination held before.
    if (fill != -1) {
        size_t n = std::min<size_t>(header.unpackedSize, destinationLength);
        if (n) std::memset(destination, static_cast<uint8_t>(fill), n);
        if (header.unpackedSize > destinationLength) return RleResult::DestinationOverrun;
    }
    return UnpackRle8(packed, header.packedSize, destination, destinationLength);
}

RleResult UnpackRlePicture(const uint8_t* packed, size_t packedLength, uint8_t* destination,
                           size_t destinationLength, size_t clearLength)
{
    size_t n = std::min(clearLength, destinationLength);
    if (n) std::memset(destination, 0, n);
    if (clearLength > destinationLength) return RleResult::DestinationOverrun;
    return UnpackRle8(packed, packedLength, destination, destinationLength);
}

RleResult ClearAndUnpackRle8(const uint8_t* packed, size_t packedLength, uint8_t* destination,
                             size_t destinationLength, size_t clearLength)
{
    return UnpackRlePicture(packed, packedLength, destination, destinationLength, clearLength);
}
