/*
 * Makes palettes for tests and flattens them into resource bytes. The resource has no header or
 * count, so its reader must take the number of entries from the size divided by three.
 */
#include "support/palette_writer.h"

namespace testsupport {

std::vector<uint8_t> BuildPaletteResource(const std::vector<platform::PaletteEntry>& entries)
{
    std::vector<uint8_t> out;
    out.reserve(entries.size() * 3);
    for (const platform::PaletteEntry& e : entries) {
        out.push_back(e.r);
        out.push_back(e.g);
        out.push_back(e.b);
    }
    return out;
}

std::vector<platform::PaletteEntry> TestPalette(int count)
{
    std::vector<platform::PaletteEntry> out;
    // Green steps by 37 modulo 256, so entry 7 is (7, 3, 248). From entry 256 on the colours
    // repeat.
    for (int i = 0; i < count; ++i) {
        out.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>((i * 37) & 0xFF),
                       static_cast<uint8_t>(255 - (i & 0xFF))});
    }
    return out;
}

std::vector<platform::PaletteEntry> GreyPalette()
{
    std::vector<platform::PaletteEntry> out;
    for (int i = 0; i < 256; ++i) out.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    return out;
}

} // namespace testsupport
