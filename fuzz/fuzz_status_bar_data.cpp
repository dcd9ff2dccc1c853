// Reads the input as the status bar's layout, its small-map picture and its
// bonus icons: broken data must be the fatal error, and what is accepted must
// keep every read inside the data.
#include "fuzz_common.h"
#include "game/status_bar_layout.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vorn::fuzz::ThrowOnFatal();
    const std::vector<uint8_t> bytes(data, data + size);
    bool read = false;
    vorn::fuzz::Guarded([&] {
        const StatusBarLayout l = ReadStatusBarLayout(bytes, "SB_Data");
        vorn::fuzz::Check(l.gunX == (bytes[0] | (bytes[1] << 8)));
        vorn::fuzz::Check(l.grenadeAimY == (bytes[110] | (bytes[111] << 8)));
        read = true;
    });
    vorn::fuzz::Check(read == (size >= kStatusBarLayoutSize));
    vorn::fuzz::Guarded([&] {
        const SizedPicture p = ReadSmallMapPicture(bytes, "M.SMapPicture");
        vorn::fuzz::Check(p.width >= 0 && p.height >= 0);
        vorn::fuzz::Check(uint64_t(p.width) * uint64_t(p.height) + p.pixelOffset <= size);
    });
    vorn::fuzz::Guarded([&] {
        const BonusIcons b = ReadBonusIcons(bytes, "SB_BonusIcons");
        vorn::fuzz::Check(uint64_t(b.iconWidth) * uint64_t(b.iconHeight) * 5 + b.pixelOffset <= size);
    });
    return 0;
}
