// Builds credits texts: entries of a code byte ('C' a picture, 0 or 1 a
// font) and a zero-ended string, closed by an entry with an empty string.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

std::vector<uint8_t> BuildCreditsText(const std::vector<std::pair<uint8_t, std::string>>& entries,
                                      bool closed = true);

} // namespace vorn::test
