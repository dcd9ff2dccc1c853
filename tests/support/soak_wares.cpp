// Barrels and boxes in the soak: rows of stacks built by the factory, some
// of them counting to a mission bit, shot at from the ground and now and
// then from the air until they burst; a new row comes when one is gone.
// The stacks report bits 12 and 13 of the mission state.
#include "support/soak_scenario.h"

#include "common/fixed.h"
#include "support/ware_fixture.h"
#include "world/core/mission_world.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/objects/hit_record.h"
#include "world/objects/units/vware_stuff.h"

#include <vector>

namespace worldtest {
namespace {

constexpr int kStacks = 4;

struct WareState {
    std::vector<MapRecord> records;
    ObjectLink stacks[kStacks];
    int32_t rows = 0;
    bool standing = false; // the row was seen in the system
};

void BuildRow(FixtureWorld& fixture)
{
    (void)fixture;
    WareState& s = CurrentMission().Get<WareState>();
    const int32_t x0 = 80 + SyncRandom(0, 200), y0 = 80 + SyncRandom(0, 200);
    s.records.clear();
    s.records.reserve(kStacks);
    for (int i = 0; i < kStacks; ++i) {
        MapRecord r = WareRecord(i % 2 ? MAP_BOXES : MAP_BARRELS, x0 + 20 * i, y0 + SyncRandom(-8, 8),
                                 12 + SyncRandom(0, 8), 12);
        // A few hits each, through the units' armour.
        r.Set(MR_MAX_HEALTH, 0x40000).Set(MR_INITIAL_HEALTH, 0x8000 + SyncRandom(0, 0x10000 + 7 * i));
        r.Set(MR_OBJECT_ID, 1000 + 10 * s.rows + i).Set(MR_SCORE_VALUE, i == 3 ? 0 : 5 * i);
        // Bit 12 of the mission state for the first three; the last reports
        // bit 13 only once bit 12 is set.
        if (i < kStacks - 1) {
            r.Set(MR_STATE_MASK, 0x1000);
        } else {
            r.Set(MR_STATE_BITS, 0x1000).Set(MR_STATE_MASK, 0x2000);
        }
        r.Set(MR_PART_FLAGS, i & 1);
        s.records.push_back(std::move(r));
    }
    for (MapRecord& r : s.records)
        BuildMapObjects(r.kind, static_cast<int32_t>(r.bytes.size()), r.bytes.data(), nullptr, nullptr, -1);
    ++s.rows;
}

} // namespace

int32_t SoakWareRows() { return CurrentMission().Get<WareState>().rows; }

SoakContributor WareContributor()
{
    return {"wares",
            [](FixtureWorld& fixture) {
                OpenWareResources(fixture);
                BuildRow(fixture);
            },
            [](FixtureWorld& fixture) {
                WareState& s = CurrentMission().Get<WareState>();
                // The stacks of the row, found once they are in the system.
                int alive = 0;
                for (VOSObject* o = fixture.objects->First(); o; o = o->next) {
                    auto* w = dynamic_cast<VWareStuff*>(o);
                    if (!w || w->inactive) continue;
                    const int slot = w->findId % 10;
                    if (slot < kStacks && !s.stacks[slot].Get()) s.stacks[slot].Set(w);
                }
                for (int i = 0; i < kStacks; ++i) {
                    VOSObject* w = s.stacks[i].Get();
                    if (!w) continue;
                    ++alive;
                    if (SyncRandom(0, 10 + i) != 0) continue;
                    HitRecord hit;
                    hit.altitude = SyncRandom(0, 6) == 0 ? 12 : 0; // now and then from the air
                    hit.damageClass = SyncRandom(0, 3);
                    w->HandleMessage(OM_HIT, reinterpret_cast<intptr_t>(&hit));
                }
                if (alive > 0) s.standing = true;
                if (s.standing && alive == 0 && (CurrentMission().frameCounter & 63) == 0) {
                    s.standing = false;
                    BuildRow(fixture);
                }
            },
            [](FixtureWorld&) {
                WareState& s = CurrentMission().Get<WareState>();
                for (ObjectLink& link : s.stacks) link.Reset();
            }};
}

} // namespace worldtest
