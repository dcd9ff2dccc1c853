/*
 * Expands palette indices to RGB one row at a time and writes them through libpng. DumpIndexedPng
 * asks TestOutputDir for a folder, which also creates it, only when the name has no folder of its
 * own.
 */
#include "support/png_dump.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace testsupport {

std::string TestOutputDir()
{
    const char* env = std::getenv("VORN_TEST_OUTPUT_DIR");
    // An empty variable counts as unset.
    std::filesystem::path dir = env && *env ? std::filesystem::path(env) : std::filesystem::path("test-output");
    std::error_code ec;
    // The error code keeps a failure from throwing; it shows up later, when the file cannot be
    // opened.
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

bool DumpIndexedPng(const std::string& file, const uint8_t* pixels, int width, int height, int pitch,
                    const platform::PaletteEntry palette[256])
{
    if (!pixels || width <= 0 || height <= 0) return false;
    std::filesystem::path path(file);
    if (!path.has_parent_path()) path = std::filesystem::path(TestOutputDir()) / path;

    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Either creation may have failed; png_destroy_write_struct accepts a null png here.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(fp);
        return false;
    }
    // The row is allocated before setjmp, so a jump back out of libpng does not skip its
    // construction and the early return still frees it.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    // libpng reports errors by jumping back here, so this must precede the writing calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // The signed offset lets a negative pitch walk a bottom-up picture, with pixels at its top
        // row.
        const uint8_t* src = pixels + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            const platform::PaletteEntry& e = palette[src[x]];
            row[x * 3] = e.r;
            row[x * 3 + 1] = e.g;
            row[x * 3 + 2] = e.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its result decides success too.
    return std::fclose(fp) == 0;
}

} // namespace testsupport
