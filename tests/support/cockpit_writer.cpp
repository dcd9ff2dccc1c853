#include "support/cockpit_writer.h"

#include "support/font_writer.h"
#include "support/runtime_picture_writer.h"
#include "support/sprite_res_writer.h"

namespace vorn::test {

namespace {

// A frame of one colour with a border of colour + 1.
SpriteFrameDesc Frame(int32_t w, int32_t h, int32_t colour)
{
    // The border is the top and bottom rows only; the left and right edges keep the fill colour.
    // Width and height must be at least 1, since the last row is found from h - 1.
    SpriteFrameDesc f;
    f.width = static_cast<uint16_t>(w);
    f.height = static_cast<uint16_t>(h);
    f.pixels.assign(static_cast<size_t>(w) * h, static_cast<uint8_t>(colour));
    for (int32_t x = 0; x < w; ++x) {
        f.pixels[static_cast<size_t>(x)] = static_cast<uint8_t>(colour + 1);
        f.pixels[static_cast<size_t>(h - 1) * w + x] = static_cast<uint8_t>(colour + 1);
    }
    return f;
}

// Frames step by 2 because each uses its colour and the next one up: three frames from 0x20 fill
// with 0x20, 0x22 and 0x24, bordered by 0x21, 0x23 and 0x25.
std::vector<uint8_t> Sprites(int32_t w, int32_t h, int32_t colour, int32_t frames)
{
    SpriteResDesc d;
    for (int32_t i = 0; i < frames; ++i) d.frames.push_back(Frame(w, h, colour + 2 * i));
    return BuildSpriteResource(d);
}

// Width and height come first as 32-bit values, low byte first (320 is 40 01 00 00 in hex), then
// one byte per pixel. Rows cycle through five colours, so row 7 has colourBase + 2.
std::vector<uint8_t> Sized(int32_t w, int32_t h, int32_t colourBase)
{
    std::vector<uint8_t> out(8 + static_cast<size_t>(w) * h);
    for (int i = 0; i < 4; ++i) {
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(w >> (8 * i));
        out[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(h >> (8 * i));
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) out[8 + static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(colourBase + y % 5);
    return out;
}

} // namespace

std::vector<uint16_t> CockpitLayoutWords(bool high)
{
    // The 640 x 480 layout; 320 x 240 halves every word but the small map's.
    std::vector<uint16_t> w = {
        10,  420, 60, 420,                // gun, rocket
        10,  400, 100, 6,                 // life bar
        520, 360, 40, 30, 20, 22,         // small map, its size and centre
        120, 150, 180, 210, 440, 440, 440, 440, 24, 24, 24, 24, 12, 12, 12, 12, // counters
        300, 10, 60, 14,                  // clock
        10,  340, 96, 72,                 // map window
        560, 10,                          // target image
        10,  320, 40, 12,                 // sector
        480, 494, 508, 460, 460, 460,     // lights
        620, 10, 8, 40,                   // target life bar
        320, 240,                         // grenade aim
    };
    // Words 10 to 13 are the small map's size and centre and stay as they are, while its position
    // in words 8 and 9 halves from 520, 360 to 260, 180. Words inserted ahead of them would shift
    // this range.
    if (!high)
        for (size_t i = 0; i < w.size(); ++i)
            if (i < 10 || i > 13) w[i] = static_cast<uint16_t>(w[i] / 2);
    return w;
}

std::vector<uint8_t> BuildCockpitLayout(bool high)
{
    std::vector<uint8_t> out;
    // Each word goes out low byte first, with no count or header: 420 (0x01A4) becomes A4 01.
    for (uint16_t v : CockpitLayoutWords(high)) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

void AddCockpitResources(ArchiveWriter& archive, const CockpitSpec& spec, bool withLayout)
{
    for (int hi = 0; hi < 2; ++hi) {
        // A negative onlyResolution keeps both sets; 0 keeps the plain names and 1 the ".HR" ones.
        if (spec.onlyResolution >= 0 && spec.onlyResolution != hi) continue;
        const std::string s = hi ? ".HR" : "";
        const int32_t k = hi ? 2 : 1;
        if (withLayout) archive.Add("SB_Data" + s, BuildCockpitLayout(hi != 0));
        const int32_t frameSize[3][2] = {{40, 30}, {60, 50}, {65, 60}};
        for (int i = 0; i < 3; ++i)
            archive.Add("SB_Borders" + s + "." + std::to_string(i),
                        Sprites(frameSize[i][0] * k, frameSize[i][1] * k, 0x10 + 4 * i, 1));
        // Frame counts run 1, 2, 3 and repeat. Three frames take six colours, so the step of 8
        // keeps neighbouring weapons apart.
        for (int i = 0; i < 10; ++i)
            archive.Add("SB_Weapons" + s + "." + std::to_string(i), Sprites(20 * k, 10 * k, 0x20 + 8 * i, 1 + i % 3));
        archive.Add("SB_GrenadesAim" + s, Sprites(9, 9, 0x70, 1));
        archive.Add("SB_Font" + s, BuildFontResource(MakeBlockFont(256, static_cast<uint16_t>(6 * k))));
        archive.Add("SB_FontHL" + s, BuildFontResource(MakeBlockFont(256, static_cast<uint16_t>(7 * k))));
        archive.Add(spec.mapName + ".SMapPicture" + s, Sized(spec.pictureSize[hi][0], spec.pictureSize[hi][1], 0x80));
        archive.Add("SMapPointer" + s, BuildDialResource(4, 6, 20, 20, std::vector<uint8_t>(400, 0x90)));
        archive.Add("SB_Pause" + s + "." + spec.language, Sprites(50 * k, 15 * k, 0x94, 1));
        // Here the number comes before the suffix, as in SB_MsgFont0.HR, unlike SB_Weapons.HR.0
        // above.
        for (int i = 0; i < 4; ++i)
            archive.Add("SB_MsgFont" + std::to_string(i) + s,
                        BuildFontResource(MakeBlockFont(256, static_cast<uint16_t>((5 + i) * k))));
        archive.Add("SB_Nav" + s, Sprites(5 * k, 4 * k, 0xA0, 4));
        for (int i = 0; i < 3; ++i)
            archive.Add("SB_Light" + std::to_string(i) + s, Sprites(4 * k, 4 * k, 0xB0 + 4 * i, 2));
        archive.Add("SB_Pilon" + s, Sprites(15 * k, 3 * k, 0xC0, 4));
        for (int i = 0; i < 5; ++i)
            archive.Add("SB_BordersN" + s + "." + std::to_string(i), Sprites(8 * k, 8 * k, 0xD0 + 2 * i, 1));
        archive.Add("SB_BonusIcons" + s, Sized(spec.bonusWidth[hi], spec.bonusHeight[hi], 0xF0));
    }
    // These names carry no resolution suffix, so they stay outside the loop; inside it, both
    // passes would add the same name.
    for (int i = 0; i < spec.targetImages; ++i)
        archive.Add("SB.TargetImage" + std::to_string(i), Sprites(24, 24, 0x40 + 3 * i, 3));
}

} // namespace vorn::test
