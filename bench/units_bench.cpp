// One world step of 100 armed water units wandering among border walls,
// with their parts, borders, hull neighbours and bursts.
#include "support/fixture_world.h"
#include "support/map_grid_writer.h"
#include "support/test_units.h"
#include "world/data/map_grid.h"
#include "world/data/random_numbers.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace worldtest;

// Loads a walled map, places 100 units in a ten by ten grid and times fixture.Step() together with
// the writing of each unit's control word.
void BM_HundredUnitsAmongWalls(benchmark::State& state)
{
    FixtureWorld fixture;
    LoadUnitResources(fixture);
    // Vertical walls every 64 pixels, one-sided alternately.
    GridLayerSpec walls;
    walls.width = 10;
    walls.height = 10;
    // Eight walls, from x = 64 to x = 512. The last two values swap from wall to wall: 64, 192 at
    // x = 64 and 192, 64 at x = 128.
    for (int32_t x = 64; x < 576; x += 64)
        walls.segments.push_back({x, 16, x, 560, 1, (x / 64) % 2 ? 64 : 192, (x / 64) % 2 ? 192 : 64});
    vorn::test::ArchiveWriter archive;
    AddMapGrid(archive, "BENCHMAP", {walls});
    // Map name and archive have to be in place before LoadMapGrid, which is given only a number.
    fixture.services.own().mapName = "BENCHMAP";
    fixture.resources.Open(archive, "benchmap.rta");
    LoadMapGrid(1);

    ObjectPars pars = TestUnitObjectPars();
    std::vector<ScriptedSoul*> souls;
    for (int i = 0; i < 100; ++i) {
        auto* soul = new ScriptedSoul;
        // Unit 13 gets x = 196, y = 92 and 481 & 255 = 225 as its third value.
        MapRecord r = UnitRecord(40 + (i % 10) * 52, 40 + (i / 10) * 52, (i * 37) & 255);
        new TestWaterUnit(fixture.objects.get(), r.bytes.data(), &pars, soul);
        souls.push_back(soul);
    }
    fixture.Step();
    int32_t step = 0;
    for (auto _ : state) {
        // Each unit turns left in 8 of every 32 steps, shifted by its index so they do not all
        // turn at once: unit 0 in steps 0 to 7, unit 5 in steps 27 to 34.
        for (size_t i = 0; i < souls.size(); ++i)
            souls[i]->controlWord = CB_FORWARD | (((step + static_cast<int32_t>(i)) & 31) < 8 ? CB_TURN_LEFT : 0);
        fixture.Step();
        ++step;
    }
}
BENCHMARK(BM_HundredUnitsAmongWalls);

} // namespace
