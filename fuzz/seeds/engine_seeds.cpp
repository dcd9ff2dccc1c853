// Seeds for the engine's resource readers.
#include "seeds/seeds.h"

#include "support/archive_writer.h"
#include "support/color_table_writer.h"
#include "support/font_writer.h"
#include "support/huge_picture_writer.h"
#include "support/lzhuf_encoder.h"
#include "support/movie_writer.h"
#include "support/palette_writer.h"
#include "support/rle_encoder.h"
#include "support/runtime_picture_writer.h"
#include "support/sprite_res_writer.h"

#include <random>

using namespace vorn::test;
using namespace testsupport;
using vorn::fuzz::SeedPattern;
using vorn::fuzz::WithPrefix;

VORN_FUZZ_SEEDS(archive)
{
    sink.Put(0, ArchiveWriter().AddText("A.Text", "hello").Add("B.Bin", SeedPattern(300, 3)).Build().bytes);
    sink.Put(1, ArchiveWriter().Add("A.Packed", SeedPattern(500, 5), true).AddText("C", "x").PackDirectory().Build().bytes);
    sink.Put(2, ArchiveWriter().Build().bytes);
    // Two entries share one name with different contents, and a third has both an empty name and
    // no contents.
    sink.Put(3, ArchiveWriter().AddText("Same", "1").AddText("Same", "2").AddText("", "").Build().bytes);
}

VORN_FUZZ_SEEDS(lzhuf)
{
    // The shift grows by two per round, so the inputs are 200, 800 and 3,200 bytes long, all under
    // the target's limit.
    for (int i = 0; i < 3; ++i) {
        // The target decodes at most 8,191 bytes.
        std::vector<uint8_t> data = SeedPattern(size_t{200} << (i * 2), i + 2);
        uint16_t n = static_cast<uint16_t>(data.size());
        // The unpacked length goes first, low byte before high: 800 is 0x0320 and becomes 0x20,
        // 0x03. Both the cast to 16 bits and this prefix rely on lengths below 65,536.
        sink.Put(i, WithPrefix({static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)}, LzhufEncode(data)));
    }
}

VORN_FUZZ_SEEDS(rle)
{
    for (int mode = 0; mode < 4; ++mode) {
        std::vector<uint8_t> pixels = SeedPattern(400, mode + 3);
        // The bytes 0x90, 0x01 are 0x0190 with the low byte first, which is the 400 pixels made
        // above; change the two together. The leading byte is the mode, 0 to 3, so each round
        // gives a different one.
        sink.Put(mode, WithPrefix({static_cast<uint8_t>(mode), 0x90, 0x01, 5}, RleEncode(pixels)));
    }
}

VORN_FUZZ_SEEDS(font)
{
    FontDesc font = MakeBlockFont(40, 5);
    font.dataArea = {1, 2, 3};
    sink.Put(0, BuildFontResource(font));
    sink.Put(1, BuildFontResource(MakeBlockFont(3, 1)));
}

VORN_FUZZ_SEEDS(huge_picture)
{
    HugePictureDesc pic;
    pic.width = 32;
    pic.height = 9;
    pic.pixels = SeedPattern(32 * 9, 7);
    pic.strips = 4;
    sink.Put(0, BuildHugePictureResource(pic));
    // The same 32 x 9 pixels are built again with only the strip setting changed; 9 rows do not
    // divide evenly by the earlier 4.
    pic.strips = 1;
    sink.Put(1, BuildHugePictureResource(pic));
}

VORN_FUZZ_SEEDS(sprite_res)
{
    SpriteResDesc spr;
    spr.frames = {MakePatternFrame(6, 5, 0), MakePatternFrame(3, 8, 2), MakePatternFrame(1, 1, 4)};
    sink.Put(0, BuildSpriteResource(spr));
    spr.version = 1;
    sink.Put(1, BuildSpriteResource(spr));
}

VORN_FUZZ_SEEDS(runtime_picture)
{
    RuntimePictureDesc rtp;
    rtp.width = 12;
    rtp.height = 7;
    rtp.frames = {MakeRuntimeFrame(12, 7, 0), MakeRuntimeFrame(12, 7, 9)};
    sink.Put(0, BuildRuntimePictureResource(rtp));
    rtp.baseScaleX = 0x20000;
    rtp.fixedScale = 1;
    // Keeps just the first frame, so the second seed differs from the first in frame count as well
    // as in the two scale fields.
    rtp.frames.resize(1);
    sink.Put(1, BuildRuntimePictureResource(rtp));
}

VORN_FUZZ_SEEDS(movie)
{
    // Three frames of 12 x 8, the first with sound, the last all skips.
    std::vector<std::vector<uint8_t>> pictures{SeedPattern(96, 3), SeedPattern(96, 3), SeedPattern(96, 3)};
    // In a picture 12 wide, pixels 20 to 29 are the last four of row 1 and the first six of row 2,
    // so the change crosses a row edge. SeedPattern stays below 13, so 0xEE differs from every
    // byte it replaces.
    for (size_t i = 20; i < 30; ++i) pictures[1][i] = 0xEE;
    pictures[2] = pictures[1];
    // Packing has to follow the edits above, since the differences between successive pictures are
    // what set the three frames apart.
    std::vector<std::vector<uint8_t>> packed = PackMoviePictures(pictures, 12, 8, 12);
    MovieDesc movie;
    movie.width = 12;
    movie.height = 8;
    movie.frames = {{packed[0], MakeMovieSound(64, 1000)}, {packed[1], MakeMovieSound(16, 200)}, {packed[2], {}}};
    sink.Put(0, BuildMovie(movie));
    // The second movie is cut down to its first frame, whose sound is then cleared, giving a
    // single silent picture.
    movie.frames.resize(1);
    movie.frames[0].sound.clear();
    sink.Put(1, BuildMovie(movie));
}

VORN_FUZZ_SEEDS(dial)
{
    sink.Put(0, BuildDialResource(4, 10, 8, 8, SeedPattern(64, 5)));
    sink.Put(1, BuildDialResource(5, 0, 4, 4, std::vector<uint8_t>(16, 7)));
    sink.Put(2, BuildDialResource(20, 30, 90, 3, SeedPattern(270, 2))); // a face wider than the dial
}

VORN_FUZZ_SEEDS(color_tables)
{
    // The generator starts from a fixed seed, so each run draws the same number sequence for the
    // tables.
    std::mt19937 rng(3);
    sink.Put(0, BuildColorTableResource(RandomColorTables(rng)));
    sink.Put(1, BuildColorTableResource(GreyColorTables()));
}

VORN_FUZZ_SEEDS(palette)
{
    sink.Put(0, BuildPaletteResource(TestPalette()));
    sink.Put(1, BuildPaletteResource(TestPalette(17)));
    sink.Put(2, BuildPaletteResource(GreyPalette()));
}
