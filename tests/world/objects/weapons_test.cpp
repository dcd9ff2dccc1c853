// The armed unit's weapons: the triggers of its step, the rocket slots with
// their fire modes, launcher sides, ammunition and guided lock, the guns with
// their muzzles, tracers and looping sound, and the flashes they light.
#include "world/objects/vbase_object.h"

#include "common/fixed.h"
#include "support/fatal_expect.h"
#include "support/fixture_world.h"
#include "support/test_units.h"
#include "support/test_weapons.h"
#include "world/objects/projectiles.h"
#include "world/objects/vrocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace worldtest {
namespace {

// One call of FireGun or FireRocket. The result is kept with it, so refused shots are logged
// beside the successful ones.
struct Shot {
    uint32_t frame;
    char weapon; // 'g' or 'r'
    int32_t slot;
    int32_t result;
};

// A ground unit that logs its shots and its flashes.
class Gunner : public TestGroundUnit {
public:
    using TestGroundUnit::TestGroundUnit;
    // The base fires first, and its answer is logged and passed on unchanged, so the log does not
    // alter what the caller sees. The size of shots therefore counts attempts, while Fired lists
    // the shots that went off. FireRocket works the same way.
    int32_t FireGun(int32_t slot) override
    {
        const int32_t r = TestGroundUnit::FireGun(slot);
        shots.push_back({CurrentMission().frameCounter, 'g', slot, r});
        return r;
    }
    int32_t FireRocket(int32_t slot) override
    {
        const int32_t r = TestGroundUnit::FireRocket(slot);
        shots.push_back({CurrentMission().frameCounter, 'r', slot, r});
        return r;
    }
    // Replaces the base's flash handling with a text log, so the tests can compare the order of
    // lighting and dimming.
    void OnGunFired(int32_t id) override { flashes.push_back("lit " + std::to_string(id)); }
    void OnGunStopped(int32_t id) override { flashes.push_back("dimmed " + std::to_string(id)); }

    std::vector<int32_t> Fired(char weapon) const
    {
        std::vector<int32_t> frames;
        for (const Shot& s : shots)
            if (s.weapon == weapon && s.result == 1) frames.push_back(static_cast<int32_t>(s.frame));
        return frames;
    }

    std::vector<Shot> shots;
    std::vector<std::string> flashes;
};

ObjectPars Pars() { return TestUnitObjectPars(); }

// Puts an armed unit into the world and works its triggers through the soul's control word. Tests
// adjust guns, rockets or the map record first, because Make installs the tables and builds the
// unit from the record. A trigger set in controlWord is acted on in the next step, and a
// projectile launched in one step appears in the object list after the following one, which is why
// many checks come two steps after the trigger.
class Weapons : public ::testing::Test {
protected:
    Weapons()
    {
        LoadUnitResources(fixture);
        guns = {TestWeapon(0), TestWeapon(1), TestWeapon(2)};
        rockets = {TestWeapon(1), TestWeapon(3), TestWeapon(6), TestWeapon(1, 0x4)};
        guns[0].delay = 1;
        guns[0].reload = 3;
        rockets[0].delay = 2;
        rockets[0].reload = 4;
    }

    // A unit at (100, 100) heading 0 with two guns and two rocket slots.
    MapRecord Record(int32_t heading = 0)
    {
        MapRecord r = UnitRecord(100, 100, heading);
        // Record offset 0x100 + n turns up in the unit as weapons.At(n): 0x104 holds the table row
        // of gun slot 0, 0x138 that of rocket slot 0 and 0x148 its ammunition.
        r.Set(0x100, 2).Set(0x104, 0).Set(0x108, 1);
        // Pixel offsets of the two muzzles of gun slot 0, -8 and 8; the -10 and 10 further down do
        // the same for the launchers of rocket slot 0.
        r.Set(0x114, -8).Set(0x118, 8).Set(0x11C, -3).Set(0x120, 3);
        r.Set(0x134, 2).Set(0x138, 0).Set(0x13C, 1);
        r.Set(0x148, 5).Set(0x14C, 5);
        r.Set(0x158, -10).Set(0x15C, 10).Set(0x160, -4).Set(0x164, 4);
        return r;
    }
    Gunner* Make(MapRecord record)
    {
        InstallWeapons(guns, rockets);
        // The member follows the newest unit; after a second Make the first unit's soul can no
        // longer be steered through it.
        soul = new ScriptedSoul;
        auto* u = new Gunner(fixture.objects.get(), record.bytes.data(), &pars, soul);
        fixture.Step();
        return u;
    }
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> found;
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (auto* t = dynamic_cast<T*>(p)) found.push_back(t);
        // Sorted by id so that tests can index projectiles in the order they were made, whatever
        // order the list has.
        std::sort(found.begin(), found.end(), [](T* a, T* b) { return a->id < b->id; });
        return found;
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) fixture.Step();
    }
    int Emitters(const std::string& name)
    {
        int n = 0;
        for (int i = 0; i < fixture.sources.Count(); ++i)
            if (name == fixture.sources.Emitter(i).name) ++n;
        return n;
    }

    FixtureWorld fixture;
    ObjectPars pars = Pars();
    std::vector<WeaponPars> guns;
    std::vector<WeaponPars> rockets;
    ScriptedSoul* soul = nullptr;
};

