// The player soul in the fixture world: the craft it spawns at the start
// place, the command table, death into the placeholder and the way back,
// the loot of a dying craft, an autopilot, the cockpit record and the view
// link that follows the player from craft to craft.
#include "world/ai/player_soul.h"

#include "common/fixed.h"
#include "support/fatal_expect.h"
#include "support/fixture_world.h"
#include "support/hero_fixture.h"
#include "support/test_units.h"
#include "world/ai/behavior.h"
#include "world/ai/eyes_behaviors.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/objects/devices/vbonus.h"
#include "world/objects/devices/vdummy.h"
#include "world/objects/hud_status.h"
#include "world/objects/vvorn.h"
#include "world/painters/object_painters.h"
#include "world/painters/vbirth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace worldtest {
namespace {

constexpr int32_t kTemplate = 7;
constexpr int32_t kSpotId = 55;

// OWP words of the record: guns, rocket slots with their ids and rockets.
MapRecord ArmedHero(int32_t guns, const std::vector<std::pair<int32_t, int32_t>>& slots = {})
{
    MapRecord r = HeroRecord(0, 0);
    r.Set(MR_OWP_BLOCK + 0x00, guns);
    r.Set(MR_OWP_BLOCK + 0x34, static_cast<int32_t>(slots.size()));
    for (size_t i = 0; i < slots.size(); ++i) {
        r.Set(MR_OWP_BLOCK + 0x38 + 4 * i, slots[i].first);
        r.Set(MR_OWP_BLOCK + 0x48 + 4 * i, slots[i].second);
    }
    return r;
}

// Flies for `steps` thinks with a control word of its own that turns left,
// and changes the craft's forward speed, then finishes.
class Autopilot : public BehaviorA {
public:
    explicit Autopilot(int32_t steps, int32_t* thinks = nullptr) : steps_(steps), thinks_(thinks) {}
    BehaviorS* ToStored() override { return nullptr; }
    int32_t Act(ThinkBlock* block, Soul* soul, QueueD** output) override
    {
        if (output) *output = nullptr;
        if (thinks_) ++*thinks_;
        int32_t spare = 0;
        *SoulControlWord(soul, &spare) = CB_TURN_LEFT;
        block->parameters->At(0x08) = 0x30000;
        return --steps_ <= 0 ? 1 : 0;
    }
    int32_t Kind() const override { return BK_MOVEMENT; }

private:
    int32_t steps_;
    int32_t* thinks_;
};

class Players : public ::testing::Test {
protected:
    Players()
    {
        LoadHeroResources(fixture);
        fixture.world().statusBar = &fixture.statusBar;
        fixture.world().playersInGame = 1;
    }
    ~Players() override { fixture.world().statusBar = nullptr; }

    PlayerSoul* Start(MapRecord ship = HeroRecord(0, 0), int32_t respawn = 1)
    {
        fixture.world().respawnMode = respawn;
        PlaceHeroStart(0, 120, 80, 64, kTemplate, kSpotId, ship);
        SoulControls c;
        c.playerIndex = 0;
        std::snprintf(c.name, sizeof c.name, "Pilot");
        c.controlWord = &stateWord;
        c.statusBar = &fixture.statusBar;
        auto* soul = new PlayerSoul(&c);
        fixture.Step(); // the craft comes in
        return soul;
    }
    VVorn* Craft(PlayerSoul* soul) { return dynamic_cast<VVorn*>(soul->object); }
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> out;
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (auto* t = dynamic_cast<T*>(p)) out.push_back(t);
        return out;
    }
    void Command(PlayerSoul* soul, int32_t code) { EXPECT_EQ(soul->HandleMessage(SM_COMMAND, code), 1); }
    void Kill(PlayerSoul* soul)
    {
        Craft(soul)->think.health = 0;
        fixture.Step();
    }

    FixtureWorld fixture;
    int32_t stateWord = 0;
};

