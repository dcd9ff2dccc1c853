// Builds the status bar's resources at both resolutions: the layout
// ("SB_Data"), numbered frames of the layout's sizes for every sprite
// resource, the block fonts, the pointer dial, the delta target images, the
// small-map picture and the bonus icons. Every picture has colours of its own
// so a rendered frame shows which sprite lies where.
#pragma once

#include "support/archive_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

struct CockpitSpec {
    std::string mapName = "TESTMAP";
    std::string language = "RUS";
    int32_t targetImages = 4; // "SB.TargetImage0" to n - 1
    int32_t bonusWidth[2] = {8, 16};      // 320 x 240, 640 x 480
    int32_t bonusHeight[2] = {11, 55};    // total heights: 2-row and 11-row icons
    int32_t pictureSize[2][2] = {{32, 24}, {64, 48}};
    // 0 or 1: only that resolution's pictures, fonts and layout (the 640 x
    // 480 ones are the ".HR" names); -1: both.
    int32_t onlyResolution = -1;
};

// The 56 words at one resolution (high: the 640 x 480 values).
std::vector<uint16_t> CockpitLayoutWords(bool high);
std::vector<uint8_t> BuildCockpitLayout(bool high);
// Every resource but "SB_Data" when withLayout is false.
void AddCockpitResources(ArchiveWriter& archive, const CockpitSpec& spec = {}, bool withLayout = true);

} // namespace vorn::test
