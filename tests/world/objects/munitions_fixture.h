// The munitions' tests in the fixture world: the weapons installed, a
// shooter, a wall of the wall layer on demand, and a log of every burst and
// smoke painter made, with the step that made it.
#pragma once

#include "common/fixed.h"
#include "engine/vos/vos_system.h"
#include "support/fixture_world.h"
#include "support/map_grid_writer.h"
#include "support/test_units.h"
#include "support/test_weapons.h"
#include "world/data/map_grid.h"
#include "world/objects/vburst.h"
#include "world/painters/static_painters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace worldtest {

struct BurstSeen {
    uint32_t frame;
    int32_t x, y; // 16.16
    uint32_t flags;
    int32_t altitude;
    VOSObject* victim;
};

struct SmokeSeen {
    uint32_t frame;
    std::string name;
    int32_t x, y; // 16.16
    int32_t heading;
    uint32_t period;
    int32_t priority;
};

class MunitionsTest : public ::testing::Test {
protected:
    MunitionsTest()
    {
        LoadUnitResources(fixture);
        OpenMunitionPictures(fixture);
        InstallWeapons({TestWeapon(0), TestWeapon(4), TestWeapon(2)},
                       {TestWeapon(1), TestWeapon(3), TestWeapon(5), TestWeapon(1, 0x4)});
        shooter = new TargetObject(fixture.objects.get(), 60, 100);
        fixture.Step();
    }

    WeaponPars& Gun(int i) { return CurrentGameTables().guns[static_cast<size_t>(i)]; }
    WeaponPars& Rocket(int i) { return CurrentGameTables().rocketWeapons[static_cast<size_t>(i)]; }

    // A vertical wall line of the wall layer at x from y 250 up to 0: a
    // munition from the left stops within 3 pixels of it.
    void Wall(int32_t x)
    {
        vorn::test::ArchiveWriter archive;
        GridLayerSpec wall;
        wall.width = 12;
        wall.height = 12;
        wall.segments = {{x, 250, x, 0, 1, 0, 0}};
        AddMapGrid(archive, "WALLMAP", {GridLayerSpec{}, GridLayerSpec{}, wall});
        fixture.services.own().mapName = "WALLMAP";
        fixture.resources.Open(archive, "wallmap.rta");
        LoadMapGrid(1);
    }

    // One step, then what it made: bursts (from the births) and painters
    // (inserted by a paint).
    void Step()
    {
        const int32_t from = fixture.objects->NextId();
        fixture.Step();
        const uint32_t frame = fixture.world().frameCounter;
        for (int32_t id = from; id < fixture.objects->NextId(); ++id) {
            if (auto* b = dynamic_cast<VBurst*>(fixture.objects->FindObject(id)))
                bursts.push_back({frame, b->x, b->y, static_cast<uint32_t>(b->flags), b->altitude, b->victim.Get()});
        }
        fixture.Paint();
        // A painter is deleted a paint after its removal, so one made since
        // the last scan never has the address of one seen then.
        std::set<const void*> now;
        for (Painter* p = fixture.view->First(); p; p = p->next) {
            auto* s = dynamic_cast<StaticPainter*>(p);
            if (!s) continue;
            now.insert(s);
            if (!seen_.count(s)) smokes.push_back({frame, s->name, s->x, s->y, s->heading, s->clock.period, s->priority});
        }
        seen_ = std::move(now);
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) Step();
    }
    bool Alive(const VOSObject* o) const
    {
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (p == o) return true;
        return false;
    }
    std::vector<SmokeSeen> Smokes(const std::string& name) const
    {
        std::vector<SmokeSeen> out;
        for (const SmokeSeen& s : smokes)
            if (s.name == name) out.push_back(s);
        return out;
    }
    int Sounds(const std::string& prefix) const
    {
        int n = 0;
        for (int i = 0; i < fixture.sources.Count(); ++i)
            if (std::string(fixture.sources.Emitter(i).name).rfind(prefix, 0) == 0) ++n;
        return n;
    }

    FixtureWorld fixture;
    TargetObject* shooter = nullptr;
    std::vector<BurstSeen> bursts;
    std::vector<SmokeSeen> smokes;

private:
    std::set<const void*> seen_;
};

} // namespace worldtest
