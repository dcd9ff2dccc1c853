/*
 * Lays the two tables of an image end to end as 73728 resource bytes, and makes images to feed
 * that, one of random bytes and one of calculated greys.
 */
#include "support/color_table_writer.h"

#include <algorithm>

namespace testsupport {

std::vector<uint8_t> BuildColorTableResource(const ColorTableImage& image)
{
    std::vector<uint8_t> out;
    out.reserve(32 * 256 + 256 * 256);
    for (const auto& row : image.scale) out.insert(out.end(), row.begin(), row.end());
    for (const auto& row : image.mix) out.insert(out.end(), row.begin(), row.end());
    return out;
}

ColorTableImage RandomColorTables(std::mt19937& rng)
{
    ColorTableImage image;
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& row : image.scale)
        for (auto& v : row) v = static_cast<uint8_t>(byte(rng));
    for (auto& row : image.mix)
        for (auto& v : row) v = static_cast<uint8_t>(byte(rng));
    return image;
}

ColorTableImage GreyColorTables()
{
    ColorTableImage image;
    for (int k = 0; k < 32; ++k) {
        // One level near the middle of the row's eight stands for them all. Adding 127 rounds to
        // the nearest: in row 31 the level is 252, so grey 255 becomes 252.
        int level = 8 * k + 4;
        for (int c = 0; c < 256; ++c) image.scale[k][c] = static_cast<uint8_t>((c * level + 127) / 255);
    }
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) image.mix[a][b] = static_cast<uint8_t>(std::min(255, a + b));
    return image;
}

} // namespace testsupport
