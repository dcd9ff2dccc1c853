// Helicopters in the soak: a pair of them, one of each class in turn, steered
// under SyncRandom, one flying above 3.0 and one parked low, worn down by
// bursts until they die (a falling wreck from the air, the crash animation
// on the ground); a new pair comes when both are gone.
#include "support/soak_scenario.h"

#include "common/fixed.h"
#include "support/chopper_fixture.h"
#include "support/test_units.h"
#include "world/core/mission_world.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/objects/units/vchopters.h"
#include "world/objects/vburst.h"

#include <vector>

namespace worldtest {
namespace {

// Kept per mission. The links tell when a helicopter is gone, and pars lives here because each
// unit is constructed with a pointer to it.
struct ChopperState {
    ObjectLink choppers[2];
    ObjectPars pars;
    int32_t pairs = 0;
};

void NewPair(FixtureWorld& fixture)
{
    ChopperState& s = CurrentMission().Get<ChopperState>();
    const int32_t kinds[4] = {MAP_MI24, MAP_MI99, MAP_MI666, MAP_MI24_CPF};
    for (int i = 0; i < 2; ++i) {
        // Each pair starts one kind further on, so neighbouring pairs share a kind: pair 0 is MI24
        // and MI99, pair 1 MI99 and MI666, pair 3 MI24_CPF and MI24.
        const int32_t kind = kinds[(s.pairs + i) % 4];
        // Within a step SyncRandom depends only on its range, so adding i keeps the two
        // helicopters from drawing the same numbers.
        MapRecord r = ChopperRecord(kind, 150 + 120 * i + SyncRandom(0, 30 + i), 400 + SyncRandom(0, 20 + i),
                                    i == 0 ? 24 : 2, SyncRandom(0, 255 + i));
        r.Set(MR_FLAGS, 0x10).Set(MR_PART_FLAGS, 0x106);
        auto* soul = new ScriptedSoul;
        soul->finishAfterDeath = 1;
        VChopter* c = nullptr;
        // Both MI24 kinds share one class; the last argument tells them apart.
        if (kind == MAP_MI24 || kind == MAP_MI24_CPF) {
            c = new VChopterMI24(fixture.objects.get(), r.bytes.data(), &s.pars, soul, kind == MAP_MI24_CPF);
        } else if (kind == MAP_MI99) {
            c = new VChopterMI99(fixture.objects.get(), r.bytes.data(), &s.pars, soul);
        } else {
            c = new VChopterMI666(fixture.objects.get(), r.bytes.data(), &s.pars, soul);
        }
        s.choppers[i].Set(c);
    }
    ++s.pairs;
}

} // namespace

// Counts the pair made at the start as well, so a result above 1 proves that a whole pair died and
// was replaced.
int32_t SoakChopperPairs() { return CurrentMission().Get<ChopperState>().pairs; }

SoakContributor ChopperContributor()
{
    return {"choppers",
            [](FixtureWorld& fixture) {
                OpenChopperResources(fixture);
                ChopperState& s = CurrentMission().Get<ChopperState>();
                // Must be filled before NewPair, which hands its address to the constructors.
                s.pars = TestUnitObjectPars();
                NewPair(fixture);
            },
            [](FixtureWorld& fixture) {
                ChopperState& s = CurrentMission().Get<ChopperState>();
                int alive = 0;
                for (int i = 0; i < 2; ++i) {
                    VOSObject* c = s.choppers[i].Get();
                    if (!c) continue;
                    // A helicopter counts until its link empties, so one that no longer has
                    // controls still holds back the next pair.
                    ++alive;
                    const int32_t pick = SyncRandom(0, 4 + i);
                    // The soul's control word, while it has one.
                    if (auto* controls = reinterpret_cast<SoulControls*>(c->HandleMessage(OM_GET_CONTROLS, 0)))
                        *controls->controlWord = CB_FORWARD | (pick == 0 ? CB_TURN_LEFT : pick == 1 ? CB_TURN_RIGHT : 0);
                    int32_t at[3] = {};
                    // Every 29 steps for each helicopter, 13 apart: the first is hit at frames 0,
                    // 29, 58, the second at 16, 45, 74. The burst needs the position that the
                    // message writes into at, so no answer means no burst.
                    if ((CurrentMission().frameCounter + 13 * i) % 29 == 0 &&
                        c->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(at))) {
                        WeaponPars blast;
                        blast.blastWidth = blast.blastHeight = 16;
                        new VBurst(fixture.objects.get(), nullptr, c, blast, at[0], at[1], 0, -1);
                    }
                }
                // Looks only at every 64th frame: if the last one goes at frame 65, the new pair
                // comes at 128.
                if (alive == 0 && (CurrentMission().frameCounter & 63) == 0) NewPair(fixture);
            },
            [](FixtureWorld&) {
                ChopperState& s = CurrentMission().Get<ChopperState>();
                for (ObjectLink& link : s.choppers) link.Reset();
            }};
}

} // namespace worldtest
