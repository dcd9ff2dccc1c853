/*
 * Fills an archive with small stand-alone resources for the logos, credits and result screens,
 * under the names those screens look up. Pictures and movies are flat areas of a known colour
 * index, so a screenshot can be identified by its colour, and one generated palette gives chosen
 * indexes distinct colours. The private helpers build single resources, and the two Add functions
 * name them and put them into the caller's archive.
 */
#include "support/show_resources.h"

#include "support/credits_writer.h"
#include "support/font_writer.h"
#include "support/movie_script_writer.h"
#include "support/movie_writer.h"
#include "support/sprite_res_writer.h"
#include "support/test_fonts.h"

namespace fixture {

namespace {

using vorn::test::ArchiveWriter;

// A movie of frames of one colour each (the colour, then the colour + 0x40
// for the later frames, so that a screenshot sees it move on).
std::vector<uint8_t> ColourMovie(uint8_t colour, uint32_t w, uint32_t h, int frames)
{
    vorn::test::MovieDesc desc;
    desc.width = w;
    desc.height = h;
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < frames; ++i) pictures.emplace_back(size_t{w} * h, colour);
    std::vector<std::vector<uint8_t>> packed = vorn::test::PackMoviePictures(pictures, w, h, w);
    // Each packed picture is paired with a sound block of its own, so the movie has as many sounds
    // as pictures.
    for (int i = 0; i < frames; ++i) desc.frames.push_back({packed[i], vorn::test::MakeMovieSound(200, 1000)});
    return vorn::test::BuildMovie(desc);
}

std::vector<uint8_t> ColourPicture(uint8_t colour, uint16_t w, uint16_t h)
{
    vorn::test::SpriteResDesc d;
    vorn::test::SpriteFrameDesc f = vorn::test::MakePatternFrame(w, h, 0);
    // MakePatternFrame supplies the rest of the frame description; its pixels are replaced by
    // exactly w * h bytes of the one colour.
    f.pixels.assign(size_t{w} * h, colour);
    d.frames = {f};
    return vorn::test::BuildSpriteResource(d);
}

// A logo script: an empty preload list, one text on frame 1, the end.
std::vector<uint8_t> LogoScript(const std::string& text)
{
    // The zero byte is the empty preload list and must come before the script blocks.
    std::vector<uint8_t> s = {0};
    const std::vector<uint8_t> body =
        vorn::test::MovieScriptWriter().Block(1).Text(20, 160, 170, 0, {text}).End().Build();
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

} // namespace

std::vector<uint8_t> ShowPalette()
{
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; ++i) {
        // Masking with 63 and multiplying by 4 keeps components within 0 to 252. Entry 10 becomes
        // (24, 8, 136).
        p[size_t(i) * 3] = static_cast<uint8_t>(((i * 7) & 63) * 4);
        p[size_t(i) * 3 + 1] = static_cast<uint8_t>(((i * 13) & 63) * 4);
        p[size_t(i) * 3 + 2] = static_cast<uint8_t>(((i * 29) & 63) * 4);
    }
    const uint8_t marks[][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},  {255, 255, 0},
                                {0, 255, 255}, {255, 0, 255}, {255, 128, 0}};
    // Seven strong colours overwrite entries 0x21 to 0x27; blue, at k = 2, lands in entry 0x23,
    // bytes 105 to 107.
    for (int k = 0; k < 7; ++k)
        for (int c = 0; c < 3; ++c) p[size_t(0x21 + k) * 3 + c] = marks[k][c];
    // Black and white are set after the generated values, which would otherwise leave entry 255 a
    // mixed colour.
    for (int c = 0; c < 3; ++c) {
        p[c] = 0;                     // colour 0 black
        p[size_t(255) * 3 + c] = 255; // 255 white
    }
    return p;
}

void AddIntroResources(ArchiveWriter& a, const std::string& language, const std::vector<std::string>& maps)
{
    const std::vector<uint8_t> palette = ShowPalette();
    // One font resource serves every name in the list, so text looks alike wherever these fonts
    // are used.
    const std::vector<uint8_t> font = vorn::test::BuildFontResource(testsupport::MakeBodyFont());
    for (const char* name : {"TU_Font", "RX_Font", "Font_1.LR", "Font_2.LR", "Font_3.LR", "Font_1.HR", "Font_2.HR",
                             "Font_3.HR", "CreditsFont0", "CreditsFont1", "MW_Font"})
        a.Add(name, font);
    // The maker's logo, played by the slide-movie player.
    a.Add("INTRO.QK_Logo", ColourMovie(kMakerLogoColour, 160, 100, 6));
    // This script goes in as the writer builds it, without the leading preload byte that
    // LogoScript adds.
    a.Add("INTRO.QK_Logo.Data", vorn::test::MovieScriptWriter().Block(0).Pal(255).End().Build());
    a.Add("INTRO.QK_Logo.Pal", palette);
    // The game's and the final logo movies.
    for (auto [prefix, colour] : {std::pair<std::string, uint8_t>{"INTRO", kGameLogoColour}, {"FINAL", kFinalLogoColour}}) {
        // The same set is added under INTRO and FINAL, differing in colour and text. The SVGA
        // movie doubles both dimensions of the plain one.
        a.Add(prefix + ".VORN_Logo", ColourMovie(colour, 160, 80, 6));
        a.Add(prefix + ".VORN_Logo.SVGA", ColourMovie(colour, 320, 160, 6));
        a.Add(prefix + ".VORN_Logo.Data." + language, LogoScript(prefix == "INTRO" ? "The intro" : "The end"));
        a.Add(prefix + ".VORN_Logo.Alpha", std::vector<uint8_t>(73728, 0));
        a.Add(prefix + ".VORN_Logo.Pal", palette);
    }
    a.Add("INTRO.VORN_Logo.Pict", ColourPicture(kClosingPictureColour, 640, 480));
    a.Add("INTRO.VORN_Logo.Pict.Pal", palette);
    a.Add("FINAL.Credits.Pal", palette);
    a.Add("FINAL.Credits.Txt." + language,
          vorn::test::BuildCreditsText({{0, "VORN"}, {1, "Made for the fixture installation"}, {0, "Thanks"}}));
    // The result screen.
    for (const char* suffix : {"", ".Fail"}) {
        // An empty suffix gives the plain names and the won colour; for ".Fail" the first
        // character is nonzero, which selects the failed colour.
        a.Add(std::string("DEF.MW_Palette") + suffix, palette);
        a.Add(std::string("DEF.MW_Picture") + suffix,
              ColourPicture(*suffix ? kFailedResultColour : kWonResultColour, 640, 360));
    }
    // Three small pictures, colours 0x30 to 0x32, are told apart by index.
    for (int i = 0; i < 3; ++i) a.Add("DebriefPict." + std::to_string(i), ColourPicture(static_cast<uint8_t>(0x30 + i), 24, 16));
    // The messages are separated by zero bytes. It is an array so that sizeof covers all 59 bytes,
    // including the final terminator; a length taken as a C string would stop after the first
    // message.
    static const char messages[] = "The mission failed.\0The target was lost.\0The time ran out.";
    for (const std::string& map : maps)
        a.Add(map + ".FailMsg." + language, std::vector<uint8_t>(messages, messages + sizeof messages));
}

void AddShortCreditsResources(ArchiveWriter& a)
{
    // ShowPalette returns the same bytes on each call, so this picture's colours match those of
    // the intro resources.
    a.Add("INTRO.ShortCredits", ColourPicture(kShortCreditsColour, 640, 480));
    a.Add("INTRO.ShortCredits.Pal", ShowPalette());
}

} // namespace fixture
