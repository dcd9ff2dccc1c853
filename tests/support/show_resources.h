// The resources of the opening and closing sequences and of the result
// screen, small enough for the fixture installation: movies of a few frames,
// scripts with one text, pictures each filled with a colour of its own so
// that a screenshot tells the stage:
//   0x21 the maker's logo movie      0x22 the game's logo movie
//   0x23 the intro's closing picture 0x24 the short credits
//   0x25 a won result                0x26 a failed result
//   0x27 the final logo movie        (the credits roll: lines on black)
// Every palette maps these colours to bright, distinct ones.
#pragma once

#include "support/archive_writer.h"

#include <string>
#include <vector>

namespace fixture {

constexpr uint8_t kMakerLogoColour = 0x21;
constexpr uint8_t kGameLogoColour = 0x22;
constexpr uint8_t kClosingPictureColour = 0x23;
constexpr uint8_t kShortCreditsColour = 0x24;
constexpr uint8_t kWonResultColour = 0x25;
constexpr uint8_t kFailedResultColour = 0x26;
constexpr uint8_t kFinalLogoColour = 0x27;

// The palette of every sequence picture (256 RGB triples, the components
// as the display takes them).
std::vector<uint8_t> ShowPalette();

// intro.rta's sequences: the maker's logo, the game's logo (both
// resolutions) with its closing picture, the final logo and the credits, the
// seven fonts; the result screen's resources with the failure messages of
// the given maps; language is the text table's suffix.
void AddIntroResources(vorn::test::ArchiveWriter& archive, const std::string& language,
                       const std::vector<std::string>& maps);
// The short credits picture, read from the archives the game keeps open.
void AddShortCreditsResources(vorn::test::ArchiveWriter& archive);

// A won result screen over these resources (language "", map "M01"): this
// run 1 minute 5 seconds, 3 kills, 900 points; the leaders 2:05, 7 and
// 4,200. The frame it shows while it waits has this checksum.
struct ResultScene {
    int32_t bestTime = 13500, mostKills = 7, bestScore = 4200;
    int32_t steps = 108 * 65, kills = 3, score = 900;
    static constexpr uint32_t kWonFrameChecksum = 0x21c08b78;
};

} // namespace fixture