// ---- Timing ----

TEST_F(Weapons, ShotsAreDelayPlusReloadPlusOneStepsApart)
{
    Gunner* u = Make(Record());
    soul->controlWord = CB_GUN | CB_ROCKET;
    // Thirteen steps hold gun shots at steps 1, 6 and 11 and rockets at steps 1 and 8.
    Steps(13);
    const std::vector<int32_t> g = u->Fired('g'), r = u->Fired('r');
    ASSERT_GE(g.size(), 3u);
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(g[1] - g[0], 1 + 3 + 1);
    EXPECT_EQ(g[2] - g[1], 5);
    EXPECT_EQ(r[1] - r[0], 2 + 4 + 1);
    // Rockets fire first in a step.
    EXPECT_EQ(u->shots[0].weapon, 'r');
}

TEST_F(Weapons, NoTriggerWithoutASoulOrItsControls)
{
    InstallWeapons(guns, rockets);
    MapRecord r = Record();
    auto* u = new Gunner(fixture.objects.get(), r.bytes.data(), &pars, nullptr);
    auto* blind = new ScriptedSoul;
    blind->giveControls = false;
    blind->controlWord = CB_GUN;
    auto* v = new Gunner(fixture.objects.get(), r.bytes.data(), &pars, blind);
    Steps(5);
    EXPECT_TRUE(u->shots.empty());
    EXPECT_TRUE(v->shots.empty());
}

TEST_F(Weapons, SelectingAGunFiresAtTheNextStepAndARocketOnceItsCounterIsAboveZero)
{
    Gunner* u = Make(Record());
    soul->controlWord = CB_GUN;
    fixture.Step();
    ASSERT_EQ(u->Fired('g').size(), 1u);
    // Without the select, the next gun shot would come five steps after the first; with it, the
    // very next step fires.
    u->HandleMessage(OM_SELECT_GUN, 1);
    soul->controlWord = CB_GUN;
    fixture.Step();
    EXPECT_EQ(u->Fired('g').size(), 2u);
    EXPECT_EQ(u->shots.back().slot, 1);

    soul->controlWord = CB_ROCKET;
    fixture.Step();
    ASSERT_EQ(u->Fired('r').size(), 1u);
    // The counter is 0 after the shot: the select leaves it, the next
    // step's pre-step makes it 1, above the new interval of 0.
    u->HandleMessage(OM_SELECT_ROCKET, 1);
    EXPECT_EQ(u->think.rocketCounter, 0);
    // A launch turns the side to 1; the select sets it back to 0.
    EXPECT_EQ(u->think.launcherSide, 0);
    fixture.Step();
    EXPECT_EQ(u->Fired('r').size(), 2u);
    EXPECT_EQ(u->shots.back().slot, 1);
}

// ---- Rockets ----

struct ModeCase {
    int32_t mode;
    std::vector<int32_t> offsets; // of the first four rockets, pixels below the unit
};