TEST_F(Players, TheCraftComesFromTheStartPlacesTemplateWithItsIdAndAFlash)
{
    PlayerSoul* soul = Start();
    VVorn* craft = Craft(soul);
    ASSERT_NE(craft, nullptr);
    EXPECT_EQ(craft->motion.x, 120 << 16);
    EXPECT_EQ(craft->motion.y, 80 << 16);
    EXPECT_EQ(craft->motion.heading, 64 << 16);
    EXPECT_EQ(craft->objectId, kSpotId);
    EXPECT_EQ(craft->soul, soul);
    EXPECT_EQ(craft->controls, &soul->controls);
    EXPECT_EQ(craft->flags & 0x3u, 0x3u); // the activation flags
    auto flashes = All<VBirth>();
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0]->x, 120 << 16);
    EXPECT_EQ(flashes[0]->mode, 0);
    ASSERT_NE(craft->label, nullptr); // a player's craft wears the name
    int32_t camera[3] = {};
    EXPECT_EQ(soul->HandleMessage(SM_GET_CAMERA, reinterpret_cast<intptr_t>(camera)), 1);
    EXPECT_EQ(camera[0], 120 << 16);
    EXPECT_EQ(camera[2], 64);
    EXPECT_EQ(soul->HandleMessage(SM_GET_CONTROL_WORD, 0), reinterpret_cast<intptr_t>(&stateWord));
    EXPECT_EQ(soul->HandleMessage(SM_NOTIFY, 0), 1);
    EXPECT_EQ(soul->HandleMessage(SM_IS_HOSTILE, 0), 0);
    EXPECT_EQ(soul->HandleMessage(16, 0), 0);
}

TEST_F(Players, ASoulOfNoPlayerOrWithoutACraftStopsTheGame)
{
    fixture.world().respawnMode = 0;
    SoulControls c;
    c.controlWord = &stateWord;
    c.playerIndex = -1;
    EXPECT_FATAL(PlayerSoul soul(&c), "ID==-1!!", "AI\\soul");
    c.playerIndex = 0; // a start place whose template is not stored
    EXPECT_FATAL(PlayerSoul soul(&c), "NULL player!", "AI\\soul");
    c.playerIndex = 12;
    EXPECT_FATAL(PlayerSoul soul(&c), "NULL player!", "AI\\soul");
}

TEST_F(Players, ANameFillingTheWholeFieldIsTerminated)
{
    fixture.world().respawnMode = 1;
    PlaceHeroStart(0, 120, 80, 64, kTemplate, kSpotId, HeroRecord(0, 0));
    SoulControls c;
    c.playerIndex = 0;
    std::memset(c.name, 'N', sizeof c.name);
    c.controlWord = &stateWord;
    auto* soul = new PlayerSoul(&c);
    EXPECT_EQ(std::strlen(soul->controls.name), 32u);
    fixture.Step();
}

TEST_F(Players, TheCommandTableSelectsGunsRocketsAndFireModes)
{
    PlayerSoul* soul = Start(ArmedHero(3, {{0, 4}, {1, 4}}));
    VVorn* craft = Craft(soul);
    struct Case {
        int32_t code;
        int32_t gun, rocket, mode;
    };
    // In order, each from the state the one before left.
    const Case cases[] = {
        {178, 1, 0, 0}, // key 2: gun 1
        {178, 1, 0, 0}, // again: already selected, nothing sent
        {179, 2, 0, 0}, // key 3: gun 2 of three
        {183, 2, 1, 0}, // key 7: rocket slot 1
        {184, 2, 1, 0}, // key 8: slot 2 of two does not exist
        {180, 2, 1, 1}, // key 4 flips bit 0
        {181, 2, 1, 3}, // key 5 flips bit 1
        {180, 2, 1, 2}, // key 4 again gives the first mode back
        {177, 0, 1, 2},
    };
    for (const Case& c : cases) {
        Command(soul, c.code);
        fixture.Step();
        SCOPED_TRACE(c.code);
        EXPECT_EQ(craft->think.gunSlot, c.gun);
        EXPECT_EQ(craft->think.rocketSlot, c.rocket);
        EXPECT_EQ(craft->think.rocketFireMode, c.mode);
    }
    // Anything else is the craft's debug switch, or nothing at all.
    Command(soul, 0x80002);
    Command(soul, 99);
    fixture.Step();
    EXPECT_EQ(craft->hiddenSwitches, static_cast<uint32_t>(HS_THROUGH_BORDERS));
}

TEST_F(Players, ASingleGunCraftSelectsNoOtherGun)
{
    PlayerSoul* soul = Start(ArmedHero(1));
    Command(soul, 178);
    Command(soul, 182); // no rocket slots either
    fixture.Step();
    EXPECT_EQ(Craft(soul)->think.gunSlot, 0);
    EXPECT_EQ(Craft(soul)->think.rocketSlot, 0);
}

