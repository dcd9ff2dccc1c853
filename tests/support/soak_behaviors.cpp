// The behaviours' part of the soak: armed air units of two sides that fly
// looping and one-way paths with every kind of action, dive, or stand
// still, see each other through their eyes and attack what they see with
// the manoeuvring, climbing or turret attack, then resume their movement;
// and one unit with the player's eyes, whose lock the soak cycles with T and
// L and whose cockpit words a painter fills on every drawn frame (they feed
// nothing back). Units that finish their movement leave; new ones come.
#include "support/soak_scenario.h"

#include "support/behavior_soul.h"
#include "support/test_units.h"
#include "world/ai/attack_behaviors.h"
#include "world/ai/eyes_behaviors.h"
#include "world/ai/movement_behaviors.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/objects/hud_status.h"

#include <vector>

namespace worldtest {
namespace {

constexpr int32_t kSlots = 6;
constexpr int32_t kCentreX = 760;
constexpr int32_t kCentreY = 760;
constexpr uint32_t kSeeAndBeSeen = 0x105;

struct BehaviorSoakState {
    ObjectPars pars;
    ObjectLink units[kSlots];
    int32_t slotAttacks[kSlots] = {};
    ObjectLink player;
    Painter* hud = nullptr;
    int32_t guidedWeapon = 0;
    int32_t gun = 0;
    int32_t entered = 0;
    int32_t attacks = 0; // started by the units that left
    int32_t locks = 0;   // steps the player's eyes held a lock
};

BehaviorSoakState& State() { return CurrentMission().Get<BehaviorSoakState>(); }

int32_t TimeLimit(const ThinkBlock* block) { return block->soulParameters[1] ? block->soulParameters[1] : 0x10000000; }

BehaviorA* MakeManoeuvre(VOSObject* target, ThinkBlock* block)
{
    return new Target1BehaviorA(target, block->parameters->At(0x58), TimeLimit(block));
}
BehaviorA* MakeClimb(VOSObject* target, ThinkBlock* block)
{
    return new Target1BehaviorA_Z(target, block->parameters->At(0x58), TimeLimit(block), block->parameters->At(0x6C));
}
BehaviorA* MakeTurret(VOSObject* target, ThinkBlock* block)
{
    return new Target2BehaviorA(target, block->parameters->At(0x58), TimeLimit(block));
}

WaypointRec Waypoint(int32_t speed, int32_t code = 0, int32_t parameter = 0, int32_t target = 0)
{
    WaypointRec r;
    r.legSpeed = speed;
    r.actionCode = code;
    r.actionParameter = parameter;
    r.actionTarget = target;
    return r;
}

// A path of four points around (x, y) with an action at each but the first.
BehaviorA* MakePath(int32_t x, int32_t y, int32_t loop, int32_t salt)
{
    const int32_t r = 40 + SyncRandom(0, 31 + salt);
    const int32_t points[8] = {IntToFixed(x + r), IntToFixed(y), IntToFixed(x), IntToFixed(y + r),
                               IntToFixed(x - r), IntToFixed(y), IntToFixed(x), IntToFixed(y - r)};
    WaypointRec records[4] = {
        Waypoint(0x10000),
        Waypoint(0x18000, WA_WAIT_JUMP, 20 + SyncRandom(0, 60 + salt), kJumpFlashLeaving | kJumpFlashArrival),
        Waypoint(0x10000, SyncRandom(0, 1 + salt) ? WA_TURN_RIGHT : 0, 16 + SyncRandom(0, 40 + salt),
                 SyncRandom(0, 255 + salt)),
        Waypoint(0x14000, WA_ALTITUDE, 0x8000, 6 + SyncRandom(0, 20 + salt)),
    };
    records[1].cruiseAltitude = 12;
    records[1].climbRate = 0x10000;
    if (loop && SyncRandom(0, 2 + salt) == 0) records[0] = Waypoint(0x10000, WA_GO_TO, 3);
    const int32_t start = SyncRandom(0, 3 + salt) % 4;
    return new PathBehaviorA(points, records, 4, loop, &start);
}

void Enter(FixtureWorld& fixture, int32_t slot)
{
    BehaviorSoakState& s = State();
    const int32_t salt = slot * 7 + s.entered;
    // Within a step SyncRandom is a function of its range: the ranges differ.
    const int32_t x = kCentreX + SyncRandom(-150, 150 + salt), y = kCentreY + SyncRandom(-149, 153 + salt);
    auto* soul = new BehaviorSoul;
    const int32_t kind = SyncRandom(0, 5 + salt % 3) % 4;
    switch (kind) {
    case 0:
        soul->movement = MakePath(x, y, 1, salt);
        soul->attackMaker = MakeManoeuvre;
        break;
    case 1:
        soul->movement = MakePath(x, y, 0, salt);
        soul->attackMaker = MakeClimb;
        break;
    case 2:
        // Eyes only: it dives once and leaves.
        soul->movement = new DiveBehaviorA(2 + SyncRandom(0, 3 + salt), 14, 10 + SyncRandom(0, 50 + salt));
        break;
    default:
        soul->movement = new NullBehaviorA;
        soul->attackMaker = MakeTurret;
        break;
    }
    soul->eyes = new EyesBehaviorA;
    soul->flags = SyncRandom(0, 1 + salt) ? kAttackMissiles : 0;
    const uint32_t side = (slot & 1) ? 4 : 1;
    MapRecord r = UnitRecord(x, y, SyncRandom(0, 255 + salt));
    r.Set(MR_FLAGS, UF_ALTITUDE_CONTROLS).Set(MR_ALTITUDE, 6 + SyncRandom(0, 10 + salt));
    r.Set(MR_SIDE_BITS, static_cast<int32_t>(side)).Set(MR_HOSTILE_MASK, static_cast<int32_t>(side ^ 5));
    r.Set(MR_PART_FLAGS, kSeeAndBeSeen).Set(MR_LOCK_CLASS, 1).Set(MR_SOUL_PARAMETERS + 4, 150 + SyncRandom(0, 250 + salt));
    r.Set(MR_OWP_BLOCK + 0x04, s.gun);
    auto* unit = new TestAirUnit(fixture.objects.get(), r.bytes.data(), &s.pars, soul);
    soul->Attach(unit);
    s.units[slot].Set(unit);
    ++s.entered;
}

void EnterPlayer(FixtureWorld& fixture)
{
    BehaviorSoakState& s = State();
    auto* soul = new BehaviorSoul;
    soul->eyes = new BEyesBehaviorA;
    soul->movement = MakePath(kCentreX, kCentreY, 1, 5);
    MapRecord r = UnitRecord(kCentreX - 60, kCentreY, 0);
    r.Set(MR_FLAGS, UF_ALTITUDE_CONTROLS).Set(MR_ALTITUDE, 10).Set(MR_SIDE_BITS, 1).Set(MR_HOSTILE_MASK, 4);
    r.Set(MR_PART_FLAGS, kSeeAndBeSeen).Set(MR_OWP_BLOCK + 0x34, 2);
    r.Set(MR_OWP_BLOCK + 0x38, s.guidedWeapon).Set(MR_OWP_BLOCK + 0x3C, 0).Set(MR_OWP_BLOCK + 0x04, s.gun);
    auto* unit = new TestAirUnit(fixture.objects.get(), r.bytes.data(), &s.pars, soul);
    soul->Attach(unit);
    s.player.Set(unit);
}

// Fills the player's cockpit words on every drawn frame, as the mission run
// does for the status bar; what it reads stays on this side.
class SoakHudPainter : public Painter {
public:
    explicit SoakHudPainter(SattView* view) : Painter(view) {}
    void OnInsert() override {}
    void OnRemove() override {}
    void Paint() override
    {
        auto* unit = dynamic_cast<VBaseObject*>(State().player.Get());
        auto* soul = unit ? dynamic_cast<BehaviorSoul*>(unit->soul) : nullptr;
        if (!soul || !soul->eyes) return;
        HudStatus r;
        unit->HandleMessage(OM_GET_STATUS, reinterpret_cast<intptr_t>(&r));
        BehaviorHudRequest request{soul, unit, &r};
        soul->eyes->HandleMessage(BM_FILL_HUD, reinterpret_cast<intptr_t>(&request));
    }
};

} // namespace

int32_t SoakBehaviorUnitsEntered() { return State().entered; }
int32_t SoakBehaviorLockSteps() { return State().locks; }
int32_t SoakBehaviorAttacks()
{
    int32_t n = State().attacks;
    for (ObjectLink& l : State().units) {
        auto* unit = dynamic_cast<VBaseObject*>(l.Get());
        if (auto* soul = unit ? dynamic_cast<BehaviorSoul*>(unit->soul) : nullptr) n += soul->attacksStarted;
    }
    return n;
}

SoakContributor BehaviorContributor()
{
    return {"behaviours",
            [](FixtureWorld& fixture) {
                // The units' resources come with the duels, which act first.
                BehaviorSoakState& s = State();
                s.pars = TestUnitObjectPars();
                auto at = [&](int offset) -> int32_t& { return s.pars.At(offset); };
                at(0x50) = at(0x54) = 160;
                at(0x58) = 300 * 300;
                at(0x5C) = 120 * 120;
                at(0x60) = 80 * 80;
                at(0x64) = 50 * 50;
                at(0x68) = 30 * 30;
                at(0x6C) = 14;
                at(0x74) = 4;
                at(0x78) = 20;
                at(0x7C) = 1;
                at(0x80) = 12;
                at(0x84) = 10;
                at(0x88) = 246;
                at(0x8C) = 5;
                at(0x90) = 251;
                GameTables& t = CurrentGameTables();
                if (t.rocketsPars.empty()) {
                    ObjectPars rockets;
                    rockets.At(0x58) = 250 * 250;
                    t.rocketsPars.push_back(rockets);
                }
                WeaponPars guided;
                guided.weaponFlags = 0x4 | (0x1 << 16);
                guided.lockCone = 40;
                s.guidedWeapon = static_cast<int32_t>(t.rocketWeapons.size());
                t.rocketWeapons.push_back(guided);
                t.rocketFx.resize(t.rocketWeapons.size() * kSoundsPerWeapon);
                // A slow gun without tracers: its bullets end in bursts that wear the units down.
                WeaponPars gun;
                gun.speed = 0x30000;
                gun.acceleration = 0x30000;
                gun.flightTime = 14;
                gun.reload = 24;
                gun.hitWidth = gun.hitLength = 6;
                gun.blastWidth = gun.blastHeight = 14;
                gun.kind = 1;
                s.gun = static_cast<int32_t>(t.guns.size());
                t.guns.push_back(gun);
                t.gunFx.resize(t.guns.size() * kSoundsPerWeapon);
                for (int32_t i = 0; i < kSlots; ++i) Enter(fixture, i);
                EnterPlayer(fixture);
                if (fixture.view) s.hud = new SoakHudPainter(fixture.view.get());
            },
            [](FixtureWorld& fixture) {
                BehaviorSoakState& s = State();
                for (int32_t i = 0; i < kSlots; ++i) {
                    auto* unit = dynamic_cast<VBaseObject*>(s.units[i].Get());
                    if (auto* soul = unit ? dynamic_cast<BehaviorSoul*>(unit->soul) : nullptr) {
                        s.slotAttacks[i] = soul->attacksStarted;
                    } else if (s.slotAttacks[i]) {
                        s.attacks += s.slotAttacks[i];
                        s.slotAttacks[i] = 0;
                    }
                    if (!s.units[i].Get() && SyncRandom(0, 30 + i) == 0) Enter(fixture, i);
                }
                if (!s.player.Get()) EnterPlayer(fixture);
                auto* unit = dynamic_cast<VBaseObject*>(s.player.Get());
                auto* soul = unit ? dynamic_cast<BehaviorSoul*>(unit->soul) : nullptr;
                if (!soul) return;
                if (soul->HandleMessage(SM_GET_TARGET, 0)) ++s.locks;
                const int32_t pick = SyncRandom(0, 37);
                if (pick == 0) soul->QueueCommand(kCommandCycleTarget);
                if (pick == 1) soul->QueueCommand(kCommandLockMode);
                if (pick == 2) soul->QueueCommand(177); // not the eyes': passes through
                if (pick == 3) unit->HandleMessage(OM_SELECT_ROCKET, 1); // unguided: the lock goes
                if (pick == 4 || pick == 5) unit->HandleMessage(OM_SELECT_ROCKET, 0);
                while (soul->PopCommand() != -1) {
                }
            },
            [](FixtureWorld&) {
                BehaviorSoakState& s = State();
                if (s.hud) s.hud->Remove();
                s.hud = nullptr;
                for (ObjectLink& l : s.units) l.Reset();
                s.player.Reset();
            }};
}

} // namespace worldtest
