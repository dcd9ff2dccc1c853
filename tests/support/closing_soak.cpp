/*
 * Plays a seeded two-player mission full of boats, helicopters, ground units, mines and devices,
 * and turns each observed step into a hash and event counts. The constructor installs the
 * builders, opens the resources and tables, and only then makes the player souls. Step feeds the
 * players' control words from the generator, advances the world, then compares the object ids with
 * those of earlier steps to see what appeared or vanished. The builders and makers are shared by
 * the whole process, so the destructor puts the earlier ones back.
 */
#include "support/closing_soak.h"

#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/behavior_soul.h"
#include "support/chopper_fixture.h"
#include "support/ground_units_fixture.h"
#include "support/hero_fixture.h"
#include "support/map_grid_writer.h"
#include "support/soak_scenario.h"
#include "support/test_units.h"
#include "support/turret_fixture.h"
#include "support/unit_fx_writer.h"
#include "support/ware_fixture.h"
#include "support/world_tables_writer.h"
#include "world/ai/ai_soul.h"
#include "world/ai/behavior_factories.h"
#include "world/ai/movement_behaviors.h"
#include "world/ai/player_soul.h"
#include "world/data/game_tables.h"
#include "world/data/map_grid.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/objects/devices/vauto_behavior.h"
#include "world/objects/devices/vbonus.h"
#include "world/objects/devices/vmine.h"
#include "world/objects/devices/vnest.h"
#include "world/objects/devices/vteleport.h"
#include "world/objects/units/vware_stuff.h"
#include "world/objects/vdeath.h"
#include "world/objects/vburst.h"

#include <set>
#include <string>
#include <typeinfo>

namespace worldtest {
namespace {

constexpr int32_t kPlayerClass = kHeroClass;
constexpr int32_t kBoatClass = 5;
constexpr int32_t kPlayerSide = kHeroSide;
constexpr int32_t kBoatSide = 4;
// Players that stray more than 200 pixels from this point, in x and y alike, are steered back to
// it.
constexpr int32_t kCentre = 420;
// Step recognises an instant teleport by a craft standing exactly here.
constexpr int32_t kInstantTo[2] = {250, 250};

// Bits of the mission state word.
enum : int32_t {
    BIT_SPOT = 0x1,
    BIT_WARES = 0x2,
    BIT_TIMER = 0x4,
    BIT_ALTERNATIVE = 0x8,
    BIT_INSTANT = 0x10,
    BIT_SEQUENCE = 0x20,
    BIT_ZONE = 0x40,
    BIT_MINE = 0x80,
};

ObjectParsWords BoatPars()
{
    ObjectParsWords p = TestUnitPars();
    // Parameter words are indexed by byte offset over 4, so 0x3C is word 15.
    p[0x3C / 4] = 0xE0000; // 14.0: the third burst sinks it
    return p;
}

ObjectParsWords MinePars()
{
    // Starts from zeros, not from the test unit's values, so what is not set below stays 0.
    ObjectParsWords p{};
    p[0x2C / 4] = 0x1000;
    p[0x30 / 4] = 0x2000;
    p[0x3C / 4] = 0x140000;
    p[0x48 / 4] = p[0x4C / 4] = 10;
    p[0x50 / 4] = p[0x54 / 4] = 90;
    return p;
}

void SetPath(MapRecord& r, int32_t behaviourKind, const std::vector<std::pair<int32_t, int32_t>>& points,
             const std::vector<WaypointRec>& records)
{
    r.Set(MR_BEHAVIOUR_KIND, behaviourKind);
    // Only ever grows the record, and the new bytes are zero, which covers the waypoint fields not
    // set below. Four points and four records need 660 + 32 + 256 = 948 bytes.
    if (r.bytes.size() < 0x294 + points.size() * 8 + records.size() * 64)
        r.bytes.resize(0x294 + points.size() * 8 + records.size() * 64, 0);
    r.Set(0x290, static_cast<int32_t>(points.size()));
    // The offset runs on from the points into the waypoint records, so their start depends on the
    // number of points: with four it is 0x294 + 32 = 0x2B4.
    size_t at = 0x294;
    for (const auto& [x, y] : points) {
        r.Set(at, x).Set(at + 4, y);
        at += 8;
    }
    for (const WaypointRec& w : records) {
        r.Set(at + 0x04, w.legSpeed).Set(at + 0x0C, w.actionParameter).Set(at + 0x10, w.actionTarget);
        r.Set(at + 0x14, w.actionCode);
        at += 64;
    }
}

WaypointRec Leg(int32_t speed, int32_t code = 0, int32_t parameter = 0)
{
    WaypointRec w;
    w.legSpeed = speed;
    w.actionCode = code;
    w.actionParameter = parameter;
    return w;
}

// A boat of kind 5 steered by its AI soul along its record's path.
MapRecord Boat(int32_t x, int32_t y, int32_t objectId)
{
    MapRecord r = UnitRecord(x, y);
    r.kind = MAP_ESCAPE_BOAT;
    // The class id written here is the one that the sequence teleport and the trigger zone are
    // given to match.
    r.Set(MR_PLAYER_SLOT, -1).Set(MR_MIN_PLAYERS, -1).Set(MR_SOUL_KIND, 1).Set(MR_RECORD_ID, kBoatClass);
    r.Set(MR_FLAGS, UF_TARGET_IF | UF_DROPS_BONUSES).Set(MR_SIDE_BITS, kBoatSide).Set(MR_HOSTILE_MASK, kPlayerSide);
    r.Set(MR_PART_FLAGS, 0x107).Set(MR_OBJECT_ID, objectId).Set(MR_ORP_SOURCE, -1);
    return r;
}

MapRecord Bonus(int32_t x, int32_t y, int32_t kind, int32_t amount, int32_t respawn)
{
    MapRecord r(MAP_BONUS);
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_PLAYER_SLOT, -1).Set(0x28, kind).Set(0x2C, amount).Set(0x30, respawn);
    return r;
}

MapRecord Mine(int32_t x, int32_t y, bool hidden, int32_t templateId = 0)
{
    MapRecord r(MAP_MINE);
    // A hidden mine is told from a floating one by altitude 1 instead of 0.
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_PLAYER_SLOT, -1).Set(MR_ORP_SOURCE, -1).Set(MR_ALTITUDE, hidden ? 1 : 0);
    // Hostile to both sides, so boats as well as players can set it off.
    r.Set(MR_HOSTILE_MASK, kPlayerSide | kBoatSide).Set(MR_SIDE_BITS, 8).Set(MR_STATE_MASK, BIT_MINE);
    r.Set(MR_TEMPLATE_ID, templateId);
    return r;
}

