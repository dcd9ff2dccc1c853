// Word wrap of any text at any width, with room for lines and pool taken
// from the input: the layout must end, stay within its room, and leave only
// characters of code 32 and above in its lines.
#include "common/byte_io.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/shared_managers.h"
#include "engine/vss/font.h"
#include "frontend/text_layout.h"
#include "fuzz_common.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 128 glyphs, glyph c (c % 5) + 1 pixels wide with spacing 1, line height
// 6: some wider than a narrow block. Kept for the whole run.
Font* MakeFont()
{
    constexpr uint16_t kGlyphs = 128, kLineHeight = 6;
    vorn::ByteWriter w;
    w.fixedString("fuzz font", 16);
    w.i16(7);
    w.u16(kGlyphs);
    w.u16(0);
    w.u16(kLineHeight);
    const uint32_t glyphTable = 48;
    w.u32(glyphTable + 4 * kGlyphs);  // the data area, empty
    w.u32(0);
    w.u8(1);  // line gap
    w.zeros(15);
    uint32_t at = glyphTable + 4 * kGlyphs;
    for (uint16_t c = 0; c < kGlyphs; ++c) {
        w.u32(at);
        at += 2 + uint32_t(c % 5 + 1) * kLineHeight;
    }
    for (uint16_t c = 0; c < kGlyphs; ++c) {
        const uint8_t width = static_cast<uint8_t>(c % 5 + 1);
        w.u8(width);
        w.u8(1);
        for (int i = 0; i < width * kLineHeight; ++i) w.u8(static_cast<uint8_t>(c | 1));
    }
    const std::vector<uint8_t>& bytes = w.data();
    auto* block = static_cast<uint8_t*>(MemAlloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    auto* record = new FontRecord();
    BuildFontRecord(*record, block, static_cast<uint32_t>(bytes.size()), "FUZZ");
    auto* font = new Font();
    font->record = record;
    font->extraLineGap = record->lineGap;
    return font;
}

Font* g_font = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    g_font = MakeFont();
    vorn::fuzz::Check(g_font->TextWidth("a") > 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const int32_t width = static_cast<int8_t>(data[0]) * 2;
    const size_t lineRoom = data[1] % 64;
    const size_t poolRoom = data[2] * 4u;
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);  // cut at its first 0

    std::vector<TextLine> lines(lineRoom + 1);
    std::vector<char> pool(poolRoom + 1, '\x7f');
    TextPool p{pool.data(), pool.data() + poolRoom};
    Font* fonts[] = {g_font};
    const TextBlock block{0, 0, width, 0, data[3] & 1, 0};
    const int n = WrapText(std::span(lines).first(lineRoom), p, block, text.c_str(), fonts);
    using vorn::fuzz::Check;
    Check(n >= 0 && static_cast<size_t>(n) <= lineRoom);
    Check(p.next >= pool.data() && p.next <= pool.data() + poolRoom);
    Check(pool[poolRoom] == '\x7f');  // nothing written past the room
    for (int i = 0; i < n; ++i) {
        const char* t = lines[static_cast<size_t>(i)].text;
        Check(t >= pool.data() && t < p.next);
        for (; *t; ++t) Check(static_cast<unsigned char>(*t) >= 32);
    }
    return 0;
}
