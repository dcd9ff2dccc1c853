/*
 * Generates the archive entries of a test hub: palettes, pictures, fonts, effects, tool tips, the
 * door table and the door animations. AddHubResources writes one variant from a HubResourceDesc,
 * for which SevenHubDoors offers a ready list of doors; AddHubRooms and AddExitResources add the
 * room backgrounds, the movies and the exit pictures. Names tie the parts together, so a list such
 * as the fonts' must carry exactly the names under which its entries are added.
 */
#include "support/hub_resources_writer.h"

#include "support/color_table_writer.h"
#include "support/help_writer.h"
#include "support/movie_writer.h"
#include "support/sprite_res_writer.h"

#include <cstdio>

namespace fixture {

namespace {

std::string Name(const char* format, int32_t variant)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(variant));
    return buffer;
}

// Zero-terminated names with an empty one as the end mark: {"A", "B"} gives 41 00 42 00 00, and an
// empty list a single 00. An empty name in the list would end it early.
std::vector<uint8_t> NameList(const std::vector<std::string>& names)
{
    std::vector<uint8_t> bytes;
    for (const std::string& n : names) {
        bytes.insert(bytes.end(), n.begin(), n.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    return bytes;
}

vorn::test::SpriteFrameDesc Solid(uint16_t w, uint16_t h, uint8_t colour)
{
    vorn::test::SpriteFrameDesc f;
    f.width = w;
    f.height = h;
    f.pixels.assign(static_cast<size_t>(w) * h, colour);
    return f;
}

// first shifts the numbers given to HubDoorColour, which keeps a door's opening (from 0), closing
// (from 8) and loop frames (from 16) apart as long as opening and closing have at most 8 frames.
std::vector<uint8_t> Animation(const HubDoorDesc& d, int index, int first, int count)
{
    vorn::test::SpriteResDesc res;
    for (int f = 0; f < count; ++f) res.frames.push_back(Solid(d.width, d.height, HubDoorColour(index, first + f)));
    return vorn::test::BuildSpriteResource(res);
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    // Low byte first, whatever the host's order: 0x2100 becomes 00 21 00 00.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

std::vector<HubDoorDesc> SevenHubDoors()
{
    std::vector<HubDoorDesc> doors;
    for (int i = 0; i < 7; ++i) {
        HubDoorDesc d;
        d.choice = i + 1;
        // Two fields at bits 8 and 12 run through the values 0 to 2: i = 1 gives 0x2100, i = 2
        // gives 0x200. Bits 0 and 1 stay clear, so AddHubResources writes no closing or loop
        // animations for these doors.
        d.flags = static_cast<uint32_t>((i % 3) << 8 | ((i + 1) % 3) << 12);
        // The doors stand 8 pixels apart, and the last one ends at 538 + 80 = 618, inside the
        // 640-pixel screen.
        d.x = 10 + i * 88;
        d.y = 100;
        d.width = 80;
        d.height = 60;
        d.hot[0] = d.x;
        d.hot[1] = d.y;
        d.hot[2] = 80;
        d.hot[3] = 60;
        d.label = "Door" + std::to_string(d.choice);
        doors.push_back(d);
    }
    return doors;
}

std::vector<uint8_t> HubDoorTableBytes(const std::vector<HubDoorDesc>& doors)
{
    std::vector<uint8_t> b;
    Put32(b, static_cast<uint32_t>(doors.size()));
    for (const HubDoorDesc& d : doors) {
        Put32(b, static_cast<uint32_t>(d.choice));
        Put32(b, d.flags);
        Put32(b, static_cast<uint32_t>(d.x));
        Put32(b, static_cast<uint32_t>(d.y));
        for (int32_t v : d.hot) Put32(b, static_cast<uint32_t>(v));
        // The label has no fixed length, so an entry is found by reading those before it. Picture
        // size and frame counts are not in the table; they shape the animations.
        b.insert(b.end(), d.label.begin(), d.label.end());
        b.push_back(0);
    }
    return b;
}

std::vector<uint8_t> HubRoomBackground(int room)
{
    return vorn::test::BuildSpriteResource({2, 0, {Solid(640, 480, static_cast<uint8_t>(200 + room))}});
}

void AddHubRooms(vorn::test::ArchiveWriter& archive, bool withBriefing)
{
    const char* rooms[] = {"PilotDesk", "Options", "DataRoom", "Credits", "Intercom", "Briefing"};
    // Briefing stands last so that the shorter loop leaves out just that room; r also picks the
    // background colour, 200 to 205.
    for (int r = 0; r < (withBriefing ? 6 : 5); ++r)
        archive.Add(std::string(rooms[r]) + "_BackPicture", HubRoomBackground(r));
    for (int v = 0; v < 2; ++v)
        for (const char* kind : {"FromMission", "ToMission", "FromBase"})
            for (const char* suffix : {"", ".HR"}) {
                const std::string name = Name("EOM%i_", v) + kind + suffix;
                // Two 8 x 8 pictures of a single colour make the movie: 100 and 110 for variant 0,
                // 101 and 111 for variant 1. The .HR entries get the same content.
                std::vector<std::vector<uint8_t>> pictures{std::vector<uint8_t>(64, static_cast<uint8_t>(100 + v)),
                                                           std::vector<uint8_t>(64, static_cast<uint8_t>(110 + v))};
                vorn::test::MovieDesc m;
                m.width = 8;
                m.height = 8;
                for (auto& p : vorn::test::PackMoviePictures(pictures, 8, 8, 8)) m.frames.push_back({p, {}});
                archive.Add(name, vorn::test::BuildMovie(m));
                archive.Add(name + ".Pal", HubFixturePalette());
            }
}

void AddExitResources(vorn::test::ArchiveWriter& archive)
{
    archive.AddText("ASCII_ExitLogo", "Thank you for playing.\n");
    for (int n = 0; n < 8; ++n) {
        const std::string name = "EXIT.ExitPicture." + std::to_string(n);
        archive.Add(name, vorn::test::BuildSpriteResource({2, 0, {Solid(640, 480, static_cast<uint8_t>(230 + n))}}));
        archive.Add(name + ".Pal", HubFixturePalette());
    }
}

vorn::test::FontDesc HubFixtureFont()
{
    vorn::test::FontDesc f;
    f.lineHeight = 8;
    f.lineGap = 1;
    for (int c = 0; c < 128; ++c) {
        vorn::test::FontGlyphDesc g;
        g.width = c == 'w' ? 10 : 5;
        g.spacing = 1;
        g.pixels.assign(static_cast<size_t>(g.width) * f.lineHeight, static_cast<uint8_t>(160 + c % 64));
        // Index width + 1 is the second pixel of the second row, the one odd pixel in an otherwise
        // even glyph.
        g.pixels[static_cast<size_t>(g.width) + 1] = 0;
        f.glyphs.push_back(std::move(g));
    }
    return f;
}

std::vector<uint8_t> HubFixturePalette()
{
    std::vector<uint8_t> p;
    for (int i = 0; i < 256; ++i) {
        // The components stay within 0 to 63: entry 100 is 25, 75 % 64 = 11 and 63 - 25 = 38.
        p.push_back(static_cast<uint8_t>(i / 4));
        p.push_back(static_cast<uint8_t>((i * 3) / 4 % 64));
        p.push_back(static_cast<uint8_t>(63 - i / 4));
    }
    return p;
}

void AddHubResources(vorn::test::ArchiveWriter& archive, const HubResourceDesc& d)
{
    const int32_t v = d.variant;
    // Serves the picture, the font list and the effect list; the door table and the tip texts
    // append languageSuffix instead.
    auto localised = [&](const std::string& name) {
        return d.localisedSuffix.empty() ? name : name + "." + d.localisedSuffix;
    };
    archive.Add(Name("EOM%i_Palette", v), HubFixturePalette());
    archive.Add(Name("EOM%i_Alpha", v), testsupport::BuildColorTableResource(testsupport::GreyColorTables()));

    vorn::test::SpriteFrameDesc picture;
    picture.width = d.pictureWidth;
    picture.height = d.pictureHeight;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    // A diagonal pattern in colours 64 to 127: x = 10, y = 30 gives 70 % 64 + 64 = 70.
    for (uint16_t y = 0; y < picture.height; ++y)
        for (uint16_t x = 0; x < picture.width; ++x)
            picture.pixels[static_cast<size_t>(y) * picture.width + x] = static_cast<uint8_t>((x + 2 * y) % 64 + 64);
    archive.Add(localised(Name("EOM%i_Picture", v)), vorn::test::BuildSpriteResource({2, 0, {picture}}));
    archive.Add(Name("EOM%i_Cursor", v), vorn::test::BuildSpriteResource({2, 0, {vorn::test::MakePatternFrame(12, 16, 3)}}));

    std::vector<std::string> fonts;
    for (int i = 0; i < kHubFixtureFonts; ++i) {
        fonts.push_back(Name("EOM%i.Font", v) + std::to_string(i));
        archive.Add(fonts.back(), vorn::test::BuildFontResource(HubFixtureFont()));
    }
    archive.Add(localised(Name("EOM%i_Fonts", v)), NameList(fonts));
    for (const std::string& e : d.effects) archive.Add(e, std::vector<uint8_t>(64, 0x80));
    archive.Add(localised(Name("EOM%i_FXSounds", v)), NameList(d.effects));

    if (d.writeToolTips) {
        HelpDesc tips;
        tips.defaultFont = fonts[0];
        // Without a list of variants the tips get a single topic, for the variant being written.
        const std::vector<int32_t> variants = d.tipVariants.empty() ? std::vector<int32_t>{v} : d.tipVariants;
        for (int32_t t : variants) {
            HelpTopicDesc topic;
            topic.name = Name("EOM%i_ToolTips", t);
            HelpItemDesc tip;
            tip.text = "Tip";
            topic.items.push_back(tip);
            tips.topics.push_back(topic);
        }
        archive.Add("IH_Tips", HelpDescriptionBytes(tips));
        archive.Add("IH_Tips_TXT." + d.languageSuffix, HelpTextsBytes(tips));
    }

    if (!d.writeDoorTable) return;
    archive.Add(Name("EOM%i_DoorsData.", v) + d.languageSuffix, HubDoorTableBytes(d.doors));
    for (size_t i = 0; i < d.doors.size(); ++i) {
        const HubDoorDesc& door = d.doors[i];
        const int n = static_cast<int>(i);
        // Animations are numbered by position from 0, not by choice: in the list of SevenHubDoors
        // the door with choice 1 has Door0.
        const std::string base = Name("EOM%i_Door", v) + std::to_string(n);
        archive.Add(base + ".O", Animation(door, n, 0, door.openFrames));
        if (door.flags & 1) archive.Add(base + ".C", Animation(door, n, 8, door.closeFrames));
        if (door.flags & 2)
            for (int l = 0; l < door.loops; ++l) archive.Add(base + ".L" + std::to_string(l), Animation(door, n, 16 + l, 2));
    }
}

} // namespace fixture