MapRecord Spot(int32_t x, int32_t y, int32_t stateBits, int32_t w = 60)
{
    MapRecord r(MAP_SPOT);
    r.Set(MR_X, x).Set(MR_Y, y).Set(MR_PLAYER_SLOT, -1).Set(MR_RECORD_ID, kPlayerClass).Set(0x24, stateBits);
    r.Set(0x28, w).Set(0x2C, w);
    return r;
}

MapRecord Teleport(int32_t x, int32_t y, uint32_t flags, int32_t cls, int32_t toX, int32_t toY, int32_t bits)
{
    MapRecord r(MAP_TELEPORT);
    // Flags 0 make an instant teleport, 3 one that plays the sequence.
    r.Set(0x04, static_cast<int32_t>(flags)).Set(MR_X, x).Set(MR_Y, y).Set(MR_PLAYER_SLOT, -1).Set(0x24, bits);
    r.Set(0x28, 40).Set(0x2C, 40).Set(0x34, cls).Set(0x38, toX).Set(0x3C, toY).Set(0x40, 96);
    return r;
}

MapRecord Nest(uint32_t flags, const std::vector<std::pair<int32_t, int32_t>>& table)
{
    MapRecord r(MAP_SPAWNER);
    r.Set(MR_PLAYER_SLOT, -1).Set(0x2C, static_cast<int32_t>(flags)).Set(0x30, static_cast<int32_t>(table.size()));
    // Pair i takes eight bytes from 0x100 on, and its second word is a template id: pair 1 lies at
    // 0x108 and 0x10C.
    for (size_t i = 0; i < table.size(); ++i) r.Set(0x100 + 8 * i, table[i].first).Set(0x104 + 8 * i, table[i].second);
    return r;
}

