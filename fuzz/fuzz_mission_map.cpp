// Reads the input as one resource of a mission's map: the first byte picks
// the reader (scale data, objectives, objective names, messages, tiles,
// index, picture, map-pattern picture, map patterns), the second gives the
// reader's counts, the rest is the resource. Whatever the reader accepts must
// hold what it promises.
#include "fuzz_common.h"
#include "game/mission_map.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Drives nine readers of map resources, one per input. Fatal errors are made to throw once, before
// the first input; each call then copies the bytes after the two selectors into its own vector and
// runs the chosen reader inside Guarded. A reader that refuses its resource leaves the lambda
// before its Check, so the checks judge accepted results only.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    // The remainder runs from 0 to 8, and 8 has no label of its own: a first byte of 17 gives 8
    // and lands in default, the map patterns.
    const int reader = data[0] % 9;
    const int arg = data[1];
    const std::vector<uint8_t> bytes(data + 2, data + size);
    vorn::fuzz::Guarded([&] {
        switch (reader) {
        case 0: {
            const MapScale s = ReadMapScaleData(bytes, "FUZZ.MapScaleData", arg & 1);
            vorn::fuzz::Check(s.block.divisor >= 1 && s.block.scale >= 1);
            break;
        }
        case 1: {
            const MapObjectives o = ReadMapObjectives(bytes, "FUZZ.MapObjectives");
            vorn::fuzz::Check(o.count >= 0 && o.count <= kMaxObjectives && o.sectorWidth != 0 && o.sectorHeight != 0);
            break;
        }
        case 2: {
            const std::vector<size_t> offsets = ReadObjectiveNames(bytes, arg % 5, "FUZZ.MapONames.RUS");
            // An arg of 7 means a count of 2, so 1 + 2 * 2 = 5 offsets must come back. Each needs
            // a zero byte at or after it inside the resource, or its name would have no end there.
            vorn::fuzz::Check(offsets.size() == static_cast<size_t>(1 + 2 * (arg % 5)));
            for (size_t o : offsets) vorn::fuzz::Check(o < bytes.size() && std::memchr(&bytes[o], 0, bytes.size() - o));
            break;
        }
        case 3: {
            const std::vector<uint32_t> ids = ReadGameMessages(bytes, "FUZZ.GameMsg.RUS");
            vorn::fuzz::Check(4 + 4 * ids.size() <= bytes.size());
            break;
        }
        case 4: vorn::fuzz::Check(CheckMapTiles(bytes, "FUZZ.MapTiles") >= 1); break;
        case 5: {
            int32_t w = 0, h = 0;
            CheckMapIndex(bytes, 1 + arg % 8, arg % 4, (arg >> 2) % 4, "FUZZ.MapIndex", &w, &h);
            // The product is taken in 64 bits, as large sizes would overflow int32_t and could
            // slip under the resource's length.
            vorn::fuzz::Check(w >= 1 && h >= 1 && 8 + 2 * uint64_t(w) * uint64_t(h) <= bytes.size());
            break;
        }
        case 6: {
            int32_t w = 0, h = 0;
            CheckMapPicture(bytes, "FUZZ.MapPicture", &w, &h);
            vorn::fuzz::Check(8 + uint64_t(w) * uint64_t(h) <= bytes.size());
            break;
        }
        case 7: {
            const MapPatternPicture p = ReadMapPatternPicture(bytes, "FUZZ.MapPattern0");
            vorn::fuzz::Check(p.a >= 1 && p.b >= 1 && p.pixels.size() == uint64_t(p.a) * uint64_t(p.b));
            break;
        }
        default: {
            MapPatternPicture pictures[2];
            // With arg 2 only picture 1 is present, so a returned record that names picture 0
            // fails the check below.
            pictures[0].present = arg & 1;
            pictures[1].present = (arg & 2) != 0;
            for (const MapPatternRecord& r : ReadMapPatterns(bytes, pictures, "FUZZ.MapPatterns"))
                vorn::fuzz::Check((r.picture == 0 || r.picture == 1) && pictures[r.picture].present);
            break;
        }
        }
    });
    return 0;
}
