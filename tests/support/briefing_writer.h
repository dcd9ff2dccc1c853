// Builds briefing texts: block count, character period, then per block its
// header (x, y, width, a caller word, hub font index, pause) and its
// zero-ended text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

struct BriefingBlockDesc {
    int32_t x = 0, y = 300, width = 600, word = 0, font = 0, pause = 1;
    std::string text;
};

std::vector<uint8_t> BuildBriefingText(int32_t period, const std::vector<BriefingBlockDesc>& blocks);

} // namespace vorn::test
