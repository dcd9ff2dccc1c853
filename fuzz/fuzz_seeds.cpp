// Writes a small seed corpus for every fuzz target with the test writers:
//   fuzz_seeds <dir>   ->   <dir>/archive/, <dir>/lzhuf/, <dir>/rle/, ...
#include "support/archive_writer.h"
#include "support/font_writer.h"
#include "support/huge_picture_writer.h"
#include "support/lzhuf_encoder.h"
#include "support/rle_encoder.h"
#include "support/sprite_res_writer.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace vorn::test;

namespace {

std::vector<uint8_t> Pattern(size_t n, int seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i / 7 % 3 == 0) ? 0 : (i * seed) % 13);
    return v;
}

void Put(const std::filesystem::path& dir, const std::string& target, int n, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(dir / target);
    WriteFileBytes((dir / target / ("seed_" + std::to_string(n))).string(), bytes);
}

std::vector<uint8_t> WithPrefix(std::vector<uint8_t> prefix, const std::vector<uint8_t>& rest)
{
    prefix.insert(prefix.end(), rest.begin(), rest.end());
    return prefix;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];

    Put(dir, "archive", 0, ArchiveWriter().AddText("A.Text", "hello").Add("B.Bin", Pattern(300, 3)).Build().bytes);
    Put(dir, "archive", 1,
        ArchiveWriter().Add("A.Packed", Pattern(500, 5), true).AddText("C", "x").PackDirectory().Build().bytes);
    Put(dir, "archive", 2, ArchiveWriter().Build().bytes);
    Put(dir, "archive", 3, ArchiveWriter().AddText("Same", "1").AddText("Same", "2").AddText("", "").Build().bytes);

    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> data = Pattern(size_t{200} << (i * 3), i + 2);
        uint16_t n = static_cast<uint16_t>(data.size());
        Put(dir, "lzhuf", i, WithPrefix({static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)}, LzhufEncode(data)));
    }

    for (int mode = 0; mode < 4; ++mode) {
        std::vector<uint8_t> pixels = Pattern(400, mode + 3);
        Put(dir, "rle", mode, WithPrefix({static_cast<uint8_t>(mode), 0x90, 0x01, 5}, RleEncode(pixels)));
    }

    FontDesc font = MakeBlockFont(40, 5);
    font.dataArea = {1, 2, 3};
    Put(dir, "font", 0, BuildFontResource(font));
    Put(dir, "font", 1, BuildFontResource(MakeBlockFont(3, 1)));

    HugePictureDesc pic;
    pic.width = 32;
    pic.height = 9;
    pic.pixels = Pattern(32 * 9, 7);
    pic.strips = 4;
    Put(dir, "huge_picture", 0, BuildHugePictureResource(pic));
    pic.strips = 1;
    Put(dir, "huge_picture", 1, BuildHugePictureResource(pic));

    SpriteResDesc spr;
    spr.frames = {MakePatternFrame(6, 5, 0), MakePatternFrame(3, 8, 2), MakePatternFrame(1, 1, 4)};
    Put(dir, "sprite_res", 0, BuildSpriteResource(spr));
    spr.version = 1;
    Put(dir, "sprite_res", 1, BuildSpriteResource(spr));
    return 0;
}
