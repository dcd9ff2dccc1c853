// Builds the resources of one hub variant ("EOM<variant>_..."), as the hub
// screen and the login screen (variant 999) load them: the palette, colour
// tables, picture, pointer, font list with its fonts, effect list with its
// samples, and the tool-tip resources "IH_Tips" and "IH_Tips_TXT.<language>"
// with the variant's topic "EOM<variant>_ToolTips", and the door table
// "EOM<variant>_DoorsData.<language>" with the doors' animations and sounds.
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

// One door. Its animations are frames of the door's size, each one solid
// colour: ".O" frame f is HubDoorColour(index, f), ".C" frame f
// HubDoorColour(index, 8 + f), loop n frame f HubDoorColour(index, 16 + n).
struct HubDoorDesc {
    int32_t choice = 0;
    uint32_t flags = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t hot[4] = {}; // x, y, width, height
    std::string label;
    uint16_t width = 16;
    uint16_t height = 12;
    int openFrames = 4;
    int closeFrames = 4;
    int loops = 0; // written when the flags ask for loops
};
constexpr uint8_t HubDoorColour(int index, int frame) { return static_cast<uint8_t>(8 + index * 24 + frame); }

// Seven doors in choice order (1 to 7), none over (320, 240): 80 x 60 each
// in a row at y 100, hot rectangles on the sprites, labels "Door<choice>".
std::vector<HubDoorDesc> SevenHubDoors();

// The bytes of a door table: the count, then per door 32 bytes and the label.
std::vector<uint8_t> HubDoorTableBytes(const std::vector<HubDoorDesc>& doors);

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
    // Write "IH_Tips" and its texts (an archive holds them once), with the
    // topics "EOM<n>_ToolTips" of these variants (none: the own variant).
    bool writeToolTips = true;
    std::vector<int32_t> tipVariants;
    // The door table, under "EOM<variant>_DoorsData.<languageSuffix>".
    std::vector<HubDoorDesc> doors;
    bool writeDoorTable = true;
};

// Adds the variant's resources to the archive.
void AddHubResources(vorn::test::ArchiveWriter& archive, const HubResourceDesc& desc);

// The rest of a hub a whole game opens: the room backgrounds "<room>_BackPicture"
// (each a 640 x 480 picture of one colour, 200 + the room's place in
// "PilotDesk", "Options", "DataRoom", "Credits", "Intercom", "Briefing"), and
// for variants 0 and 1 the transition movies "EOM<n>_FromMission",
// "EOM<n>_ToMission" and "EOM<n>_FromBase", plain and ".HR", each two frames
// with its ".Pal". The briefing room's background is left to the caller.
void AddHubRooms(vorn::test::ArchiveWriter& archive, bool withBriefing);
std::vector<uint8_t> HubRoomBackground(int room);

// What the game shows at its end: "ASCII_ExitLogo" (a line of text) and the
// eight exit pictures "EXIT.ExitPicture.<n>" (640 x 480, colour 230 + n)
// with their ".Pal".
void AddExitResources(vorn::test::ArchiveWriter& archive);

// The palette the fixture writes: entry i = (i / 4, (i * 3) / 4 % 64, 63 - i / 4).
std::vector<uint8_t> HubFixturePalette();

} // namespace fixture