std::vector<MapRecord> MissionRecords()
{
    std::vector<MapRecord> m;
    // Start places of both players and the ship template they name.
    m.push_back(StartPlace(0, 300, 420, 0, 7));
    // Both start places name template 7, and the headings 0 and 128 turn the two players towards
    // each other.
    m.push_back(StartPlace(1, 520, 420, 128, 7));
    m.push_back(HeroTemplate(7));
    // Kinds that build nothing.
    for (int32_t kind : {2, 4, 12, 14, 18, 25}) {
        MapRecord r(kind);
        r.Set(MR_PLAYER_SLOT, -1).Set(MR_X, 100);
        m.push_back(r);
    }
    // Bonuses of every kind, with the three respawn values.
    const int32_t kinds[] = {0, 1, 2, 3, 4, 5, 32, 33, 40, 48, 49};
    const int32_t respawns[] = {0, 300, 2160};
    // Six bonuses to a row: i = 7 lands at x 296, y 500, with respawn value 300.
    for (int i = 0; i < 11; ++i)
        m.push_back(Bonus(260 + 36 * (i % 6), 340 + 160 * (i / 6), kinds[i], i == 2 ? 60 : 0, respawns[i % 3]));
    // Spots: the players' class with a message to the entering player, a
    // timer on the wares' bit, two alternatives, and one that follows the
    // Viper and reports every entry.
    MapRecord entry = Spot(360, 420, BIT_SPOT);
    entry.Set(0x44, 1).Set(0x48, 1).Set(0x4C, 100);
    m.push_back(entry);
    MapRecord timer = Spot(0, 0, BIT_TIMER);
    // The timer watches the bit that the three counted wares below set.
    timer.Set(0x20, BIT_WARES).Set(0x30, 0x10).Set(0x34, 40).Set(0x44, 2).Set(0x50, 1);
    m.push_back(timer);
    for (int32_t i = 0; i < 2; ++i) {
        MapRecord alt = Spot(460 + 60 * i, 360, BIT_ALTERNATIVE, 50);
        // Both alternatives carry the same state bit and differ in their index, 0 or 1 out of 2.
        alt.Set(0x38, i).Set(0x3C, 2).Set(0x30, 0x1 | 0x4).Set(0x34, 32);
        m.push_back(alt);
    }
    MapRecord follow = Spot(0, 0, 0, 80);
    // 31 is the Viper's object id, so the position 0, 0 is only a placeholder.
    follow.Set(0x58, 31).Set(0x30, 0x1 | 0x2 | 0x8).Set(0x34, 33).Set(0x44, 3).Set(0x50, 1);
    m.push_back(follow);
    // An instant teleport for the players and a sequence at the second
    // boat's waiting point.
    m.push_back(Teleport(560, 300, 0, kPlayerClass, kInstantTo[0], kInstantTo[1], BIT_INSTANT));
    // The position is a corner: 780 + 20 and 700 + 20 give the centre 800, 720, which is the
    // second boat's waiting point.
    m.push_back(Teleport(780, 700, 3, kBoatClass, 300, 760, BIT_SEQUENCE));
    // Spawners: one repeating over two bonus templates, one in random order
    // building every template of an id (mines and barrels).
    m.push_back(Nest(NEST_REPEAT, {{400, 500}, {600, 501}}));
    // Three mines share template id 600, so one turn of that entry builds all three.
    m.push_back(Nest(NEST_REPEAT | NEST_RANDOM | NEST_ALL_OF_ID, {{300, 600}, {500, 601}, {700, 602}}));
    MapRecord b500 = Bonus(420, 480, 32, 0, 300);
    // Ids 500 and 501 are the ones the first spawner's table names; changing one side alone breaks
    // the link.
    b500.Set(MR_TEMPLATE_ID, 500);
    m.push_back(b500);
    MapRecord b501 = Bonus(380, 480, 49, 2, 300);
    b501.Set(MR_TEMPLATE_ID, 501);
    m.push_back(b501);
    m.push_back(Mine(640, 600, true, 600));
    m.push_back(Mine(700, 606, false, 600));
    m.push_back(Mine(420, 360, false, 600));
    MapRecord barrel = WareRecord(MAP_BARRELS, 660, 640);
    barrel.Set(MR_TEMPLATE_ID, 601);
    m.push_back(barrel);
    MapRecord box = WareRecord(MAP_BOXES, 480, 470);
    box.Set(MR_TEMPLATE_ID, 602);
    m.push_back(box);
    // Mines of both kinds on the first boat's path.
    m.push_back(Mine(600, 600, true));
    // These mines lie at y 600 or close to it, along the boat's leg from x 300 to 1000.
    m.push_back(Mine(900, 600, false));
    m.push_back(Mine(760, 596, true));
    // And two where the players roam.
    m.push_back(Mine(470, 540, false));
    m.push_back(Mine(330, 290, true));
    // Barrels and boxes by the mines and the players, counting to a bit.
    for (int32_t i = 0; i < 3; ++i) {
        MapRecord w = WareRecord(i == 1 ? MAP_BOXES : MAP_BARRELS, 620 + 140 * i, 620);
        // All three wares share counter 0 with target 3, so the bit needs every one of them.
        w.Set(MR_STATE_MASK, BIT_WARES).Set(MR_COUNTER_INDEX, 0).Set(MR_COUNTER_TARGET, 3);
        m.push_back(w);
    }
    // The first boat loops past the mines and the zone, respawns after 300
    // steps and drops bonuses; the second waits 300 steps at the sequence
    // teleport's centre.
    MapRecord first = Boat(300, 600, 21);
    first.Set(MR_RESPAWN_DELAY, 300).Set(MR_DROP_KINDS, 0x2003FF30).Set(MR_DROP_AMOUNT, 20);
    SetPath(first, 0, {{300, 600}, {1000, 600}, {1000, 640}, {300, 640}},
            {Leg(0x10000), Leg(0x10000), Leg(0x10000), Leg(0x10000)});
    m.push_back(first);
    MapRecord second = Boat(500, 720, 22);
    second.Set(MR_RESPAWN_DELAY, 1);
    // The wait belongs to the second point, 800, 720, so the boat stands inside the teleport while
    // the sequence plays.
    SetPath(second, 0, {{500, 720}, {800, 720}, {800, 820}, {500, 820}},
            {Leg(0x10000), Leg(0x10000, WA_WAIT, 300), Leg(0x10000), Leg(0x10000)});
    m.push_back(second);
    // A trigger zone at a point of the third boat's path: it gets a short
    // run once, after which it leaves.
    MapRecord third = Boat(300, 900, 23);
    SetPath(third, 0, {{300, 900}, {1000, 900}, {1000, 940}, {300, 940}},
            {Leg(0x10000), Leg(0x10000), Leg(0x10000), Leg(0x10000)});
    m.push_back(third);
    MapRecord zone(MAP_TRIGGER_ZONE);
    zone.Set(MR_X, 980).Set(MR_Y, 880).Set(MR_PLAYER_SLOT, -1).Set(MR_RECORD_ID, kBoatClass).Set(0x24, BIT_ZONE);
    // Centred on 1000, 900, the boat's second point, by the same corner rule as the teleport. The
    // word at 0x34 names template 70, the course below.
    zone.Set(0x28, 40).Set(0x2C, 40).Set(0x34, 70);
    m.push_back(zone);
    MapRecord course = Boat(0, 0, 0);
    course.Set(MR_TEMPLATE_ID, 70);
    // Behaviour kind 1 runs the path once, where kind 0 loops. Only the path of this record
    // matters, hence its position 0, 0.
    SetPath(course, 1, {{1000, 900}, {1100, 1000}, {1000, 1100}}, {Leg(0x10000), Leg(0x10000), Leg(0x10000)});
    m.push_back(course);
    // Helicopters of every class over the players, low enough for their
    // shots: looping paths, the MI666 diving; one MI24 respawns and drops.
    const int32_t chopperKinds[] = {MAP_MI24, MAP_MI24_CPF, MAP_MI99, MAP_MI666};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t cx = 340 + 60 * i, cy = 380 + 20 * (i % 2);
        // The headings are 0, 64, 128 and 192, a quarter turn apart on a circle of 256.
        MapRecord c = ChopperRecord(chopperKinds[i], cx, cy, 6, 64 * i);
        c.Set(MR_SOUL_KIND, 1).Set(MR_FLAGS, UF_ALTITUDE_CONTROLS | UF_DROPS_BONUSES).Set(MR_PART_FLAGS, 0x106);
        c.Set(MR_SIDE_BITS, kBoatSide).Set(MR_HOSTILE_MASK, kPlayerSide).Set(MR_RECORD_ID, 6).Set(MR_OBJECT_ID, 40 + i);
        c.Set(MR_DROP_KINDS, 0x00FFFF01).Set(MR_DROP_AMOUNT, 50);
        if (i == 0) c.Set(MR_RESPAWN_DELAY, 400);
        if (i == 3) {
            // Behaviour kind 2 needs no path, so the point count is 0.
            c.Set(MR_BEHAVIOUR_KIND, 2).Set(0x290, 0);
        } else {
            SetPath(c, 0, {{cx, cy}, {cx + 80, cy + 40}, {cx, cy + 80}, {cx - 80, cy + 40}},
                    {Leg(0x8000), Leg(0x8000), Leg(0x8000), Leg(0x8000)});
        }
        m.push_back(c);
    }
    // Ground units: troopers (one gated out by the player count), a gun kid,
    // and a Viper that loops past the players, respawns and drops.
    for (int32_t i = 0; i < 2; ++i) {
        MapRecord t = GroundUnitRecord(MAP_TROOPER, 300 + 200 * i, 500);
        t.Set(MR_MIN_PLAYERS, i == 0 ? -1 : 2).Set(MR_SIDE_BITS, kBoatSide).Set(MR_HOSTILE_MASK, kPlayerSide);
        m.push_back(t);
    }
    MapRecord kid = GroundUnitRecord(MAP_GUN_KID, 560, 520);
    kid.Set(MR_MIN_PLAYERS, -1).Set(MR_SIDE_BITS, kBoatSide).Set(MR_HOSTILE_MASK, kPlayerSide);
    m.push_back(kid);
    MapRecord viper = GroundUnitRecord(MAP_VIPER, 360, 460);
    viper.Set(MR_MIN_PLAYERS, -1).Set(MR_SOUL_KIND, 1).Set(MR_FLAGS, UF_DROPS_BONUSES).Set(MR_OBJECT_ID, 31);
    viper.Set(MR_SIDE_BITS, kBoatSide).Set(MR_HOSTILE_MASK, kPlayerSide).Set(MR_RESPAWN_DELAY, 250);
    viper.Set(MR_DROP_KINDS, 0x30FFFF02).Set(MR_DROP_AMOUNT, 30).Set(MR_PART_FLAGS, 0x107);
    // The first leg runs along y 460 from x 360 to 480, and the mines at the end of this function
    // are placed on it.
    SetPath(viper, 0, {{360, 460}, {480, 460}, {480, 380}, {360, 380}},
            {Leg(0x8000), Leg(0x8000), Leg(0x8000), Leg(0x8000)});
    m.push_back(viper);
    // Turrets: a gun turret that starts down and one that starts up, and a
    // rocket turret, facing the players' ground.
    for (int32_t i = 0; i < 3; ++i) {
        // Only the first turret gets 1, the value for starting down.
        MapRecord t = TurretRecord(i < 2 ? MAP_GUN_TURRET : MAP_ROCKET_TURRET, 260 + 180 * i, 250, i == 0 ? 1 : 0);
        t.Set(MR_MIN_PLAYERS, -1).Set(MR_SIDE_BITS, kBoatSide).Set(MR_HOSTILE_MASK, kPlayerSide).Set(MR_SOUL_KIND, 1);
        t.Set(MR_BEHAVIOUR_KIND, 3);
        m.push_back(t);
    }
    // Floating mines along its first leg: their bursts sink it.
    for (int32_t mx : {400, 430, 455, 480}) m.push_back(Mine(mx, 460, false));
    return m;
}

