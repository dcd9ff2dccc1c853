// Builds palette resources: bare RGB triples, three bytes an entry.
#pragma once

#include "platform/display.h"

#include <cstdint>
#include <vector>

namespace testsupport {

std::vector<uint8_t> BuildPaletteResource(const std::vector<platform::PaletteEntry>& entries);
// Entry i = (r(i), g(i), b(i)) for a palette that is easy to check: a red ramp
// in red, the index's low bits in green, its inverse in blue.
std::vector<platform::PaletteEntry> TestPalette(int count = 256);
// A grey ramp: entry i = (i, i, i).
std::vector<platform::PaletteEntry> GreyPalette();

} // namespace testsupport
