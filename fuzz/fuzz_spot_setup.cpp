// The network set-up's readers of outside data. First byte even: a spot file
// (a u16 length, then that many bytes) and its names (the rest), read as the
// spot choice reads them; every name must come from inside the input. Odd: a
// received 8-byte start block and then pass slots (a length byte, then the
// slot's bytes): a slot names a spot inside the count or none.
#include "common/byte_io.h"
#include "frontend/briefing/network_setup.h"
#include "fuzz_common.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    if ((mode & 1) == 0) {
        vorn::ByteReader r(data, size);
        const size_t length = std::min<size_t>(r.u16(), r.remaining());
        if (!r.ok()) return 0;
        const uint8_t* spots = data + 2;
        const uint8_t* names = spots + length;
        const size_t namesSize = size - 2 - length;
        vorn::fuzz::Guarded([&] {
            const std::vector<int32_t> values = ParsePlayerSpots(spots, length, "F.MapPlayerSpots");
            vorn::fuzz::Check(4 + values.size() * kSpotRecordSize <= length);
            const int32_t offered = std::min<int32_t>(static_cast<int32_t>(values.size()), kOfferedSpots);
            const std::vector<std::string> list = ParseSpotNames(names, namesSize, offered, "F.MapPlayerNames.Eng");
            vorn::fuzz::Check(static_cast<int32_t>(list.size()) == offered);
            size_t total = 0;
            for (const std::string& n : list) total += n.size() + 1;
            vorn::fuzz::Check(total <= namesSize);
        });
        return 0;
    }
    if (size < kSpotBlockSize) return 0;
    int32_t id = 0, level = 0;
    ReadSpotStartBlock(data, &id, &level);
    if (LeaderBlockValid(id, level)) vorn::fuzz::Check(level >= 0 && level <= 3 && id >= 0);
    size_t at = kSpotBlockSize;
    const int32_t count = static_cast<int32_t>(data[0] & 0x1F);
    while (at < size) {
        const size_t n = std::min<size_t>(data[at], size - at - 1);
        const int32_t spot = SpotFromSlot(data + at + 1, static_cast<int32_t>(n), count);
        vorn::fuzz::Check(spot >= -1 && spot < count);
        if (n != 4) vorn::fuzz::Check(spot == -1);
        at += 1 + n;
    }
    return 0;
}
