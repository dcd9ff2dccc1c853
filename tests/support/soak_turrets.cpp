// Turrets in the soak: a gun turret and a rocket turret, one starting down
// and one up, raised and lowered by their souls in stretches drawn from
// SyncRandom and turning as they go, with bursts on their places that only
// reach them while they are up; a new pair comes when both are gone.
#include "support/soak_scenario.h"

#include "common/fixed.h"
#include "support/test_units.h"
#include "support/turret_fixture.h"
#include "world/core/mission_world.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/objects/units/vturret.h"
#include "world/objects/vburst.h"

namespace worldtest {
namespace {

struct TurretState {
    ObjectLink turrets[2];
    ObjectPars pars;
    int32_t pairs = 0;
    int32_t raised = 0; // steps a turret of theirs was up
    int32_t words[2] = {};
};

void NewPair(FixtureWorld& fixture)
{
    TurretState& s = CurrentMission().Get<TurretState>();
    for (int i = 0; i < 2; ++i) {
        const int32_t startsDown = (s.pairs + i) % 2;
        MapRecord r = TurretRecord(i == 0 ? MAP_GUN_TURRET : MAP_ROCKET_TURRET, 480 + 90 * i + SyncRandom(0, 20 + i),
                                   120 + SyncRandom(0, 40 + i), startsDown ? 1 : 0, SyncRandom(0, 255 + i));
        r.Set(MR_FLAGS, UF_ALTITUDE_CONTROLS).Set(MR_PART_FLAGS, 0x107);
        auto* soul = new ScriptedSoul;
        soul->finishAfterDeath = 1;
        s.turrets[i].Set(new VTurret(fixture.objects.get(), r.bytes.data(), &s.pars, soul, i));
    }
    ++s.pairs;
}

} // namespace

int32_t SoakTurretPairs() { return CurrentMission().Get<TurretState>().pairs; }
int32_t SoakTurretUpSteps() { return CurrentMission().Get<TurretState>().raised; }

SoakContributor TurretContributor()
{
    return {"turrets",
            [](FixtureWorld& fixture) {
                OpenTurretResources(fixture);
                TurretState& s = CurrentMission().Get<TurretState>();
                s.pars = TestUnitObjectPars();
                s.pars.At(0x2C) = 0x2000; // rising and sinking over a dozen steps
                s.pars.At(0x30) = 0x2000;
                NewPair(fixture);
            },
            [](FixtureWorld& fixture) {
                TurretState& s = CurrentMission().Get<TurretState>();
                const uint32_t frame = CurrentMission().frameCounter;
                int alive = 0;
                for (int i = 0; i < 2; ++i) {
                    VOSObject* t = s.turrets[i].Get();
                    if (!t) continue;
                    ++alive;
                    if (static_cast<VTurret*>(t)->up) ++s.raised;
                    // A new stretch of rising, sinking or holding now and then.
                    if ((frame + 7 * i) % 24 == 0) {
                        const int32_t pick = SyncRandom(0, 3 + i);
                        s.words[i] = pick == 0 ? CB_DOWN : pick == 1 ? 0 : CB_UP;
                        if (SyncRandom(0, 1)) s.words[i] |= CB_TURN_LEFT;
                    }
                    if (auto* controls = reinterpret_cast<SoulControls*>(t->HandleMessage(OM_GET_CONTROLS, 0)))
                        *controls->controlWord = s.words[i];
                    int32_t at[3] = {};
                    if ((frame + 11 * i) % 23 == 0 && t->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(at))) {
                        WeaponPars blast;
                        blast.blastWidth = blast.blastHeight = 16;
                        new VBurst(fixture.objects.get(), nullptr, nullptr, blast, at[0], at[1], 0, -1);
                    }
                }
                if (alive == 0 && (frame & 31) == 0) NewPair(fixture);
            },
            [](FixtureWorld&) {
                TurretState& s = CurrentMission().Get<TurretState>();
                for (ObjectLink& link : s.turrets) link.Reset();
            }};
}

} // namespace worldtest
