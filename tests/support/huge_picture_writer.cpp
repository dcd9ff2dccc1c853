#include "support/huge_picture_writer.h"

#include "common/byte_io.h"
#include "support/rle_encoder.h"

#include <algorithm>

namespace vorn::test {

HugePictureImage BuildHugePicture(const HugePictureSpec& spec)
{
    HugePictureImage img;
    const uint32_t total = uint32_t{spec.width} * spec.height;
    const uint32_t n = spec.strips ? spec.strips : 1;
    img.stripLength = spec.stripLength ? spec.stripLength : (total + n - 1) / n;
    img.lastLength = img.stripLength;
    if (img.stripLength * n != total && total >= img.stripLength * (n - 1)) {
        img.lastFlag = true;
        img.lastLength = total - img.stripLength * (n - 1);
    }

    std::vector<std::vector<uint8_t>> packed;
    uint32_t place = 0;
    img.stripOffsets.push_back(0);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t len = (i + 1 == n) ? img.lastLength : img.stripLength;
        uint32_t from = std::min(place, total);
        uint32_t to = std::min(place + len, total);
        std::vector<uint8_t> strip(spec.pixels.begin() + from, spec.pixels.begin() + to);
        packed.push_back(RleEncode(strip));
        img.stripOffsets.push_back(img.stripOffsets.back() + static_cast<uint32_t>(packed.back().size()));
        place += len;
    }

    ByteWriter w;
    w.fixedString("vorn test hpic", 16);
    w.u16(0);
    w.u16(static_cast<uint16_t>(n));
    w.u16(spec.width);
    w.u16(spec.height);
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

std::vector<uint8_t> BuildHugePictureResource(const HugePictureSpec& spec) { return BuildHugePicture(spec).bytes; }

} // namespace vorn::test
