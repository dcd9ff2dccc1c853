// Unpacks the input with the RLE unpackers into a destination of exactly the
// length the first bytes give: byte 0 picks the unpacker, bytes 1-2 the
// length, byte 3 the fill or clear; the rest is the packed data.
#include "engine/mem_res/rle.h"
#include "engine/mem_res/sprite_res.h"
#include "fuzz_common.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    uint8_t mode = data[0] % 4;
    size_t length = data[1] | (size_t{data[2]} << 8);
    uint8_t extra = data[3];
    const uint8_t* packed = data + 4;
    size_t packedLength = size - 4;
    std::vector<uint8_t> dst(length);

    RleResult expected = CheckRle8(packed, packedLength, length);
    RleResult got = RleResult::Ok;
    switch (mode) {
    case 0:
        got = UnpackRle8(packed, packedLength, dst.data(), length);
        break;
    case 1:
        got = UnpackRlePicture(packed, packedLength, dst.data(), length, length - length * (extra & 1) / 2);
        break;
    case 2:
        got = ClearAndUnpackRle8(packed, packedLength, dst.data(), length, 0);
        break;
    default: {
        SpriteFrameHeader h;
        h.unpackedSize = static_cast<uint32_t>(length);
        h.packedSize = static_cast<uint32_t>(packedLength);
        got = UnpackRleFrame(packed, dst.data(), length, h, extra == 0xFF ? -1 : extra);
        break;
    }
    }
    vorn::fuzz::Check(got == expected);
    return 0;
}
