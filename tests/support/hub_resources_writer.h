// Builds the resources of one hub variant ("EOM<variant>_..."), as the hub
// screen and the login screen (variant 999) load them: the palette, colour
// tables, picture, pointer, font list with its fonts, effect list with its
// samples, and the tool-tip resources "IH_Tips" and "IH_Tips_TXT.<language>"
// with the variant's topic "EOM<variant>_ToolTips". Door tables are not
// written yet.
#pragma once

#include "support/archive_writer.h"
#include "support/font_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// The fonts of the hub fixture: 13, named "EOM<variant>.Font<i>". Every one
// is HubFixtureFont(): 128 glyphs 5 wide with spacing 1 (advance 6), 'w' 10
// wide (advance 11), line height 8, each glyph a block of colour 160 + its code
// % 64 with a hole at (1, 1).
vorn::test::FontDesc HubFixtureFont();
constexpr int kHubFixtureFonts = 13;

struct HubResourceDesc {
    int32_t variant = 0;
    // The picture: width x height, pixels (x + 2y) % 64 + 64 (no colour 0).
    uint16_t pictureWidth = 640;
    uint16_t pictureHeight = 480;
    // Write the picture, font and effect lists under their localised names
    // ("<name>.<suffix>") instead of the plain ones.
    std::string localisedSuffix;
    std::vector<std::string> effects{"SFX.EOM.Click", "SFX.EOM.Hum"};
    // The language suffix of the tool-tip texts.
    std::string languageSuffix = "Eng";
};

// Adds the variant's resources to the archive.
void AddHubResources(vorn::test::ArchiveWriter& archive, const HubResourceDesc& desc);

// The palette the fixture writes: entry i = (i / 4, (i * 3) / 4 % 64, 63 - i / 4).
std::vector<uint8_t> HubFixturePalette();

} // namespace fixture
