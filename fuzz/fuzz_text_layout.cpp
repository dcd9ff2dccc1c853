// Word wrap of any text at any width, with room for lines and pool taken
// from the input: the layout must end, stay within its room, and leave only
// characters of code 32 and above in its lines.
#include "common/byte_io.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/shared_managers.h"
#include "engine/vss/font.h"
#include "frontend/text_layout.h"
#include "fuzz_common.h"
#include "fuzz_test_font.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

Font* g_font = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    g_font = vorn::fuzz::MakeFuzzFont();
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