TEST_F(Weapons, LauncherSidesFollowTheFireMode)
{
    const ModeCase cases[] = {
        {0, {-10, 10, -10, 10}},
        {1, {-10, -10, -10, -10}},
        {2, {10, 10, 10, 10}},
        {3, {-10, 10, -10, 10}}, // two a trigger
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        rockets[0].reload = 0;
        rockets[0].delay = 0; // one a step, flying along +x
        Gunner* u = Make(Record());
        u->HandleMessage(OM_SET_FIRE_MODE, c.mode);
        soul->controlWord = CB_ROCKET;
        // Rockets appear a step after their launch. Mode 3 sends pairs, so three steps show the
        // pairs of the first two; the other modes need five steps to show four rockets.
        Steps(c.mode == 3 ? 3 : 5);
        std::vector<VRocketB*> all = All<VRocketB>();
        // A rocket launched in the last step of the previous case can enter after that case's
        // clean-up, so rockets of other launchers are dropped.
        std::erase_if(all, [&](VRocketB* r) { return r->launcherId != u->id; });
        ASSERT_GE(all.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(all[i]->body.y - u->motion.y, IntToFixed(c.offsets[i])) << i;
        }
        u->Remove();
        for (VRocketB* r : all) r->Remove();
        fixture.Step();
    }
}

TEST_F(Weapons, AmmunitionRunsOutUnlessEndlessAndModeThreeFiresTheLastOneAlone)
{
    MapRecord r = Record();
    r.Set(0x148, 3);
    Gunner* u = Make(r);
    u->HandleMessage(OM_SET_FIRE_MODE, 3);
    soul->controlWord = CB_ROCKET;
    // With shots seven steps apart, triggers fall at steps 1, 8 and 15: a pair, then the third
    // rocket with a refusal, then nothing left to fire.
    Steps(20);
    // Two, then the last one and a refusal in the same step.
    ASSERT_EQ(u->shots.size() >= 4, true);
    EXPECT_EQ(u->shots[2].result, 1);
    EXPECT_EQ(u->shots[3].result, 0);
    EXPECT_EQ(u->shots[2].frame, u->shots[3].frame);
    EXPECT_EQ(u->Fired('r').size(), 3u);
    EXPECT_EQ(u->weapons.At(0x48), 0);

    MapRecord one = Record();
    one.Set(0x148, 1);
    Gunner* endless = Make(one);
    endless->hiddenSwitches |= HS_ENDLESS_ROCKETS;
    soul->controlWord = CB_ROCKET;
    // Shots at steps 1, 8, 15, 22 and 29 make five, though the record gave one rocket, and the
    // count stays at 1.
    Steps(30);
    EXPECT_EQ(endless->Fired('r').size(), 5u);
    EXPECT_EQ(endless->weapons.At(0x48), 1);
}

TEST_F(Weapons, AnEmptyLaunchSpendsARocketAndTheReload)
{
    MapRecord r = Record();
    r.Set(0x138, 2); // kind 6
    Gunner* u = Make(r);
    soul->controlWord = CB_ROCKET;
    fixture.Step();
    EXPECT_EQ(u->Fired('r').size(), 1u);
    EXPECT_EQ(u->weapons.At(0x48), 4);
    EXPECT_EQ(u->think.rocketInterval, 2);
    EXPECT_EQ(u->think.launcherSide, 1);
    // One more step, since a projectile launched by the shot would enter the list now.
    fixture.Step();
    EXPECT_TRUE(All<VRocket>().empty());
    EXPECT_TRUE(All<VGrenade>().empty());
}

struct LockCase {
    int32_t dx, dy; // target from the unit, pixels
    int32_t heading;
    bool launched;
};

TEST_F(Weapons, AGuidedRocketNeedsATargetBeyondThirtyPixelsInsideTheCone)
{
    rockets[3].lockCone = 16;
    // Angles run 256 to a turn, with up as 64. For 40, -20 the bearing is about 19, outside the
    // cone of 16 at heading 0. For 22, -21 it is 31, which seen from heading 32 is -1, written
    // 255; its squared distance is 22 * 22 + 21 * 21 = 925, just over the 900 of thirty pixels.
    const LockCase cases[] = {
        {30, 0, 0, false},  // 900: not beyond 30 pixels
        {31, 0, 0, true},
        {22, -21, 32, true}, // 925, rel 255
        {0, -40, 0, false}, // 64 to the side
        {40, -8, 0, true},    // rel 8
        {40, -20, 0, false},  // rel 19
        {-40, 0, 128, true},  // behind a unit turned round
        {40, 0, 128, false},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " heading " << c.heading);
        MapRecord r = Record(c.heading);
        r.Set(0x138, 3); // guided
        Gunner* u = Make(r);
        auto* target = new TargetObject(fixture.objects.get(), 100 + c.dx, 100 + c.dy);
        soul->target = target;
        fixture.Step();
        soul->controlWord = CB_ROCKET;
        fixture.Step();
        fixture.Step();
        EXPECT_EQ(All<VRocketG>().size(), c.launched ? 1u : 0u);
        EXPECT_EQ(u->weapons.At(0x48), c.launched ? 4 : 5);
        // Refused: no reload started, tried again at every step.
        if (!c.launched) {
            EXPECT_EQ(u->shots.size(), 2u);
        }
        for (VRocketG* g : All<VRocketG>()) g->Remove();
        u->Remove();
        target->Remove();
        fixture.Step();
    }
    // No target: nothing.
    MapRecord r = Record();
    r.Set(0x138, 3);
    Gunner* u = Make(r);
    soul->controlWord = CB_ROCKET;
    fixture.Step();
    EXPECT_EQ(u->Fired('r').size(), 0u);
}

