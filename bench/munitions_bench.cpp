// One world step of 100 armed units firing guns and rockets at each other
// with about 300 bullets, rockets and their bursts in flight.
#include "support/fixture_world.h"
#include "support/test_units.h"
#include "support/test_weapons.h"
#include "world/objects/projectiles.h"
#include "world/objects/vburst.h"
#include "world/objects/vrocket.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace worldtest;

// A ten by ten grid of ground units circles with both triggers held, and untimed steps put
// munitions in flight before measuring starts. After each timed step the clock is paused while
// CountMunitions walks the world's object list, and the average count is reported beside the time.
// The planes are replaced before any unit is created.
int32_t CountMunitions(FixtureWorld& fixture)
{
    // A gun shot or a rocket adds 1 to the count, and an object of neither class adds 0.
    int32_t n = 0;
    for (VOSObject* o = fixture.objects->First(); o; o = o->next)
        n += dynamic_cast<VGunShot*>(o) || dynamic_cast<VRocket*>(o);
    return n;
}

void BM_HundredUnitsFiring(benchmark::State& state)
{
    FixtureWorld fixture;
    // Room for every unit's parts and every munition's sensor.
    for (int i = 0; i < kMissionPlanes; ++i) {
        // Assigning the new plane destroys the old one, so the world's raw pointer has to be
        // replaced right after it, before anything uses the plane.
        fixture.planes[i] = std::make_unique<Plane>(GridCellRect{0, 0, 72, 72}, 2048, 2048);
        fixture.world().planes[i] = fixture.planes[i].get();
    }
    LoadUnitResources(fixture, 0, 0); // no damage: the units stay
    WeaponPars gun = TestWeapon(0);
    gun.speed = gun.acceleration = 0x10000;
    gun.reload = 19;
    gun.flightTime = 56;
    WeaponPars rocket = TestWeapon(1);
    rocket.reload = 59;
    rocket.delay = 4;
    rocket.flightTime = 36;
    InstallWeapons({gun}, {rocket});

    ObjectPars pars = TestUnitObjectPars();
    for (int i = 0; i < 100; ++i) {
        auto* soul = new ScriptedSoul;
        // Circling where they stand.
        soul->controlWord = CB_GUN | CB_ROCKET | CB_FORWARD | ((i & 1) ? CB_TURN_LEFT : CB_TURN_RIGHT);
        MapRecord r = UnitRecord(100 + (i % 10) * 90, 100 + (i / 10) * 90, (i * 37) & 255);
        r.Set(0x100, 1).Set(0x114, -6).Set(0x118, 6);
        r.Set(0x134, 1).Set(0x148, 1000000).Set(0x158, -8).Set(0x15C, 8);
        new TestGroundUnit(fixture.objects.get(), r.bytes.data(), &pars, soul);
    }
    // With reloads of 19 and 59 and flight times of 56 and 36, 120 steps let the firing get well
    // under way before the first timed step.
    for (int i = 0; i < 120; ++i) fixture.Step();
    int64_t munitions = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        fixture.Step();
        state.PauseTiming();
        munitions += CountMunitions(fixture);
        ++steps;
        state.ResumeTiming();
    }
    // The guard gives 0 instead of a division by zero if no step was timed. With 900 munitions
    // counted over 3 steps, the counter shows 300.
    state.counters["munitions"] = steps ? static_cast<double>(munitions) / static_cast<double>(steps) : 0.0;
}
BENCHMARK(BM_HundredUnitsFiring);

} // namespace