// Stand-ins for the later units: boats of kind 5 and the AI soul, only
// while the factory has none of its own.
ObjectPars& StandInPars()
{
    static ObjectPars pars;
    return pars;
}
VOSObject* BuildStandInBoat(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new TestWaterUnit(system, record, pars ? pars : &StandInPars(), soul);
}
Soul* MakeStandInSoul(uint8_t* record)
{
    auto* soul = new BehaviorSoul;
    // The soul owns this movement and gets neither eyes nor an attack maker, so it only follows
    // its path.
    soul->movement = MakeMovementBehavior(record);
    return soul;
}

int32_t& ZoneMakes()
{
    // The zone maker is a plain function without a context, so its count has to be static. It is
    // shared by all soaks in the process, and each constructor sets it back to 0.
    static int32_t makes = 0;
    return makes;
}
BehaviorA* CountingMaker(uint8_t* record)
{
    ++ZoneMakes();
    return MakeMovementBehavior(record);
}

// The players' inputs: a fixed-seed generator, spells of steering and idle.
struct Input {
    uint32_t state;
    uint32_t Next()
    {
        // The product wraps at 32 bits by design. The shift drops the low bits, which repeat after
        // short cycles in such a generator: state 0 becomes 1013904223 and returns 3960563.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

} // namespace

struct ClosingSoak::Driver {
    // What was installed before this soak, kept for the destructor to put back.
    MapObjectBuilder previousBoat = nullptr;
    bool boatStandIn = false;
    AISoulMaker previousSoul = nullptr;
    bool soulStandIn = false;
    ZoneBehaviorMaker previousZone = nullptr;
    // Id of the craft last seen for each player; -1 until the first one appears.
    int32_t lastCraft[2] = {-1, -1};
    // Counted in input rounds of five steps, both for pauses in flight and for the wait after a
    // death.
    int32_t idle[2] = {};
    // The player souls hold pointers to these words, so the driver must outlive the world.
    int32_t word[2] = {};
    Input input{0};
    // Every object id met so far. Ids are not removed, so an object counts as new only once.
    std::set<int32_t> seen;
    // Ids present in the step before; one that is missing in the next step has been destroyed.
    std::set<int32_t> mines;
    std::set<int32_t> wares;
    int32_t sequenceState = 0;
    VTeleport* sequence = nullptr;
    size_t statusLines = 0;

