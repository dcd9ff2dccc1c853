// One world step of 100 AI units under their souls (looping paths and
// standing turrets of two sides that see and attack each other, firing
// missiles they do not have) and two players in hero ships under their
// player souls.
#include "support/fixture_world.h"
#include "support/hero_fixture.h"
#include "support/test_units.h"
#include "world/ai/ai_soul.h"
#include "world/ai/player_soul.h"
#include "world/data/map_objects.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using namespace worldtest;

// Each unit starts as a map record, whose bytes are handed first to the AI_Soul constructor and
// then to the TestAirUnit constructor, so AIUnit only fills in fields. The finished unit is then
// attached to its soul, which therefore has to exist first. The two players start from records as
// well, placed through PlaceHeroStart, and each PlayerSoul is given the address of a control word
// that the timed loop rewrites before every step. One step runs before timing begins.
constexpr int32_t kPoints = MR_BEHAVIOUR_DATA + 4;

MapRecord AIUnit(int32_t i)
{
    const int32_t x = 60 + (i % 10) * 60, y = 60 + (i / 10) * 60;
    MapRecord r(1, kMaxMapRecordSize);
    const uint32_t side = (i & 1) ? 0x4 : 0x8;
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_HEADING, (i * 37) & 255).Set(MR_ORP_SOURCE, -1).Set(MR_ALTITUDE, 10);
    r.Set(MR_FLAGS, UF_ALTITUDE_CONTROLS).Set(MR_SOUL_KIND, 1).Set(MR_PART_FLAGS, 0x105);
    // The XOR swaps the two side bits: an odd unit on 0x4 gets the mask 0xA, an even one on 0x8
    // gets 0x6. Both include 0x2, the side bit given to the player ships.
    r.Set(MR_SIDE_BITS, static_cast<int32_t>(side)).Set(MR_HOSTILE_MASK, static_cast<int32_t>(0x2 | (side ^ 0xC)));
    // Missiles without rockets: they close in, turn and aim, but fire nothing.
    r.Set(MR_MAX_HEALTH, 30000).Set(MR_AI_FLAGS, (i % 3) ? 0x01 : 0x41);
    // Units 0, 4, 8 and so on, 25 of the 100, leave here without path points.
    if (i % 4 == 0) {
        r.Set(MR_BEHAVIOUR_KIND, 3);
        return r;
    }
    r.Set(MR_BEHAVIOUR_KIND, 0).Set(MR_BEHAVIOUR_DATA, 3);
    const int32_t px[3] = {x - 25, x + 25, x}, py[3] = {y, y, y + 25};
    for (int32_t k = 0; k < 3; ++k) {
        r.Set(static_cast<size_t>(kPoints + 8 * k), px[k]).Set(static_cast<size_t>(kPoints + 8 * k + 4), py[k]);
        // The three points take 8 bytes each, so the per-point records begin 24 bytes after
        // kPoints and are 64 bytes apart. For k = 1 this writes at kPoints + 92.
        r.Set(static_cast<size_t>(kPoints + 24 + 64 * k + 4), 0x10000);
    }
    return r;
}

void BM_HundredAISoulsAndTwoPlayers(benchmark::State& state)
{
    FixtureWorld fixture;
    LoadHeroResources(fixture);
    ObjectPars pars = TestUnitObjectPars();
    pars.At(0x50) = pars.At(0x54) = 120;
    pars.At(0x58) = 200 * 200;
    pars.At(0x5C) = 100 * 100;
    pars.At(0x60) = 60 * 60;
    pars.At(0x64) = 40 * 40;
    pars.At(0x68) = 20 * 20;
    pars.At(0x84) = 10;
    pars.At(0x88) = 246;
    pars.At(0x8C) = 5;
    pars.At(0x90) = 250;
    std::vector<MapRecord> records;
    for (int32_t i = 0; i < 100; ++i) {
        records.push_back(AIUnit(i));
        auto* soul = new AI_Soul(records.back().bytes.data());
        soul->Attach(new TestAirUnit(fixture.objects.get(), records.back().bytes.data(), &pars, soul));
    }
    int32_t words2[2] = {};
    for (int32_t p = 0; p < 2; ++p) {
        MapRecord ship = HeroRecord(0, 0);
        ship.Set(MR_SIDE_BITS, 0x2).Set(MR_HOSTILE_MASK, 0xC).Set(MR_MAX_HEALTH, 30000);
        PlaceHeroStart(p, 300 + 60 * p, 300, 0, 0x5000 + p, 700 + p, ship);
        SoulControls c;
        c.playerIndex = p;
        std::snprintf(c.name, sizeof c.name, "Bench%d", p);
        c.controlWord = &words2[p];
        new PlayerSoul(&c);
    }
    fixture.Step();
    int32_t step = 0;
    for (auto _ : state) {
        // Each player turns left for 16 steps out of 64, with player 1 nine steps ahead: its next
        // turn begins at step 55, when 55 + 9 wraps to 0.
        for (int32_t p = 0; p < 2; ++p) words2[p] = CB_FORWARD | (((step + 9 * p) & 63) < 16 ? CB_TURN_LEFT : 0);
        fixture.Step();
        ++step;
    }
}
BENCHMARK(BM_HundredAISoulsAndTwoPlayers);

} // namespace
