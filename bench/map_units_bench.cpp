// One world step of 200 map units of every kind the factory builds
// (helicopters, troopers, gun kids, boats, Vipers, barrels, boxes, turrets),
// built from their records and steered by souls that move, turn, climb and
// fire; with and without a drawn frame. Units that die are built again
// outside the timing, so that 200 are always there.
#include "support/fixture_world.h"
#include "support/map_units_scene.h"
#include "world/core/vobject_l.h"
#include "world/data/map_objects.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace worldtest;

constexpr int kUnits = 200;

struct Slot {
    MapRecord record{0};
    ObjectLink unit;
};

void Build(FixtureWorld& fixture, Slot& slot, int i, int generation)
{
    slot.record = MapUnitRecord(kMapUnitKinds[i % kMapUnitKindCount], 40 + (i % 20) * 40, 40 + (i / 20) * 40,
                                (i * 37 + generation) & 255, i + 1 + kUnits * generation);
    const int32_t id = fixture.objects->NextId();
    BuildMapObjects(slot.record.kind, static_cast<int32_t>(slot.record.bytes.size()), slot.record.bytes.data(),
                    nullptr, nullptr, -1);
    slot.unit.Set(fixture.objects->FindObject(id));
}

void RunUnits(benchmark::State& state, bool paint)
{
    FixtureWorldOptions options;
    options.viewWidth = 640;
    options.viewHeight = 480;
    options.planeRoom = 1024; // more units at once than a mission holds
    FixtureWorld fixture(options);
    LoadMapUnitResources(fixture);
    ScopedProgrammedSouls souls;
    std::vector<std::unique_ptr<Slot>> slots;
    for (int i = 0; i < kUnits; ++i) {
        slots.push_back(std::make_unique<Slot>());
        Build(fixture, *slots.back(), i, 0);
    }
    fixture.Step();
    int64_t rebuilt = 0;
    for (auto _ : state) {
        fixture.Step();
        if (paint) fixture.Paint();
        bool paused = false;
        for (int i = 0; i < kUnits; ++i) {
            if (slots[static_cast<size_t>(i)]->unit.Get()) continue;
            if (!paused) state.PauseTiming();
            paused = true;
            Build(fixture, *slots[static_cast<size_t>(i)], i, static_cast<int>(++rebuilt));
        }
        if (paused) state.ResumeTiming();
    }
    int objects = 0;
    for (VOSObject* o = fixture.objects->First(); o; o = o->next) ++objects;
    state.counters["objects"] = objects;
    state.counters["rebuilt"] = static_cast<double>(rebuilt);
    for (auto& slot : slots) slot->unit.Reset();
}

void BM_TwoHundredMapUnitsStep(benchmark::State& state) { RunUnits(state, false); }
void BM_TwoHundredMapUnitsStepAndPaint(benchmark::State& state) { RunUnits(state, true); }
BENCHMARK(BM_TwoHundredMapUnitsStep);
BENCHMARK(BM_TwoHundredMapUnitsStepAndPaint);

} // namespace
