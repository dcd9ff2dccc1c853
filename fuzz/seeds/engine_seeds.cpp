// Seeds for the engine's resource readers.
#include "seeds/seeds.h"

#include "support/archive_writer.h"
#include "support/font_writer.h"
#include "support/huge_picture_writer.h"
#include "support/lzhuf_encoder.h"
#include "support/rle_encoder.h"
#include "support/runtime_picture_writer.h"
#include "support/sprite_res_writer.h"

using namespace vorn::test;
using vorn::fuzz::SeedPattern;
using vorn::fuzz::WithPrefix;

VORN_FUZZ_SEEDS(archive)
{
    sink.Put(0, ArchiveWriter().AddText("A.Text", "hello").Add("B.Bin", SeedPattern(300, 3)).Build().bytes);
    sink.Put(1, ArchiveWriter().Add("A.Packed", SeedPattern(500, 5), true).AddText("C", "x").PackDirectory().Build().bytes);
    sink.Put(2, ArchiveWriter().Build().bytes);
    sink.Put(3, ArchiveWriter().AddText("Same", "1").AddText("Same", "2").AddText("", "").Build().bytes);
}

VORN_FUZZ_SEEDS(lzhuf)
{
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> data = SeedPattern(size_t{200} << (i * 3), i + 2);
        uint16_t n = static_cast<uint16_t>(data.size());
        sink.Put(i, WithPrefix({static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)}, LzhufEncode(data)));
    }
}

VORN_FUZZ_SEEDS(rle)
{
    for (int mode = 0; mode < 4; ++mode) {
        std::vector<uint8_t> pixels = SeedPattern(400, mode + 3);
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
    rtp.frames.resize(1);
    sink.Put(1, BuildRuntimePictureResource(rtp));
}