TEST_F(Players, TheEndMarkerIsDroppedAndABurstKeepsFourteen)
{
    PlayerSoul* soul = Start(ArmedHero(1));
    VVorn* craft = Craft(soul);
    Command(soul, -1); // would end the queue early
    for (int i = 0; i < 20; ++i) Command(soul, 180);
    fixture.Step();
    // Fourteen flips of bit 0 leave it clear, and the queue is empty.
    EXPECT_EQ(craft->think.rocketFireMode, 0);
    EXPECT_TRUE(soul->commands.IsEmpty());
    for (int i = 0; i < 13; ++i) Command(soul, 180);
    fixture.Step();
    EXPECT_EQ(craft->think.rocketFireMode, 1);
}

TEST_F(Players, DeathMovesTheSoulToAPlaceholderAndReleasePressReleaseBringsANewCraft)
{
    PlayerSoul* soul = Start();
    VVorn* first = Craft(soul);
    first->kills = 3;
    first->score = 700;
    stateWord = CB_GUN | CB_FORWARD; // held through the death
    Kill(soul);
    ASSERT_EQ(soul->phase, PlayerSoul::DEAD_RELEASE);
    auto dummies = All<VDummy>();
    fixture.Step();
    dummies = All<VDummy>();
    ASSERT_EQ(dummies.size(), 1u);
    EXPECT_EQ(dummies[0]->soul, soul);
    EXPECT_EQ(soul->object, dummies[0]);
    EXPECT_TRUE(All<VVorn>().empty());
    // While dead, commands are dropped and still taken.
    Command(soul, 178);
    EXPECT_TRUE(soul->commands.IsEmpty());

    fixture.Step();
    EXPECT_EQ(soul->phase, PlayerSoul::DEAD_RELEASE); // fire still held
    stateWord = 0;
    fixture.Step();
    EXPECT_EQ(soul->phase, PlayerSoul::DEAD_PRESS);
    stateWord = CB_FORWARD;
    fixture.Step();
    EXPECT_EQ(soul->phase, PlayerSoul::DEAD_PRESS); // only fire counts
    stateWord = CB_ROCKET;
    fixture.Step();
    EXPECT_EQ(soul->phase, PlayerSoul::DEAD_RETURN);
    fixture.Step();
    EXPECT_TRUE(All<VVorn>().empty());
    stateWord = 0;
    fixture.Step();
    EXPECT_EQ(soul->phase, PlayerSoul::FLYING);
    fixture.Step();
    VVorn* second = Craft(soul);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->motion.x, 120 << 16);
    EXPECT_EQ(second->kills, 3);
    EXPECT_EQ(second->score, 700);
    EXPECT_TRUE(All<VDummy>().empty());
    EXPECT_EQ(fixture.world().playersInGame, 1);
}

TEST_F(Players, WithoutRespawnTheDeadPlayerLeavesOnlyAfterPressingAndReleasingFire)
{
    PlayerSoul* soul = Start(ArmedHero(1, {{0, 3}}), 0);
    Kill(soul);
    fixture.Step();
    EXPECT_TRUE(All<VBonus>().empty()); // no loot without respawn
    for (int i = 0; i < 50; ++i) fixture.Step();
    EXPECT_EQ(fixture.world().playersInGame, 1); // never pressed fire
    stateWord = CB_GUN;
    fixture.Step();
    stateWord = 0;
    fixture.Step();
    EXPECT_EQ(soul->phase, PlayerSoul::OUT);
    EXPECT_EQ(fixture.world().playersInGame, 0);
    for (int i = 0; i < 5; ++i) fixture.Step();
    EXPECT_TRUE(All<VVorn>().empty());
    EXPECT_EQ(All<VDummy>().size(), 1u);
    int32_t camera[3] = {};
    soul->HandleMessage(SM_GET_CAMERA, reinterpret_cast<intptr_t>(camera));
    EXPECT_EQ(camera[0], 120 << 16); // the camera stays where the craft died
}

