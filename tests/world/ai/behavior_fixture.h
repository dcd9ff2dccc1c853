// The behaviours' tests: a fixture world with the units' resources, armed
// units of the three media driven by a BehaviorSoul, and a bare think block
// for the table tests that need no world.
#pragma once

#include "support/behavior_soul.h"
#include "support/fixture_world.h"
#include "support/test_units.h"
#include "world/core/phys_body.h"
#include "world/core/think_block.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/objects/vbase_object.h"

#include <gtest/gtest.h>

namespace worldtest {

inline ObjectPars UnitPars()
{
    ObjectPars p = TestUnitObjectPars();
    return p;
}

struct UnitSpec {
    int32_t x = 0;
    int32_t y = 0;
    int32_t heading = 0;
    int32_t altitude = 10;
    uint32_t flags = UF_ALTITUDE_CONTROLS;
    uint32_t side = 1;
    uint32_t hostile = 0;
    uint32_t lockClass = 0;
    uint32_t partFlags = 0; // 0: the record's default
    int32_t rocketWeapons[2] = {0, 0}; // weapon ids of rocket slots 0 and 1
};

class BehaviorWorld : public ::testing::Test {
protected:
    BehaviorWorld()
    {
        LoadUnitResources(fixture);
        fixture.services.own().mapName = "TESTMAP";
        pars = UnitPars();
    }

    template <class U = TestAirUnit>
    U* Make(const UnitSpec& s, BehaviorSoul* soul)
    {
        MapRecord r = UnitRecord(s.x, s.y, s.heading);
        r.Set(MR_FLAGS, static_cast<int32_t>(s.flags)).Set(MR_ALTITUDE, s.altitude);
        r.Set(MR_SIDE_BITS, static_cast<int32_t>(s.side)).Set(MR_HOSTILE_MASK, static_cast<int32_t>(s.hostile));
        r.Set(MR_LOCK_CLASS, static_cast<int32_t>(s.lockClass)).Set(MR_PART_FLAGS, static_cast<int32_t>(s.partFlags));
        r.Set(MR_OWP_BLOCK + 0x34, 2).Set(MR_OWP_BLOCK + 0x38, s.rocketWeapons[0]).Set(MR_OWP_BLOCK + 0x3C, s.rocketWeapons[1]);
        auto* unit = new U(fixture.objects.get(), r.bytes.data(), &pars, soul);
        if (soul) soul->Attach(unit);
        return unit;
    }
    bool Alive(const VOSObject* o) const
    {
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (p == o) return true;
        return false;
    }
    template <class T>
    int32_t Count() const
    {
        int32_t n = 0;
        for (VOSObject* p = fixture.objects->First(); p; p = p->next) n += dynamic_cast<T*>(p) != nullptr;
        return n;
    }

    FixtureWorld fixture;
    ObjectPars pars;
    // Set by a soul's release; outlives the test body, as the souls may.
    bool released = false;
};

// A think block over a body and parameters of its own, for behaviours run
// without a world (a null soul gives them a spare control word).
struct BareUnit {
    BareUnit()
    {
        pars = UnitPars();
        block.parameters = &pars;
        block.motion = &motion;
        block.altitude = &altitude;
        block.health = block.maxHealth = 0x640000;
    }
    ObjectPars pars;
    PhysBody motion;
    PhysBody altitude;
    ThinkBlock block;
};

} // namespace worldtest
