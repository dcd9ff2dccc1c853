// One world step of 100 armed air units of two sides, each with eyes on the
// sight plane and a looping path, half of them attacking what they see with
// the manoeuvring attack and then flying on.
#include "support/behavior_soul.h"
#include "support/fixture_world.h"
#include "support/test_units.h"
#include "world/ai/attack_behaviors.h"
#include "world/ai/eyes_behaviors.h"
#include "world/ai/movement_behaviors.h"
#include "world/data/map_objects.h"

#include <benchmark/benchmark.h>

namespace {

using namespace worldtest;

BehaviorA* Manoeuvre(VOSObject* target, ThinkBlock* block)
{
    return new Target1BehaviorA(target, block->parameters->At(0x58), 300);
}

void BM_HundredUnitsWithEyesAndPaths(benchmark::State& state)
{
    FixtureWorld fixture;
    LoadUnitResources(fixture);
    ObjectPars pars = TestUnitObjectPars();
    pars.At(0x50) = pars.At(0x54) = 96;
    pars.At(0x58) = 200 * 200;
    pars.At(0x5C) = 100 * 100;
    pars.At(0x60) = 60 * 60;
    pars.At(0x64) = 40 * 40;
    pars.At(0x68) = 20 * 20;
    pars.At(0x74) = 5;
    pars.At(0x78) = 15;
    pars.At(0x7C) = 3;
    pars.At(0x80) = 9;
    pars.At(0x84) = 10;
    pars.At(0x88) = 246;
    pars.At(0x8C) = 5;
    pars.At(0x90) = 251;
    WaypointRec records[3];
    for (WaypointRec& r : records) r.legSpeed = 0x10000;
    records[1].actionParameter = 12;
    records[1].actionCode = WA_WAIT;
    for (int i = 0; i < 100; ++i) {
        const int32_t x = 60 + (i % 10) * 60, y = 60 + (i / 10) * 60;
        const int32_t points[6] = {IntToFixed(x + 30), IntToFixed(y), IntToFixed(x), IntToFixed(y + 30),
                                   IntToFixed(x - 30), IntToFixed(y - 20)};
        auto* soul = new BehaviorSoul;
        soul->eyes = new EyesBehaviorA;
        soul->movement = new PathBehaviorA(points, records, 3, 1, nullptr);
        if (i % 2 == 0) soul->attackMaker = Manoeuvre;
        soul->flags = kAttackMissiles; // no rockets loaded: the triggers stay dry
        MapRecord r = UnitRecord(x, y, (i * 37) & 255);
        r.Set(MR_FLAGS, UF_ALTITUDE_CONTROLS).Set(MR_ALTITUDE, 10).Set(MR_PART_FLAGS, 0x105);
        r.Set(MR_SIDE_BITS, i % 3 ? 1 : 4).Set(MR_HOSTILE_MASK, i % 3 ? 4 : 1);
        auto* unit = new TestAirUnit(fixture.objects.get(), r.bytes.data(), &pars, soul);
        soul->Attach(unit);
    }
    fixture.Step();
    for (auto _ : state) fixture.Step();
}
BENCHMARK(BM_HundredUnitsWithEyesAndPaths);

} // namespace
