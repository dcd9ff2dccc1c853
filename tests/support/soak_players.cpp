// The players' and AI souls' part of the soak: two players flying hero
// ships from their start places under inputs drawn from SyncRandom, sending
// commands, taking autopilots, dying (shot or struck down) and coming back
// in new ships; AI units of the map's kinds of movement with their own
// souls that see the players, attack them and each other, take trigger
// behaviours and leave when their paths run out; falling wrecks that sink,
// smoke and crash. The local player's cockpit record is filled on every
// drawn frame and feeds nothing back.
#include "support/soak_scenario.h"

#include "support/hero_fixture.h"
#include "support/test_units.h"
#include "world/ai/ai_soul.h"
#include "world/ai/movement_behaviors.h"
#include "world/ai/player_soul.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/objects/devices/vbonus.h"
#include "world/objects/devices/vdummy.h"
#include "world/objects/hit_record.h"
#include "world/objects/hud_status.h"
#include "world/objects/vdeath.h"
#include "world/objects/vvorn.h"

#include <cstdio>
#include <vector>

namespace worldtest {
namespace {

constexpr int32_t kPlayers = 2;
constexpr int32_t kAISlots = 4;
// Dropped bonuses stay until taken: the oldest go beyond this many, so the
// planes keep room for the others' bodies.
constexpr size_t kMaxLoot = 8;
constexpr int32_t kCentreX = 1300;
constexpr int32_t kCentreY = 700;
constexpr int32_t kTemplateBase = 0x7A000;
constexpr uint32_t kPlayerSide = 0x2;
constexpr uint32_t kAISideA = 0x4;
constexpr uint32_t kAISideB = 0x8;
constexpr int32_t kPoints = MR_BEHAVIOUR_DATA + 4;

struct PlayerSoakState {
    ObjectPars pars;
    int32_t words[kPlayers] = {};
    ObjectLink units[kAISlots];
    int32_t aiEntered = 0;
    int32_t deaths = 0;
    int32_t returns = 0;
    int32_t wrecks = 0;
    int32_t attacks = 0;
    Painter* hud = nullptr;
    int32_t hudFills = 0;
    int32_t lastPhase[kPlayers] = {};
    int32_t lastCraft[kPlayers] = {};
};

PlayerSoakState& State() { return CurrentMission().Get<PlayerSoakState>(); }

// The player's soul, wherever it is now (its craft or its placeholder).
PlayerSoul* FindPlayer(FixtureWorld& fixture, int32_t player)
{
    for (VOSObject* o = fixture.objects->First(); o; o = o->next) {
        Soul* soul = nullptr;
        if (auto* unit = dynamic_cast<VBaseObject*>(o)) soul = unit->soul;
        else if (auto* dummy = dynamic_cast<VDummy*>(o)) soul = dummy->soul;
        auto* p = dynamic_cast<PlayerSoul*>(soul);
        if (p && p->controls.playerIndex == player) return p;
    }
    return nullptr;
}

MapRecord ShipRecord(int32_t player)
{
    MapRecord r = HeroRecord(0, 0);
    r.Set(MR_SIDE_BITS, static_cast<int32_t>(kPlayerSide))
        .Set(MR_HOSTILE_MASK, static_cast<int32_t>(kAISideA | kAISideB))
        .Set(MR_PART_FLAGS, 0x105)
        .Set(MR_LOCK_CLASS, 1);
    r.Set(MR_OWP_BLOCK + 0x00, 2).Set(MR_OWP_BLOCK + 0x04, 0).Set(MR_OWP_BLOCK + 0x08, 1);
    r.Set(MR_OWP_BLOCK + 0x34, 3);
    for (int32_t i = 0; i < 3; ++i) {
        r.Set(MR_OWP_BLOCK + 0x38 + 4 * i, i % 2);
        r.Set(MR_OWP_BLOCK + 0x48 + 4 * i, i == 1 ? 0 : 3 + player);
    }
    return r;
}

void EnterPlayer(FixtureWorld& fixture, int32_t player)
{
    PlayerSoakState& s = State();
    PlaceHeroStart(player, kCentreX + 80 * player, kCentreY, 64 * player, kTemplateBase + player, 900 + player,
                   ShipRecord(player));
    SoulControls c;
    c.playerIndex = player;
    std::snprintf(c.name, sizeof c.name, "Soak%d", player);
    c.controlWord = &s.words[player];
    c.statusBar = player == 0 ? &fixture.statusBar : nullptr;
    new PlayerSoul(&c);
}

// A unit record of soul kind 1: a looping or one-way path, a dive or
// standing still, by `kind`.
MapRecord AIUnitRecord(int32_t x, int32_t y, int32_t kind, int32_t salt)
{
    MapRecord r(1, kMaxMapRecordSize);
    const uint32_t side = (salt & 1) ? kAISideA : kAISideB;
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_HEADING, SyncRandom(0, 255 + salt)).Set(MR_ORP_SOURCE, -1);
    r.Set(MR_FLAGS, UF_ALTITUDE_CONTROLS).Set(MR_ALTITUDE, 6 + SyncRandom(0, 8 + salt)).Set(MR_SOUL_KIND, 1);
    r.Set(MR_SIDE_BITS, static_cast<int32_t>(side));
    r.Set(MR_HOSTILE_MASK, static_cast<int32_t>(kPlayerSide | (side ^ (kAISideA | kAISideB))));
    r.Set(MR_PART_FLAGS, 0x105).Set(MR_LOCK_CLASS, 1).Set(MR_SOUL_PARAMETERS + 4, 200 + SyncRandom(0, 300 + salt));
    const uint32_t flagChoices[] = {0x00, 0x01, 0x20, 0x40, 0x80 | 0x10, 0x02, 0x08, 0x200};
    r.Set(MR_AI_FLAGS, static_cast<int32_t>(flagChoices[SyncRandom(0, 7 + salt) % 8]));
    r.Set(MR_BEHAVIOUR_KIND, kind);
    const int32_t n = kind <= 1 ? 3 : 1;
    r.Set(MR_BEHAVIOUR_DATA, n);
    const int32_t radius = 40 + SyncRandom(0, 60 + salt);
    for (int32_t i = 0; i < n; ++i) {
        // Whole pixels; the factory makes them 16.16 in the record.
        r.Set(static_cast<size_t>(kPoints + 8 * i), x + (i == 1 ? radius : -radius));
        r.Set(static_cast<size_t>(kPoints + 8 * i + 4), y + (i == 2 ? radius : 0));
        const size_t rec = static_cast<size_t>(kPoints + 8 * n + 64 * i);
        r.Set(rec + 0x04, 0x10000 + 0x4000 * i);
        if (kind == 2) r.Set(rec + 0x0C, 10 + SyncRandom(0, 40 + salt)).Set(rec + 0x10, 2).Set(rec + 0x18, 12);
        if (kind <= 1 && i == 2) r.Set(rec + 0x0C, 15).Set(rec + 0x14, WA_WAIT);
    }
    return r;
}

void EnterAI(FixtureWorld& fixture, int32_t slot)
{
    PlayerSoakState& s = State();
    const int32_t salt = slot * 5 + s.aiEntered;
    const int32_t x = kCentreX + SyncRandom(-200, 200 + salt), y = kCentreY + SyncRandom(-199, 203 + salt);
    MapRecord r = AIUnitRecord(x, y, SyncRandom(0, 3 + salt) % 4, salt);
    auto* soul = new AI_Soul(r.bytes.data());
    auto* unit = new TestAirUnit(fixture.objects.get(), r.bytes.data(), &s.pars, soul);
    soul->Attach(unit);
    s.units[slot].Set(unit);
    ++s.aiEntered;
}

// A wreck falls from a unit's place as if a twin of it had been shot down.
void DropWreck(FixtureWorld& fixture, TestAirUnit* unit)
{
    DeathMotion motion;
    motion.body = &unit->motion;
    motion.forward = unit->forwardEntry;
    motion.strafe = unit->strafeEntry;
    motion.turn = unit->turnEntry;
    motion.altitudeBody = &unit->altitudeBody;
    motion.altitudeEntry = unit->altitudeEntry;
    new VDeathAir(fixture.objects.get(), &unit->parameters, motion, unit->motion.x + IntToFixed(160),
                  unit->motion.y + IntToFixed(160), "HeroShip.Blow");
    ++State().wrecks;
}

// The local player's cockpit record on every drawn frame.
class SoakCockpitPainter : public Painter {
public:
    SoakCockpitPainter(SattView* view, FixtureWorld* fixture) : Painter(view), fixture_(fixture) {}
    void OnInsert() override {}
    void OnRemove() override {}
    void Paint() override
    {
        if (PlayerSoul* soul = FindPlayer(*fixture_, 0)) {
            HudStatus r;
            r.objective = 1;
            soul->HandleMessage(SM_GET_STATUS, reinterpret_cast<intptr_t>(&r));
            int32_t camera[3] = {};
            soul->HandleMessage(SM_GET_CAMERA, reinterpret_cast<intptr_t>(camera));
            ++State().hudFills;
        }
    }

private:
    FixtureWorld* fixture_;
};

void Begin(FixtureWorld& fixture)
{
    PlayerSoakState& s = State();
    LoadHeroResources(fixture, false);
    s.pars = TestUnitObjectPars();
    auto at = [&](int offset) -> int32_t& { return s.pars.At(offset); };
    at(0x50) = at(0x54) = 160;
    at(0x58) = 320 * 320;
    at(0x5C) = 120 * 120;
    at(0x60) = 80 * 80;
    at(0x64) = 50 * 50;
    at(0x68) = 30 * 30;
    at(0x6C) = 12;
    at(0x74) = 4;
    at(0x78) = 20;
    at(0x7C) = 1;
    at(0x80) = 12;
    at(0x84) = 10;
    at(0x88) = 246;
    at(0x8C) = 5;
    at(0x90) = 250;
    MissionWorld& m = fixture.world();
    m.respawnMode = 1;
    for (int32_t p = 0; p < kPlayers; ++p) EnterPlayer(fixture, p);
    m.playersInGame = kPlayers;
    if (m.view) s.hud = new SoakCockpitPainter(m.view, &fixture);
}

void Step(FixtureWorld& fixture)
{
    PlayerSoakState& s = State();
    const uint32_t frame = FrameCounter();
    for (int32_t p = 0; p < kPlayers; ++p) {
        // Spells of steering and firing, and of letting go.
        if (((frame + 5 * p) & 15) == 0) {
            s.words[p] = SyncRandom(0, 4 + p) == 0 ? 0 : (SyncRandom(0, 0x3FFF + p) & 0x30FF);
        }
        PlayerSoul* soul = FindPlayer(fixture, p);
        if (!soul) continue;
        if (((frame + 11 * p) % 37) == 0) {
            const int32_t codes[] = {177, 178, 179, 180, 181, 182, 183, 184, 204, 212, 99, -1};
            soul->HandleMessage(SM_COMMAND, codes[SyncRandom(0, 11 + p) % 12]);
        }
        auto* craft = dynamic_cast<VVorn*>(soul->object);
        if (!craft) continue;
        if (((frame + 97 * p) % 411) == 0) {
            const int32_t points[4] = {craft->motion.x, craft->motion.y - IntToFixed(60), craft->motion.x + IntToFixed(60),
                                       craft->motion.y};
            WaypointRec records[2];
            records[0].legSpeed = records[1].legSpeed = 0x10000;
            auto* autopilot = new PathBehaviorA(points, records, 2, 0, nullptr);
            if (!craft->HandleMessage(OM_TO_SOUL, reinterpret_cast<intptr_t>(autopilot))) delete autopilot;
        }
        if (((frame + 131 * p) % 523) == 0) {
            // Struck down by the first AI unit there is, which scores.
            HitRecord hit;
            hit.altitude = -1;
            hit.flags = kWholeHealthHit;
            for (ObjectLink& l : s.units)
                if (VOSObject* u = l.Get()) {
                    hit.attacker = u;
                    break;
                }
            craft->HandleMessage(OM_HIT, reinterpret_cast<intptr_t>(&hit));
        }
    }
    for (int32_t slot = 0; slot < kAISlots; ++slot) {
        auto* unit = dynamic_cast<TestAirUnit*>(s.units[slot].Get());
        if (!unit) {
            if (((frame + 7 * slot) % 23) == 0) EnterAI(fixture, slot);
            continue;
        }
        auto* soul = dynamic_cast<AI_Soul*>(unit->soul);
        if (soul && soul->attack) ++s.attacks;
        if (((frame + 53 * slot) % 331) == 0) DropWreck(fixture, unit);
        if (soul && ((frame + 29 * slot) % 389) == 0) {
            const int32_t points[2] = {unit->motion.x + IntToFixed(50), unit->motion.y};
            WaypointRec record;
            record.legSpeed = 0x18000;
            record.actionParameter = 20;
            record.actionCode = WA_WAIT;
            unit->HandleMessage(OM_TO_SOUL, reinterpret_cast<intptr_t>(new PathBehaviorA(points, &record, 1, 0, nullptr)));
        }
    }
    std::vector<VBonus*> loot;
    for (VOSObject* o = fixture.objects->First(); o; o = o->next)
        if (auto* b = dynamic_cast<VBonus*>(o); b && b->respawnDelay == -1) loot.push_back(b);
    for (size_t i = 0; i + kMaxLoot < loot.size(); ++i) loot[i]->Remove();
    // Deaths and returns, told by the phases and the crafts.
    for (int32_t p = 0; p < kPlayers; ++p) {
        PlayerSoul* soul = FindPlayer(fixture, p);
        if (!soul) continue;
        if (soul->phase != PlayerSoul::FLYING && s.lastPhase[p] == PlayerSoul::FLYING) ++s.deaths;
        s.lastPhase[p] = soul->phase;
        if (soul->phase == PlayerSoul::FLYING && soul->object && soul->object->id != s.lastCraft[p]) {
            if (s.lastCraft[p] != 0) ++s.returns;
            s.lastCraft[p] = soul->object->id;
        }
    }
}

} // namespace

SoakPlayerCounts SoakPlayerLog()
{
    const PlayerSoakState& s = State();
    return {s.deaths, s.returns, s.aiEntered, s.wrecks, s.attacks, s.hudFills};
}

SoakContributor PlayerContributor() { return {"players and AI souls", Begin, Step}; }

} // namespace worldtest
