/*
 * Splits a picture into strips, packs each one on its own and lays out header, offset table and
 * packed data in that order. All strips are packed before the first byte is written, because the
 * table in front of them needs their packed sizes. The result keeps the computed lengths and
 * offsets beside the bytes.
 */
#include "support/huge_picture_writer.h"

#include "common/byte_io.h"
#include "support/rle_encoder.h"

#include <algorithm>

namespace vorn::test {

HugePictureImage BuildHugePicture(const HugePictureDesc& desc)
{
    HugePictureImage img;
    const uint32_t total = uint32_t{desc.width} * desc.height;
    const uint32_t n = desc.strips ? desc.strips : 1;
    img.stripLength = desc.stripLength ? desc.stripLength : (total + n - 1) / n;
    img.lastLength = img.stripLength;
    // 50 pixels in 4 strips give a length of 13; three strips cover 39, so the last gets 11 and
    // the flag.
    if (img.stripLength * n != total && total >= img.stripLength * (n - 1)) {
        img.lastFlag = true;
        img.lastLength = total - img.stripLength * (n - 1);
    }

    std::vector<std::vector<uint8_t>> packed;
    uint32_t place = 0;
    img.stripOffsets.push_back(0);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t len = (i + 1 == n) ? img.lastLength : img.stripLength;
        // Clamping keeps the range inside the pixels when a given strip length runs past the
        // picture; such a strip comes out short or empty.
        uint32_t from = std::min(place, total);
        uint32_t to = std::min(place + len, total);
        std::vector<uint8_t> strip(desc.pixels.begin() + from, desc.pixels.begin() + to);
        packed.push_back(RleEncode(strip));
        img.stripOffsets.push_back(img.stripOffsets.back() + static_cast<uint32_t>(packed.back().size()));
        place += len;
    }

    ByteWriter w;
    w.fixedString("vorn test hpic", 16);
    w.u16(0);
    w.u16(static_cast<uint16_t>(n));
    w.u16(desc.width);
    w.u16(desc.height);
    w.u16(0);
    w.u16(img.lastFlag ? 1 : 0);
    w.u16(static_cast<uint16_t>(img.stripLength));
    w.u16(static_cast<uint16_t>(img.lastLength));
    w.zeros(16);
    for (uint32_t o : img.stripOffsets) w.u32(o);
    for (const auto& p : packed) w.bytes(p.data(), p.size());
    img.bytes = w.take();
    return img;
}

std::vector<uint8_t> BuildHugePictureResource(const HugePictureDesc& desc) { return BuildHugePicture(desc).bytes; }

} // namespace vorn::test
