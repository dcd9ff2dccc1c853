// Armed units in the soak: pairs of water units that circle the arena's
// middle and fight each other through bursts until one of them dies; a new
// pair comes when a duel is over.
#include "support/soak_scenario.h"

#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "support/test_units.h"
#include "world/data/game_tables.h"
#include "world/data/random_numbers.h"
#include "world/objects/armor_table.h"
#include "world/objects/vburst.h"

#include <cstring>

namespace worldtest {
namespace {

// In whole units, the middle on both axes; positions read from the units are fixed point, so
// convert one side before comparing.
constexpr int32_t kCentre = 288;

struct Duellist {
    ObjectLink unit;
};

// Kept per mission through CurrentMission().Get. Counts entering units, not pairs, so duels is
// already 2 after begin; the address of pars goes to both units.
struct DuelState {
    Duellist duellists[2];
    ObjectPars pars;
    int32_t duels = 0;
    int32_t kills = 0;
};

WeaponPars Blast()
{
    WeaponPars w;
    w.blastWidth = 24;
    w.blastHeight = 24;
    return w;
}

// A new unit in duellist slot i.
void Enter(FixtureWorld& fixture, int i)
{
    DuelState& s = CurrentMission().Get<DuelState>();
    // Before the random offset, slot 0 starts at x 258 and slot 1 at 318, so the two begin on
    // opposite sides of the middle.
    MapRecord r = UnitRecord(kCentre - 30 + 60 * i + SyncRandom(0, 9 + i), kCentre + SyncRandom(-20, 20 + i),
                             SyncRandom(0, 255 + i));
    // duels is raised only at the end, so the value at 0xD8 is 10 for the first unit, 11 for the
    // second, and differs for each entry of a mission.
    r.Set(0xF8, 1).Set(0xFC, 1).Set(0xD8, 10 + s.duels);
    auto* soul = new ScriptedSoul;
    soul->finishAfterDeath = SyncRandom(0, 3 + i);
    auto* unit = new TestWaterUnit(fixture.objects.get(), r.bytes.data(), &s.pars, soul, 1 + i);
    s.duellists[i].unit.Set(unit);
    ++s.duels;
}

// self must hold a unit, as its link is used unchecked; other may be null, which only stops the
// shooting.
void Steer(int32_t salt, Duellist& self, VOSObject* other)
{
    int32_t me[3] = {}, them[3] = {};
    self.unit.Get()->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(me));
    int32_t word = CB_FORWARD;
    const int32_t dx = FixedRound(me[0]) - kCentre, dy = FixedRound(me[1]) - kCentre;
    // Squared distances spare a root: at x 410, y 288, dx is 122 and 14884 exceeds 14400, so the
    // unit turns back towards the middle.
    if (dx * dx + dy * dy > 120 * 120) {
        const int32_t to = DirectionAngle(me[0], me[1], IntToFixed(kCentre), IntToFixed(kCentre));
        // The mask wraps the difference into 0 to 255, so the shorter way round is taken: a
        // bearing of 10 against a heading of 250 gives 16, a left turn.
        word |= ((to - me[2]) & 0xFF) < 128 ? CB_TURN_LEFT : CB_TURN_RIGHT;
    } else {
        // Picks of 3 and above add nothing, leaving the unit to run straight ahead.
        const int32_t pick = SyncRandom(0, 5 + salt);
        word |= pick == 0 ? CB_TURN_LEFT : pick == 1 ? CB_FAST_TURN_RIGHT : pick == 2 ? CB_STRAFE_LEFT : 0;
    }
    // The soul's control word, while it has one.
    if (auto* controls = reinterpret_cast<SoulControls*>(self.unit.Get()->HandleMessage(OM_GET_CONTROLS, 0)))
        *controls->controlWord = word;
    // A shot at the other one: a burst where it is.
    const uint32_t frame = CurrentMission().frameCounter;
    // With salts 3 and 7 the shots fall on frames that leave 2 and 3 when divided by 5, so the two
    // units never fire on the same step.
    if (other && (frame + static_cast<uint32_t>(salt)) % 5 == 0 &&
        other->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(them))) {
        // The target is already in fixed point, so the sideways scatter is converted before it is
        // added.
        new VBurst(self.unit.Get()->GetSystem(), self.unit.Get(), other, Blast(), them[0] + IntToFixed(SyncRandom(-6, 6)),
                   them[1], 0, -1);
    }
}

} // namespace

int32_t SoakDuelsBegun() { return CurrentMission().Get<DuelState>().duels; }
int32_t SoakDuelKills() { return CurrentMission().Get<DuelState>().kills; }

SoakContributor UnitContributor()
{
    return {"units",
            [](FixtureWorld& fixture) {
                LoadUnitResources(fixture, 0x1000, 0x3000);
                GameTables& t = CurrentGameTables();
                t.rocketWeapons.assign(1, Blast());
                t.rocketFx.assign(kSoundsPerWeapon, WeaponSoundRec{});
                for (int i = 0; i < kSoundsPerWeapon; ++i)
                    std::snprintf(t.rocketFx[static_cast<size_t>(i)].name, kWeaponSoundNameSize, "Boom%d", i);
                // The parameters must be filled before the first Enter, which hands their address
                // to the unit.
                DuelState& s = CurrentMission().Get<DuelState>();
                s.pars = TestUnitObjectPars();
                Enter(fixture, 0);
                Enter(fixture, 1);
            },
            [](FixtureWorld& fixture) {
                DuelState& s = CurrentMission().Get<DuelState>();
                VOSObject* a = s.duellists[0].unit.Get();
                VOSObject* b = s.duellists[1].unit.Get();
                if (a) Steer(3, s.duellists[0], b);
                if (b) Steer(7, s.duellists[1], a);
                for (Duellist& d : s.duellists) {
                    if (VOSObject* u = d.unit.Get()) {
                        int32_t score[2] = {};
                        u->HandleMessage(OM_GET_SCORE, reinterpret_cast<intptr_t>(score));
                        if (score[0] > 0) {
                            s.kills += score[0];
                            // Writing the score back as zero keeps a kill from being added again
                            // on the next step.
                            const int32_t none[2] = {0, 0};
                            u->HandleMessage(OM_SET_SCORE, reinterpret_cast<intptr_t>(none));
                        }
                    }
                }
                // The survivor of a duel meets a newcomer.
                if ((CurrentMission().frameCounter & 31) == 0) {
                    // An emptied slot is refilled only when the frame counter is a multiple of 32,
                    // whichever side was lost, or both.
                    if (!a) Enter(fixture, 0);
                    if (!b) Enter(fixture, 1);
                }
            },
            [](FixtureWorld&) {
                DuelState& s = CurrentMission().Get<DuelState>();
                for (Duellist& d : s.duellists) d.unit.Reset();
            }};
}

} // namespace worldtest
