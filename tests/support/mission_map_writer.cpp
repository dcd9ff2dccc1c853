/*
 * Turns the plain fields of a mission spec into the byte layouts of its map and view resources and
 * adds them to an archive under their keys. Each Build function makes one resource and touches no
 * shared state, so a test can also build a single resource alone. The two Add functions call them,
 * choose the key suffixes and leave out the optional resources. Pixel and tile contents are simple
 * patterns computed from position, which lets a test predict any byte.
 */
#include "support/mission_map_writer.h"

#include "common/byte_io.h"
#include "support/color_table_writer.h"
#include "support/font_writer.h"
#include "support/map_grid_writer.h"

namespace vorn::test {

// Twenty words in a fixed order, 80 bytes in all: the four edges, the eight high-resolution
// values, then the eight low-resolution ones.
std::vector<uint8_t> BuildMapScaleData(const MissionMapSpec& spec)
{
    vorn::ByteWriter w;
    w.i32(spec.left);
    w.i32(spec.top);
    w.i32(spec.right);
    w.i32(spec.bottom);
    for (int32_t v : spec.blockHigh) w.i32(v);
    for (int32_t v : spec.blockLow) w.i32(v);
    return w.take();
}

// Eight fixed words and a count come before the mask and cell pairs, so the default two objectives
// give 36 + 16 = 52 bytes.
std::vector<uint8_t> BuildMapObjectives(const MissionMapSpec& spec)
{
    vorn::ByteWriter w;
    w.u32(spec.objectivesMask);
    w.u32(spec.failingMask);
    w.i32(spec.sectorOriginX);
    w.i32(spec.sectorOriginY);
    w.i32(spec.sectorWidth);
    w.i32(spec.sectorHeight);
    w.i32(spec.clockHidden);
    w.i32(spec.clockStart);
    w.u32(static_cast<uint32_t>(spec.objectives.size()));
    for (auto [mask, cell] : spec.objectives) {
        w.u32(mask);
        w.u32(cell);
    }
    return w.take();
}

// No count is written: the zero after each name is the only separator, and an empty list gives an
// empty resource.
std::vector<uint8_t> BuildObjectiveNames(const MissionMapSpec& spec)
{
    std::vector<uint8_t> bytes;
    for (const std::string& text : spec.names) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    return bytes;
}

std::vector<uint8_t> BuildGameMessages(const MissionMapSpec& spec)
{
    vorn::ByteWriter w;
    w.u32(static_cast<uint32_t>(spec.messages.size()));
    for (uint32_t id : spec.messages) w.u32(id);
    return w.take();
}

std::vector<uint8_t> BuildMapTiles(const MissionMapSpec& spec)
{
    std::vector<uint8_t> tiles;
    // Each tile is 1024 equal bytes. The default three give 3072 bytes of 0x10, 0x11 and 0x12; the
    // fill value wraps to 0 at tile 240.
    for (int32_t t = 0; t < spec.tileCount; ++t) tiles.insert(tiles.end(), 1024, static_cast<uint8_t>(0x10 + t));
    return tiles;
}

std::vector<uint8_t> BuildMapIndex(const MissionMapSpec& spec)
{
    vorn::ByteWriter w;
    w.i32(spec.indexWidth);
    w.i32(spec.indexHeight);
    const int32_t cells = spec.indexWidth * spec.indexHeight;
    // A given index is written as it stands, so it must hold width times height entries to agree
    // with the two size words.
    if (!spec.index.empty()) {
        for (int16_t t : spec.index) w.i16(t);
    } else {
        // With the default 6 by 8 cells and 3 tiles, cell 46 holds 46 % 3 = 1 and cell 47 holds
        // -1. The max keeps the divisor at 1 or more when there are no tiles.
        for (int32_t i = 0; i < cells; ++i)
            w.i16(static_cast<int16_t>(i == cells - 1 ? -1 : i % std::max(spec.tileCount, 1)));
    }
    return w.take();
}

std::vector<uint8_t> BuildMapPicture(int32_t width, int32_t height)
{
    vorn::ByteWriter w;
    w.i32(width);
    w.i32(height);
    for (int32_t i = 0; i < width * height; ++i) w.u8(static_cast<uint8_t>(i));
    return w.take();
}

std::vector<uint8_t> BuildMapPatterns(const MissionMapSpec& spec)
{
    vorn::ByteWriter w;
    w.u32(static_cast<uint32_t>(spec.patterns.size()));
    for (const MapPatternSpec& p : spec.patterns) {
        w.i32(p.x);
        w.i32(p.y);
        w.i32(p.width);
        w.i32(p.height);
        w.i32(p.fifth);
        w.i32(p.picture);
        // Two zero words fill each record up to 32 bytes, so the default two patterns take 4 + 64
        // = 68 bytes.
        w.i32(0);
        w.i32(0);
    }
    return w.take();
}

void AddMissionMap(ArchiveWriter& archive, const MissionMapSpec& spec)
{
    const std::string& m = spec.name;
    archive.Add(m + ".MapScaleData", BuildMapScaleData(spec));
    archive.Add(m + ".MapObjectives", BuildMapObjectives(spec));
    archive.Add(m + ".MapONames." + spec.language, BuildObjectiveNames(spec));
    archive.Add(m + ".GameMsg.RUS", BuildGameMessages(spec));
    archive.Add(m + ".MapTiles", BuildMapTiles(spec));
    archive.Add(m + ".MapIndex", BuildMapIndex(spec));
    archive.Add(m + ".MapPicture.HR", BuildMapPicture(spec.pictureWidth, spec.pictureHeight));
    // The plain picture is half the .HR one each way, 4 by 3 for the default 8 by 6; an odd size
    // rounds down.
    archive.Add(m + ".MapPicture", BuildMapPicture(spec.pictureWidth / 2, spec.pictureHeight / 2));
    for (int i = 0; i < 2; ++i) {
        if (!spec.patternPictures[i]) continue;
        archive.Add(m + ".MapPattern" + std::to_string(i),
                    BuildMapPicture(spec.patternPictureSize[i][0], spec.patternPictureSize[i][1]));
    }
    // Without withPatterns the key is absent altogether, whereas an empty pattern list still adds
    // a resource with a count of 0.
    if (spec.withPatterns) archive.Add(m + ".MapPatterns", BuildMapPatterns(spec));
    worldtest::AddMapGrid(archive, m, {});
}

std::vector<uint8_t> BuildStatusBarData(const MissionViewSpec& spec)
{
    std::vector<uint8_t> data(112, 0);
    const int32_t words[4] = {spec.smallMapWidth, spec.smallMapHeight, spec.smallMapCentreX, spec.smallMapCentreY};
    for (int i = 0; i < 4; ++i) {
        // Little-endian 16-bit words from byte 20 on: the default width 40 lands in bytes 20 and
        // 21, the centre's y in 26 and 27.
        data[static_cast<size_t>(20 + 2 * i)] = static_cast<uint8_t>(words[i]);
        data[static_cast<size_t>(21 + 2 * i)] = static_cast<uint8_t>(words[i] >> 8);
    }
    return data;
}

void AddMissionViewResources(ArchiveWriter& archive, const MissionViewSpec& spec)
{
    const std::vector<uint8_t> font = BuildFontResource(MakeBlockFont(256, 8));
    // Both resolutions get the same bytes; only the key differs. The suffix comes before the
    // language, as in "InGameHelp.HR.RUS".
    for (const char* suffix : {"", ".HR"}) {
        const std::string s = suffix;
        archive.Add("SB_Data" + s, BuildStatusBarData(spec));
        std::vector<uint8_t> mask(static_cast<size_t>(spec.smallMapWidth * spec.smallMapHeight), 0xFF);
        archive.Add("SB_MapMask" + s, mask);
        archive.Add("SystemFont" + s, font);
        if (spec.helpPicture) {
            std::vector<uint8_t> help(100, 5); // far less than a screen
            archive.Add("InGameHelp" + s + "." + spec.language, help);
        }
    }
    archive.Add("Font_MLoad", font);
    archive.Add("LOAD_1.Pict", std::vector<uint8_t>(640 * 480, 7));
    std::vector<uint8_t> palette(768);
    // Three equal bytes per colour make a grey ramp: colour 100 sits at bytes 300 to 302, all
    // holding 100.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i / 3);
    archive.Add("LOAD_1.Pal", palette);
    archive.Add("MISS.GamePalette", palette);
    archive.Add("MISS.GameAlpha", testsupport::BuildColorTableResource(testsupport::GreyColorTables()));
}

} // namespace vorn::test