TEST_F(Weapons, GrenadesComeFromKindThreeAndAPowerBonusMarksTheShot)
{
    MapRecord r = Record();
    r.Set(0x138, 1).Set(0x04, UF_CONTACT_COLLECTOR);
    Gunner* u = Make(r);
    u->bonusTimers[0] = 10;
    soul->controlWord = CB_ROCKET | CB_GUN;
    fixture.Step();
    fixture.Step();
    ASSERT_EQ(All<VGrenade>().size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(All<VGrenade>()[0]->flags), 1u | BF_POWERED);
    ASSERT_EQ(All<VBullet>().size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(All<VBullet>()[0]->flags), BF_POWERED);
}

TEST_F(Weapons, SlotsOutsideTheFourFireNothingAndABadWeaponIdIsFatal)
{
    Gunner* u = Make(Record());
    EXPECT_EQ(u->FireGun(4), 0);
    EXPECT_EQ(u->FireRocket(4), 0);
    EXPECT_EQ(u->FireRocket(-1), 0);
    // Overwrites the table row of gun slot 0 in the built unit; three guns are installed, so row 7
    // does not exist. 0x38 is the same for rocket slot 0, whose table has four rows.
    u->weapons.At(0x04) = 7;
    EXPECT_FATAL(u->FireGun(0), "Entry 7 outside GAME.WGunsPars!", "vornmisc");
    u->weapons.At(0x38) = 9;
    EXPECT_FATAL(u->FireRocket(0), "Entry 9 outside GAME.WRocketsPars!", "vornmisc");
}

// ---- Guns ----

TEST_F(Weapons, MuzzlesAlternateAndOffsetEightAtHeadingZeroIsEightPixelsBelow)
{
    Make(Record());
    soul->controlWord = CB_GUN;
    fixture.Step();
    fixture.Step();
    std::vector<VBullet*> first = All<VBullet>();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->body.y, IntToFixed(92)); // -8: above
    EXPECT_EQ(first[0]->body.x, IntToFixed(100));
    // Two steps have passed; the second shot comes at step 6 and its bullet enters at step 7.
    Steps(5);
    std::vector<VBullet*> two = All<VBullet>();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1]->body.y, IntToFixed(108));
    EXPECT_EQ(two[1]->body.heading, 0);

    // Heading 64 (up): the right-hand muzzle is to the +x side.
    Gunner* turned = Make(Record(64));
    soul->controlWord = CB_GUN;
    // Chooses the +8 muzzle for the first shot, which at heading 64 lies along +x: 100 + 8 = 108.
    turned->think.muzzleSide = 1;
    fixture.Step();
    fixture.Step();
    VBullet* b = All<VBullet>().back();
    EXPECT_EQ(b->body.x, IntToFixed(108));
    EXPECT_EQ(b->body.y, IntToFixed(100));
}

TEST_F(Weapons, EveryThirdShotOfAPlainGunCarriesTheTracer)
{
    guns[0].delay = 0;
    guns[0].reload = 0;
    // Long enough that no bullet expires before it is counted; a missing one would shift the
    // numbers.
    guns[0].flightTime = 100;
    Gunner* u = Make(Record());
    soul->controlWord = CB_GUN;
    // Ten steps make ten shots, of which nine bullets have entered, so the tracers found are the
    // third, sixth and ninth.
    Steps(10);
    std::vector<int32_t> tracers;
    std::vector<VBullet*> all = All<VBullet>();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->tracer) tracers.push_back(static_cast<int32_t>(i + 1));
    EXPECT_EQ(tracers, (std::vector<int32_t>{3, 6, 9}));
    // Another kind: never.
    u->HandleMessage(OM_SELECT_GUN, 1);
    // The first gun's bullets are cleared away, since their tracers would fail the last check. Its
    // tenth enters later but carries none, 10 not being a multiple of 3.
    for (VBullet* b : all) b->Remove();
    Steps(10);
    for (VBullet* b : All<VBullet>()) EXPECT_EQ(b->tracer, 0);
}

