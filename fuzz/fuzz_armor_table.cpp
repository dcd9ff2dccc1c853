// Reads the input as "GAME.ArmorTable" and rolls every list it built at a
// few frames: a table either stops with its fatal error or every lookup
// stays inside its lists.
#include "fuzz_common.h"
#include "world/core/mission_world.h"
#include "world/objects/armor_table.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    ScopedMissionWorld world;
    vorn::fuzz::Guarded([&] {
        ArmorTable table;
        InitArmorTable(&table, bytes);
        const int32_t counts[4] = {table.a, table.b, table.b, table.c};
        for (int32_t group = 0; group < 4; ++group) {
            vorn::fuzz::Check(table.lists[group].size() == static_cast<size_t>(int64_t{counts[group]} * table.n));
            for (int32_t k = 0; k < counts[group] && k < 8; ++k)
                for (int32_t i = 0; i < table.n && i < 8; ++i)
                    for (uint32_t frame = 0; frame < 101; frame += 25) {
                        world->frameCounter = frame;
                        ArmorLookup(table, i, group, k);
                    }
        }
    });
    return 0;
}
