// The front end's show readers over the input, chosen by its first byte:
// 0 a credits text stepped until it ends, 1 a slide stream shown and stepped
// through every entry, 2 a frame description (naming itself as its picture)
// built and drawn, 3 a subtitle script, 4 failure messages. Broken input may
// only end in its fatal error.
#include "frontend/shows/credits_roll.h"
#include "frontend/shows/result_screen.h"
#include "frontend/shows/slide_show.h"
#include "frontend/shows/zoomed_pattern.h"
#include "fuzz_common.h"
#include "fuzz_resources.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t kind = data[0] % 5;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    if (kind == 4) {
        const uint32_t state = n >= 4 ? body[0] | (body[1] << 8) : 0;
        const uint32_t mask = n >= 4 ? body[2] | (body[3] << 8) : 0;
        const char* title = ChooseFailureMessage(reinterpret_cast<const char*>(body), n, state, mask);
        vorn::fuzz::Check(title != nullptr);
        return 0;
    }
    std::vector<uint8_t> input(body, body + n);
    if (kind == 0) {
        // Pictures of a credits text would load the input as a sprite
        // resource, whose reader has a target of its own: lines instead.
        for (size_t p = 0; p < input.size();) {
            if (input[p] == 'C') input[p] = 1;
            while (++p < input.size() && input[p] != 0) {
            }
            ++p;
        }
    }
    vorn::fuzz::InputArchive archive;
    archive.Open("F", input.data(), input.size());
    vorn::fuzz::Guarded([&] {
        if (kind == 0) {
            CreditsRoll roll("F", nullptr, nullptr, 1);
            for (int i = 0; i < 4000 && roll.Step() == 0; ++i) {
            }
        } else if (kind == 1) {
            SlideStream stream("F", nullptr);
            stream.ShowFirst();
            for (int i = 0; i < 64 && stream.currentEntry < stream.entryCount; ++i) stream.Step();
        } else if (kind == 2) {
            ZoomedFrame frame("F", n ? body[0] % 64 : 1, 8);
            frame.SetZoomLimits(2, 2, 200, 200);
            frame.SetZoom(150, 90, 3, 3);
            std::vector<uint8_t> out(200 * 200);
            frame.Draw({0, 0, 200, 200}, out.data(), 200);
        } else {
            std::vector<uint8_t> script(body, body + n);
            size_t cursor = 0;
            for (int i = 0; i < 16 && cursor < script.size(); ++i) {
                SlidesTextI sub(script, cursor, "F", {});
                while (sub.Step()) {
                }
            }
        }
    });
    archive.Close();
    return 0;
}