TEST_F(Players, ADyingCraftDropsItsLoadedRocketSlotsOnACircleAndOneRandomBonus)
{
    // Three slots, the middle one empty: angle indexes 0 and 170.
    PlayerSoul* soul = Start(ArmedHero(1, {{0, 4}, {1, 0}, {2, 6}}));
    const uint32_t frame = FrameCounter() + 1;
    Kill(soul);
    fixture.Step();
    auto bonuses = All<VBonus>();
    ASSERT_EQ(bonuses.size(), 3u);
    std::sort(bonuses.begin(), bonuses.end(), [](VBonus* a, VBonus* b) { return a->kind < b->kind; });
    // The random one: kind 32 + (0..15), amount 16..80, at the craft.
    const int32_t seed = static_cast<int32_t>(fixture.world().gameSeed + frame);
    EXPECT_EQ(bonuses[0]->kind, 32 + static_cast<int32_t>(static_cast<uint32_t>(seed) % 16));
    EXPECT_EQ(bonuses[0]->amount, 16 + static_cast<int32_t>(static_cast<uint32_t>(seed) % 65));
    EXPECT_EQ(bonuses[0]->display.x, 120);
    EXPECT_EQ(bonuses[1]->kind, 48);
    EXPECT_EQ(bonuses[1]->amount, 4);
    EXPECT_EQ(bonuses[1]->display.x, 152); // 32 pixels at angle 0
    EXPECT_EQ(bonuses[1]->display.y, 80);
    EXPECT_EQ(bonuses[2]->kind, 50);
    EXPECT_EQ(bonuses[2]->amount, 6);
    EXPECT_EQ(bonuses[2]->display.x, 120 + FixedRound(32 * Cosine(170)));
    EXPECT_EQ(bonuses[2]->display.y, 80 + FixedRound(32 * Sine(170)));
    EXPECT_EQ(bonuses[2]->respawnDelay, -1);
}

TEST_F(Players, AnAutopilotFliesTheCraftUntilItEndsThenTheParametersComeBack)
{
    PlayerSoul* soul = Start();
    VVorn* craft = Craft(soul);
    const int32_t speed = craft->parameters.At(0x08);
    int32_t thinks = 0;
    EXPECT_EQ(soul->HandleMessage(SM_SET_BEHAVIOR, reinterpret_cast<intptr_t>(new Autopilot(10, &thinks))), 1);
    // A second one before the first took over replaces it.
    EXPECT_EQ(soul->HandleMessage(SM_SET_BEHAVIOR, reinterpret_cast<intptr_t>(new Autopilot(5, &thinks))), 1);
    stateWord = CB_FORWARD | CB_TURN_RIGHT;
    fixture.Step();
    EXPECT_EQ(soul->HandleMessage(SM_GET_CONTROL_WORD, 0), reinterpret_cast<intptr_t>(&soul->autopilotWord));
    EXPECT_EQ(craft->ControlWord(), CB_TURN_LEFT); // the keys do nothing
    EXPECT_EQ(craft->parameters.At(0x08), 0x30000);
    for (int i = 0; i < 4; ++i) fixture.Step();
    EXPECT_EQ(thinks, 5);
    EXPECT_EQ(craft->parameters.At(0x08), speed); // OM_RESTORE_ORP
    EXPECT_EQ(craft->ControlWord(), CB_FORWARD | CB_TURN_RIGHT);
    fixture.Step();
    EXPECT_EQ(thinks, 5);
}

TEST_F(Players, ACraftDyingUnderAnAutopilotGivesTheNextOneThePlayersControls)
{
    PlayerSoul* soul = Start();
    soul->HandleMessage(SM_SET_BEHAVIOR, reinterpret_cast<intptr_t>(new Autopilot(1000)));
    fixture.Step();
    Kill(soul);
    EXPECT_EQ(soul->installed, nullptr);
    EXPECT_EQ(soul->HandleMessage(SM_GET_CONTROL_WORD, 0), reinterpret_cast<intptr_t>(&stateWord));
}

TEST_F(Players, TheDeadCockpitRecordShowsZerosNoTargetAndTheScoreOfTheDeath)
{
    PlayerSoul* soul = Start(ArmedHero(2, {{1, 5}}));
    VVorn* craft = Craft(soul);
    craft->kills = 2;
    craft->score = 4096;
    HudStatus live;
    live.paused = 1;
    EXPECT_EQ(soul->HandleMessage(SM_GET_STATUS, reinterpret_cast<intptr_t>(&live)), 1);
    EXPECT_EQ(live.life, 100);
    EXPECT_EQ(live.heading, 64);
    EXPECT_EQ(live.ammunition[0], 5);
    EXPECT_EQ(live.kills, 2);
    EXPECT_EQ(live.score, 4096);

    Kill(soul);
    craft = nullptr;
    HudStatus dead;
    for (int32_t* w = &dead.paused; w <= &dead.rocketSlot; ++w) *w = 9;
    dead.targetImage = 4;
    dead.light1 = dead.light2 = dead.aimingLine = 1;
    EXPECT_EQ(soul->HandleMessage(SM_GET_STATUS, reinterpret_cast<intptr_t>(&dead)), 1);
    for (int32_t* w = &dead.paused; w <= &dead.rocketSlot; ++w) EXPECT_EQ(*w, 0);
    EXPECT_EQ(dead.targetImage, -1);
    EXPECT_EQ(dead.light1, 0);
    EXPECT_EQ(dead.light2, 0);
    EXPECT_EQ(dead.aimingLine, 0);
    EXPECT_EQ(dead.kills, 2);
    EXPECT_EQ(dead.score, 4096);
    int32_t pair[2] = {};
    soul->HandleMessage(SM_GET_SCORE, reinterpret_cast<intptr_t>(pair));
    EXPECT_EQ(pair[1], 4096);

    // Another player's soul fills nothing.
    soul->controls.statusBar = nullptr;
    HudStatus untouched;
    untouched.life = 77;
    EXPECT_EQ(soul->HandleMessage(SM_GET_STATUS, reinterpret_cast<intptr_t>(&untouched)), 1);
    EXPECT_EQ(untouched.life, 77);
}

