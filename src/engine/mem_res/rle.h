// The run-length code of pictures, sprite frames and movie frames: a stream
// of control bytes that skip, fill or copy bytes of a linear destination.
//   bit 0 set:      skip c >> 1 bytes (0 to 127)              1 packed byte
//   bits 1-0 = 10:  fill c >> 2 bytes (0 to 63) with the next  2 packed bytes
//   bits 1-0 = 00:  copy the c >> 2 bytes that follow          1 + (c >> 2)
// Every unpacker is told the destination's length and writes nothing past it
// and reads nothing past the packed data; the result says which limit a
// stream ran into. A skip may run past the end (it writes nothing); a fill or
// copy that would write past it is an overrun.
#pragma once

#include <cstddef>
#include <cstdint>

struct SpriteFrameHeader;

enum class RleResult {
    Ok,
    DestinationOverrun, // a fill or copy reached past the destination's length
    PackedOverrun,      // a code needed bytes past the packed data
};

// Decodes control bytes until packedLength bytes are used up.
[[nodiscard]] RleResult UnpackRle8(const uint8_t* packed, size_t packedLength, uint8_t* destination,
                                   size_t destinationLength);

// Walks the codes without writing: what UnpackRle8 would report.
[[nodiscard]] RleResult CheckRle8(const uint8_t* packed, size_t packedLength, size_t destinationLength);

// Unless fill is -1, sets the frame's unpacked length of the destination to
// the low byte of fill; then unpacks the header's packed length of packed.
[[nodiscard]] RleResult UnpackRleFrame(const uint8_t* packed, uint8_t* destination, size_t destinationLength,
                                       const SpriteFrameHeader& header, int32_t fill);

// Sets clearLength bytes of the destination to 0, then unpacks. The huge
// pictures unpack their strips this way.
[[nodiscard]] RleResult UnpackRlePicture(const uint8_t* packed, size_t packedLength, uint8_t* destination,
                                         size_t destinationLength, size_t clearLength);

// The same operation for the movie players' frames.
[[nodiscard]] RleResult ClearAndUnpackRle8(const uint8_t* packed, size_t packedLength, uint8_t* destination,
                                           size_t destinationLength, size_t clearLength);
