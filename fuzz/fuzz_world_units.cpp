// Reads the input as up to eight map records of the units' kinds (1, 3, 5,
// 6, 8, 11, 15, 16, 17, 22, 23, 24), builds them through the factory in a
// fixture world and runs 300 steps with souls that move, climb and fire,
// drawing every tenth. Per record: a byte choosing the kind (and, with bit
// 7, an empty record in place of a sound one), a byte of word edits (0 to
// 15), then per edit a byte of the word's index and its four bytes.
#include "fuzz_common.h"
#include "support/fixture_world.h"
#include "engine/vos/vos_system.h"
#include "support/map_units_scene.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSteps = 300;
constexpr size_t kRecordWords = 0x290 / 4;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace worldtest;
    if (size < 1) return 0;
    size_t at = 0;
    const int count = 1 + data[at++] % 8;
    std::vector<MapRecord> records;
    for (int i = 0; i < count && at + 2 <= size; ++i) {
        const uint8_t choice = data[at++];
        const int32_t kind = kMapUnitKinds[(choice & 0x7F) % kMapUnitKindCount];
        MapRecord r = (choice & 0x80) ? MapRecord(kind)
                                      : MapUnitRecord(kind, 96 + 64 * (i % 4), 96 + 64 * (i / 4), 32 * i, i + 1);
        const int edits = data[at++] % 16;
        for (int e = 0; e < edits && at + 5 <= size; ++e, at += 5) {
            uint32_t value = 0;
            std::memcpy(&value, data + at + 1, 4);
            r.Set(4 * (data[at] % kRecordWords), static_cast<int32_t>(value));
        }
        // The record's whole view, as the map gives it: the behaviour data
        // beyond the record reads as zeros.
        r.bytes.resize(kMaxMapRecordSize, 0);
        records.push_back(std::move(r));
    }

    FixtureWorld fixture;
    // No soul from the factory: one made before a construction that ends
    // in a fatal error would be left behind.
    const AISoulMaker maker = SetAISoulMaker(nullptr);
    vorn::fuzz::Guarded([&] {
        LoadMapUnitResources(fixture);
        // The souls join once a unit is made, so that a fatal error in its
        // construction leaves none behind.
        uint32_t seed = 1;
        for (MapRecord& r : records) {
            auto* unit = reinterpret_cast<VOSObject*>(
                BuildMapObjects(r.kind, static_cast<int32_t>(r.bytes.size()), r.bytes.data(), nullptr, nullptr, -1));
            if (unit) AttachProgrammedSoul(unit, seed++);
        }
        for (int32_t step = 0; step < kSteps; ++step) {
            fixture.Step();
            if (step % 10 == 0) fixture.Paint();
        }
    });
    SetAISoulMaker(maker);
    return 0;
}