TEST_F(Weapons, KindTwoGunsThrowFireballs)
{
    MapRecord r = Record();
    r.Set(0x104, 2);
    Make(r);
    soul->controlWord = CB_GUN;
    fixture.Step();
    fixture.Step();
    EXPECT_EQ(All<VFireBall>().size(), 1u);
    EXPECT_TRUE(All<VBullet>().empty());
}

TEST_F(Weapons, ALoopingGunStartsItsSoundOnceAndItsReleasePlaysOutAndDimsInTheSameStep)
{
    guns[0].weaponFlags = 0x2;
    Gunner* u = Make(Record());
    fixture.sources.MoveListener(u->motion.x, u->motion.y, 0, 0, 0);
    soul->controlWord = CB_GUN;
    // Shots fall at steps 1, 6 and 11, yet the emitter is made and the flash is lit a single time.
    Steps(12);
    EXPECT_GE(u->Fired('g').size(), 2u);
    EXPECT_EQ(Emitters("Gun0.0"), 1);
    const SoundEmitter* e = nullptr;
    for (int i = 0; i < fixture.sources.Count(); ++i)
        if (std::string(fixture.sources.Emitter(i).name) == "Gun0.0") e = &fixture.sources.Emitter(i);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->loop, 1);
    EXPECT_EQ(e->loopStart, 11);
    EXPECT_EQ(e->loopLength, 22);
    EXPECT_EQ(u->flashes, (std::vector<std::string>{"lit 0"}));
    fixture.sources.Update();
    const size_t playsBefore = fixture.sound.plays.size();
    ASSERT_GT(playsBefore, 0u);
    const SoundHandle voice = fixture.sound.plays.back().handle;

    soul->controlWord = 0;
    // The counter expected after exactly one step, compared at the end to show that the release
    // took no more.
    const uint32_t released = fixture.world().frameCounter + 1;
    fixture.Step();
    // The emitter goes at once, but its voice is left one last pass instead of being stopped.
    EXPECT_EQ(Emitters("Gun0.0"), 0);
    EXPECT_EQ(fixture.sound.voices[voice].loops, 1); // plays out
    EXPECT_TRUE(fixture.sound.stops.empty());
    EXPECT_EQ(u->flashes, (std::vector<std::string>{"lit 0", "dimmed 0"}));
    EXPECT_EQ(u->gunFiring, -1);
    EXPECT_EQ(u->gunSound, -1);
    EXPECT_EQ(fixture.world().frameCounter, released);
}

TEST_F(Weapons, ANegativeGunStopsTheSoundAtOnceAndAPlainGunEndsTheLoopingOne)
{
    guns[0].weaponFlags = 0x2;
    Gunner* u = Make(Record());
    fixture.sources.MoveListener(u->motion.x, u->motion.y, 0, 0, 0);
    soul->controlWord = CB_GUN;
    fixture.Step();
    fixture.sources.Update();
    const SoundHandle voice = fixture.sound.plays.back().handle;
    // Slot -1 fires nothing and cuts the voice off, unlike a release of the trigger, which lets it
    // play out.
    EXPECT_EQ(u->FireGun(-1), 0);
    EXPECT_EQ(fixture.sound.stops, (std::vector<SoundHandle>{voice}));
    EXPECT_EQ(u->flashes, (std::vector<std::string>{"lit 0", "dimmed 0"}));

    // Switched to a plain gun while firing: the flash of the looping one goes.
    Steps(5);
    // The first shot was at step 1, so the five steps just taken reach the next one at step 6, and
    // gun 0 is firing again.
    ASSERT_EQ(u->gunFiring, 1);
    u->HandleMessage(OM_SELECT_GUN, 1);
    fixture.Step();
    EXPECT_EQ(u->gunFiring, -1);
    EXPECT_EQ(u->flashes.back(), "dimmed 0");
}

} // namespace
} // namespace worldtest
