// Seeds of the units' world target: one record of each kind as it stands,
// a turret starting down, and a mixed group with a few words changed.
#include "seeds.h"

#include <cstdint>
#include <vector>

namespace {

void Word(std::vector<uint8_t>& out, uint8_t index, uint32_t value)
{
    out.push_back(index);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

VORN_FUZZ_SEEDS(world_units)
{
    int n = 0;
    for (uint8_t kind = 0; kind < 12; ++kind) sink.Put(n++, {0, kind, 0});
    std::vector<uint8_t> down = {0, 10, 1};
    Word(down, 0xE8 / 4, 1); // the altitude word: starts down
    sink.Put(n++, down);
    std::vector<uint8_t> group = {7};
    for (uint8_t kind : {0, 2, 5, 6, 9, 10, 11, 3}) {
        group.push_back(kind);
        group.push_back(2);
        Word(group, 0xC8 / 4, 0x107);                // part flags: both optional bodies and a sensor
        Word(group, 0xE8 / 4, kind == 10 ? 1u : 4u); // altitude
    }
    sink.Put(n++, group);
    sink.Put(n++, {3, 0x80 | 10, 0, 0x80 | 4, 0, 7, 0});
}
