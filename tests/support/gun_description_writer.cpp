/*
 * Writes a gun description field by field, the guns before the position table, without checking
 * that the table's length fits the counts.
 */
#include "support/gun_description_writer.h"

#include "common/byte_io.h"

namespace vorn::test {

std::vector<uint8_t> BuildGunDescription(const std::vector<GunDesc>& guns, uint8_t positionsPerGun,
                                         const std::vector<std::pair<int8_t, int8_t>>& positions, int gunCount)
{
    vorn::ByteWriter w;
    // The count keeps its low 8 bits and may differ from the number of entries that follow.
    w.u8(static_cast<uint8_t>(gunCount < 0 ? guns.size() : static_cast<size_t>(gunCount)));
    w.u8(positionsPerGun);
    for (const GunDesc& g : guns) {
        w.bytes(g.flash.data(), g.flash.size());
        w.u8(0);
        w.u8(g.startFrames);
        w.u8(g.endFrames);
    }
    for (const auto& [side, forward] : positions) {
        w.i8(side);
        w.i8(forward);
    }
    return w.take();
}

} // namespace vorn::test