TEST_F(Players, TheViewedPlayersMarkerStaysHiddenOnTheNextCraft)
{
    PlayerSoul* soul = Start();
    soul->HandleMessage(SM_SET_VIEW_LINK, 1);
    fixture.Paint();
    EXPECT_EQ(Craft(soul)->viewed, 1);
    EXPECT_EQ(Craft(soul)->mainPainter->markerHandle, -1);
    Kill(soul);
    fixture.Step(); // the placeholder comes in
    fixture.Step(); // every control released
    stateWord = CB_GUN;
    fixture.Step();
    stateWord = 0;
    fixture.Step();
    fixture.Step();
    fixture.Paint();
    VVorn* next = Craft(soul);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->viewed, 1);
    EXPECT_EQ(next->mainPainter->markerHandle, -1);
    EXPECT_NE(next->mainPainter->markerState, static_cast<uint32_t>(kMarkerShown));
}

TEST_F(Players, TheTargetCommandsGoToTheEyesAndTheOthersPassOnInOrder)
{
    GameTables& t = CurrentGameTables();
    t.objectsPars[0].At(0x50) = t.objectsPars[0].At(0x54) = 300; // the sight sensor
    t.rocketsPars[0].At(0x58) = 300 * 300;                          // the perception radius
    t.rocketWeapons[1].weaponFlags = 0x4 | (1 << 16);               // guided, locks on class 1
    t.rocketWeapons[1].lockCone = 40;
    MapRecord ship = ArmedHero(1, {{1, 4}});
    ship.Set(MR_HOSTILE_MASK, 0x4);
    PlayerSoul* soul = Start(ship);
    VVorn* craft = Craft(soul);
    // Well inside the planes, turned down the screen, two enemies ahead.
    int32_t place[3] = {600 << 16, 600 << 16, 192};
    craft->HandleMessage(OM_SET_TARGET, reinterpret_cast<intptr_t>(place));
    std::vector<MapRecord> enemies = {UnitRecord(600, 640), UnitRecord(606, 660)};
    std::vector<VOSObject*> e;
    ObjectPars pars = t.objectsPars[0];
    for (MapRecord& r : enemies) {
        r.Set(MR_SIDE_BITS, 0x4).Set(MR_LOCK_CLASS, 1).Set(MR_PART_FLAGS, 0x105); // seen by sight sensors
        e.push_back(new TestWaterUnit(fixture.objects.get(), r.bytes.data(), &pars, nullptr));
    }
    for (int i = 0; i < 4; ++i) fixture.Step();
    auto target = [&] { return reinterpret_cast<VOSObject*>(soul->HandleMessage(SM_GET_TARGET, 0)); };
    auto* eyes = dynamic_cast<BEyesBehaviorA*>(soul->eyes);
    ASSERT_NE(eyes, nullptr);
    ASSERT_EQ(target(), e[0]); // the nearest in the cone
    Command(soul, 180);
    Command(soul, PC_NEXT_TARGET);
    Command(soul, 181);
    Command(soul, PC_LOCK_MODE);
    Command(soul, 180);
    fixture.Step();
    EXPECT_EQ(target(), e[1]); // T moved the lock
    EXPECT_EQ(eyes->lockMode, 1); // L held it
    // 4, 5, 4 reached the soul in their order; T and L stayed with the eyes.
    EXPECT_EQ(craft->think.rocketFireMode, 2);
    EXPECT_TRUE(soul->commands.IsEmpty());
    fixture.Step();
    EXPECT_EQ(target(), e[1]);
    HudStatus r;
    soul->HandleMessage(SM_GET_STATUS, reinterpret_cast<intptr_t>(&r));
    EXPECT_EQ(r.targetLocked, 1);
    EXPECT_EQ(r.light1, 1); // objects in sight
}

} // namespace
} // namespace worldtest
