// Builds a dial from the input as its resource and draws it at a few angles:
// a broken dial may only end in its fatal error.
#include "engine/vss/cockpit_patterns.h"
#include "fuzz_common.h"
#include "fuzz_resources.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

vorn::fuzz::InputArchive* g_archive = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    g_archive = new vorn::fuzz::InputArchive();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The dial's square is 2 (radius + pointer) on a side: the reader takes up
    // to 4,096; the fuzzer keeps to small ones so that it runs many inputs.
    if (size >= 8) {
        uint32_t radius, pointer;
        std::memcpy(&radius, data, 4);
        std::memcpy(&pointer, data + 4, 4);
        if (radius < 0x80000000u && pointer < 0x80000000u && uint64_t{radius} + pointer > 256) return 0;
    }
    g_archive->Open("FUZZ.Dial", data, size);
    vorn::fuzz::Guarded([&] {
        CirclePattern dial("FUZZ.Dial", 0xFF);
        int32_t w = 0, h = 0;
        dial.GetSize(&w, &h);
        std::vector<uint8_t> screen(static_cast<size_t>(w) * static_cast<size_t>(h) + 1);
        for (int32_t angle : {0, 37, 64, 128, 200, 255}) {
            dial.SetAngle(angle);
            dial.Draw(RectXYWH{0, 0, w, h}, screen.data(), w);
            dial.Draw(RectXYWH{w / 3, h / 4, w, h}, screen.data(), w); // a part reaching past the dial
        }
    });
    g_archive->Close();
    return 0;
}