    // The player's soul builds the craft from the start place's template and
    // brings the player back after a death.
    void NewPlayer(FixtureWorld& f, int32_t i)
    {
        SoulControls c;
        c.playerIndex = i;
        std::snprintf(c.name, sizeof c.name, "%s", i == 0 ? "Local" : "Remote");
        c.controlWord = &word[i];
        // Only the local player writes to the status bar, so the message count covers that player
        // alone.
        if (i == 0) c.statusBar = &f.statusBar;
        new PlayerSoul(&c);
    }
    // The player's craft now: the unit its soul flies, or null while dead.
    static VOSObject* Craft(FixtureWorld& f, int32_t i)
    {
        // Searched afresh on each call because a player gets a new unit after a death, and a
        // stored pointer would then dangle. Inactive units are passed over, so a dead player gives
        // null.
        for (VOSObject* o = f.objects->First(); o; o = o->next) {
            auto* unit = dynamic_cast<VBaseObject*>(o);
            auto* soul = unit && !unit->inactive ? dynamic_cast<PlayerSoul*>(unit->soul) : nullptr;
            if (soul && soul->controls.playerIndex == i) return unit;
        }
        return nullptr;
    }
};

ClosingSoak::ClosingSoak(const ClosingSoakOptions& options) : options_(options), driver_(std::make_unique<Driver>())
{
    // The clock moves before the world exists, so the whole run starts from the later time.
    if (options.clockAheadMs) platform::FireTimerTicks(static_cast<int>(options.clockAheadMs));
    FixtureWorldOptions w;
    w.seed = options.seed;
    w.players = 2;
    if (options.bigView) {
        w.viewWidth = 640;
        w.viewHeight = 480;
    }
    fixture_ = std::make_unique<FixtureWorld>(w);
    FixtureWorld& f = *fixture_;
    Driver& d = *driver_;
    MissionWorld& m = f.world();
    m.difficultyLevel = 1;
    m.bonusFlag = 1;
    m.respawnMode = 1;
    m.missionId = 1;
    m.gameMessages = {900, 901, 902};
    for (size_t i = 0; i < 40; ++i) {
        StandInPars().words[i] = BoatPars()[i];
    }
    d.input.state = options.seed;

    // Stand-ins where the factory has no class yet.
    d.previousBoat = SetMapObjectBuilder(MAP_ESCAPE_BOAT, nullptr);
    d.boatStandIn = d.previousBoat == nullptr;
    SetMapObjectBuilder(MAP_ESCAPE_BOAT, d.boatStandIn ? BuildStandInBoat : d.previousBoat);
    d.previousSoul = SetAISoulMaker(nullptr);
    d.soulStandIn = d.previousSoul == nullptr;
    SetAISoulMaker(d.soulStandIn ? MakeStandInSoul : d.previousSoul);
    // Clears the count left by an earlier soak.
    ZoneMakes() = 0;
    d.previousZone = SetZoneBehaviorMaker(CountingMaker);

    LoadUnitResources(f);
    LoadHeroResources(f);
    OpenWareResources(f);
    OpenGroundUnitResources(f);
    OpenChopperResources(f);
    OpenTurretResources(f);
    f.resources.Open(vorn::test::ArchiveWriter().Add("Mine.FX", WriteDefaultUnitFx()), "closing_mine.rta");
    OpenSoakPictures(f);
    WorldTablesSpec spec;
    spec.objectsPars.assign(11, BoatPars());
    // Entry 10 belongs to the mines; the other ten share the boat's values.
    spec.objectsPars[10] = MinePars();
    WeaponParsWords blast{};
    blast[0x24 / 4] = blast[0x28 / 4] = 40;
    spec.objectBursts.assign(16, blast);
    spec.armorTable = WriteUniformArmorTable(4, 4, 4, 4, 0x6000, 0xA000);
    spec.mapObjects = MissionRecords();
    vorn::test::ArchiveWriter tables;
    AddWorldTables(tables, spec);
    // Walls on the three line layers: a square around the arena.
    GridLayerSpec walls;
    walls.width = 44;
    walls.height = 44;
    const int32_t lo = 140, hi = 1260;
    // Each segment starts where the last one ended, which closes the square. It runs from 140 to
    // 1260 and so encloses all the paths, the farthest of which reach 1100.
    walls.segments = {{lo, lo, hi, lo, 3, 64, 192}, {hi, lo, hi, hi, 3, 64, 192},
                      {hi, hi, lo, hi, 3, 64, 192}, {lo, hi, lo, lo, 3, 64, 192}};
    AddMapGrid(tables, spec.mapName, {walls, walls, walls});
    f.resources.Open(tables, "closing_tables.rta");
    MissionParams params;
    params.difficulty = 1;
    params.bonusFlag = 1;
    // No ship is chosen, which leaves the craft to the start place's template.
    for (int32_t& choice : params.shipChoice) choice = -1;
    LoadGameTables(1, m.playerSpots, &params);
    LoadMapGrid(1);
    // The souls come last, since they build their craft from the start places and template in the
    // loaded tables.
    for (int32_t i = 0; i < 2; ++i) d.NewPlayer(f, i);
}

ClosingSoak::~ClosingSoak()
{
    Driver& d = *driver_;
    // The world goes first, while the tables, the grid and the control words its objects use still
    // exist.
    fixture_.reset();
    SetMapObjectBuilder(MAP_ESCAPE_BOAT, d.previousBoat);
    SetAISoulMaker(d.previousSoul);
    SetZoneBehaviorMaker(d.previousZone);
    FreeMapGrid();
    FreeGameTables();
}

uint64_t ClosingSoak::Step()
{
    FixtureWorld& f = *fixture_;
    Driver& d = *driver_;
    MissionWorld& m = f.world();
    // Controls change every fifth step and hold in between.
    if (steps % 5 == 0) {
        for (int32_t i = 0; i < 2; ++i) {
            VOSObject* craft = Driver::Craft(f, i);
            if (!craft) {
                // Dead: every control released for an idle spell, then fire
                // pressed and released brings the player back.
                --d.idle[i];
                // Fire is down for the single round in which the count reaches 0. The next round
                // makes it -1 and releases the key, so the game sees a full press.
                d.word[i] = d.idle[i] == 0 ? CB_GUN : 0;
                continue;
            }
            if (craft->id != d.lastCraft[i]) {
                // The first craft replaces -1 and is not a return; any later change of id is.
                if (d.lastCraft[i] != -1) ++log.playersBack;
                d.lastCraft[i] = craft->id;
            }
            // One draw per living craft and round supplies all the choices below from different
            // bits, so the inputs depend on the seed and on who is alive.
            const uint32_t r = d.input.Next();
            if (d.idle[i] > 0) {
                --d.idle[i];
                d.word[i] = 0;
            } else if ((r & 63) == 0) {
                // About one round in 64 starts a pause of 4 to 19 rounds, that is 20 to 95 steps.
                d.idle[i] = 4 + static_cast<int32_t>((r >> 6) & 15);
                d.word[i] = 0;
            } else {
                int32_t at[3] = {};
                craft->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(at));
                int32_t w = (r & 0x100) ? CB_FAST_FORWARD : CB_FORWARD;
                const int32_t dx = FixedRound(at[0]) - kCentre, dy = FixedRound(at[1]) - kCentre;
                if (dx * dx + dy * dy > 200 * 200) {
                    const int32_t to = DirectionAngle(at[0], at[1], IntToFixed(kCentre), IntToFixed(kCentre));
                    // The mask gives the turn on a circle of 256: from heading 250 to 10 it is 16,
                    // below 128, so left is the shorter way.
                    w |= ((to - at[2]) & 0xFF) < 128 ? CB_TURN_LEFT : CB_TURN_RIGHT;
                } else {
                    const uint32_t pick = (r >> 10) % 5;
                    // Picks 3 and 4 add nothing, so two rounds in five go straight on.
                    w |= pick == 0 ? CB_TURN_LEFT : pick == 1 ? CB_TURN_RIGHT : pick == 2 ? CB_STRAFE_LEFT : 0;
                }
                d.word[i] = w;
                // A shot now and then: a burst ahead of the craft.
                if (((r >> 14) & 7) == 0) {
                    // The burst appears 40 pixels along the heading: at heading 0 it is to the
                    // right of the craft at the same y.
                    const int32_t a = at[2];
                    new VBurst(f.objects.get(), craft, nullptr, ObjectBurstEntry(1),
                               WrapAdd(at[0], WrapMul(40, Cosine(a))), WrapSub(at[1], WrapMul(40, Sine(a))),
                               static_cast<int32_t>(BF_DYING | BF_NO_PICTURE) | 1, 1);
                }
            }
        }
    }
    f.Step();
    ++steps;
    for (int32_t i = 0; i < 2; ++i) {
        // Restarts the wait once the keys are up. 30 rounds are 150 steps, after which fire is
        // pressed; if the player is still dead after that, the wait begins again.
        if (!Driver::Craft(f, i) && d.idle[i] <= 0 && d.word[i] == 0) d.idle[i] = 30;
    }
    // Without observation the object scan and the hash are skipped and the answer is 0.
    if (!options_.observe) {
        if (options_.paintEvery > 0 && steps % options_.paintEvery == 0) Paint();
        return 0;
    }
    // What every kind did this step.
    std::set<int32_t> minesNow, waresNow;
    for (VOSObject* o = f.objects->First(); o; o = o->next) {
        // Everything met in the first step belongs to the starting mission, so only later ids
        // count as new.
        const bool fresh = d.seen.insert(o->id).second && steps > 1;
        if (auto* b = dynamic_cast<VBonus*>(o)) {
            if (b->display.height == -1) ++log.bonusesTaken;
            // The mission's own bonuses and templates have respawn values of 0, 300 or 2160, so -1
            // marks one dropped by a unit.
            if (fresh) ++(b->respawnDelay == -1 ? log.drops : log.nestBuilds);
        } else if (dynamic_cast<VMine*>(o)) {
            minesNow.insert(o->id);
            if (fresh) ++log.nestBuilds;
        } else if (dynamic_cast<VBuilding*>(o)) {
            waresNow.insert(o->id);
            // The name from typeid may carry compiler decoration, so a part of it is searched for.
            if (fresh) ++log.nestBuilds;
        } else if (std::string(typeid(*o).name()).find("Viper") != std::string::npos) {
            if (fresh) ++log.vipersBack;
        } else if (auto* boat = dynamic_cast<VWaterObj*>(o)) {
            // Steered by the AI soul, or by its stand-in before it existed.
            if (fresh && (dynamic_cast<AI_Soul*>(boat->soul) || dynamic_cast<BehaviorSoul*>(boat->soul)))
                ++log.boatsBack;
        } else if (dynamic_cast<VDeath*>(o)) {
            if (fresh) ++log.wrecks;
        } else if (auto* t = dynamic_cast<VTeleport*>(o)) {
            if (t->flags & TELEPORT_SEQUENCE) {
                // Counted on the change from one state to the other, so a sequence counts once
                // however long each state lasts.
                if (d.sequenceState == TP_GOING_IN && t->state == TP_COMING_OUT) ++log.teleportSequences;
                d.sequenceState = t->state;
            }
        }
    }
    for (int32_t id : d.mines) log.minesExploded += minesNow.count(id) == 0;
    for (int32_t id : d.wares) log.waresDestroyed += waresNow.count(id) == 0;
    // This step's sets become the ones the next step compares against.
    d.mines.swap(minesNow);
    d.wares.swap(waresNow);
    for (int32_t i = 0; i < 2; ++i) {
        int32_t at[3] = {};
        // The match is exact in fixed point, so a craft that has moved even a fraction of a pixel
        // away no longer counts.
        if (VOSObject* craft = Driver::Craft(f, i); craft && craft->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(at)) &&
                                        at[0] == IntToFixed(kInstantTo[0]) && at[1] == IntToFixed(kInstantTo[1]))
            ++log.instantTeleports;
    }
    // Assigned, not added, because the counter already holds the total.
    log.zoneHandOvers = ZoneMakes();
    // Continues where the last step stopped, so no line is counted twice. The rfind from position
    // 0 tests only the start of the line.
    for (; d.statusLines < f.statusBar.log.size(); ++d.statusLines)
        log.spotMessages += f.statusBar.log[d.statusLines].rfind("AddMessageId", 0) == 0;
    (void)m;
    // Painting comes before the hash, so the hash also covers anything that painting changes in
    // the world.
    if (options_.paintEvery > 0 && steps % options_.paintEvery == 0) Paint();
    return WorldHash();
}

