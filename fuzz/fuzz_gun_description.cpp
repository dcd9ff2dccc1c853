// Reads the input as a gun description for a unit whose picture matrix the
// first byte chooses (side 0 to 7, cell count 1 for sides up to 2); a
// description taken must promise what the painter reads of it.
#include "fuzz_common.h"
#include "world/painters/guns_painter.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint32_t side = data[0] % 8;
    const uint32_t cells = side <= 2 ? 1 : side * side;
    GunDescription d;
    const std::string fault = ParseGunDescription(data + 1, size - 1, cells, &d);
    if (!fault.empty()) return 0;
    vorn::fuzz::Check(d.guns >= 0 && d.guns <= kMaxGuns);
    for (int32_t i = 0; i < d.guns; ++i) vorn::fuzz::Check(d.records[i].flashName.find('\0') == std::string::npos);
    if (d.guns > 0) {
        // The last entry the painter reads: cell c - 1, gun n - 1, position 0.
        const uint64_t last = (uint64_t{cells} * uint64_t(d.guns) - 1) * uint64_t(d.positions);
        vorn::fuzz::Check(last < d.Entries());
        volatile uint8_t read = d.table[last * 2 + 1];
        (void)read;
    }
    return 0;
}