void ClosingSoak::Paint()
{
    // As the mission loop: the camera on the local craft (the arena's middle
    // while it is dead), turned with its heading.
    FixtureWorld& f = *fixture_;
    ViewCamera camera;
    camera.x = IntToFixed(kCentre);
    camera.y = IntToFixed(kCentre);
    int32_t at[3] = {};
    if (VOSObject* craft = Driver::Craft(f, 0);
        craft && craft->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(at))) {
        camera.x = at[0];
        camera.y = at[1];
        // Adding 192 is a quarter turn back on the circle of 256: heading 64 gives camera angle 0.
        camera.angle = (at[2] + 192) & 0xFF;
    }
    // The big view is 640 x 480, so 320, 240 is its middle.
    camera.screenX = options_.bigView ? 320 : 8;
    camera.screenY = options_.bigView ? 240 : 8;
    f.rotateScreen->SetCamera(camera);
    f.view->viewAngle = camera.angle;
    f.Paint();
}

std::vector<uint64_t> RunClosingSoak(const ClosingSoakOptions& options, int32_t steps, ClosingSoakLog* log)
{
    ClosingSoak soak(options);
    std::vector<uint64_t> hashes;
    // steps must not be negative, as the cast would turn it into a huge size.
    hashes.reserve(static_cast<size_t>(steps));
    // One hash per step, so the first index where two runs differ is the step where they parted.
    for (int32_t i = 0; i < steps; ++i) hashes.push_back(soak.Step());
    if (log) *log = soak.log;
    return hashes;
}

} // namespace worldtest
