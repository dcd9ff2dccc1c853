// Bonuses in the fixture world: what each kind offers, the taken, waiting
// and announced phases of a map bonus, dropped bonuses, what an armed unit's
// contact collector takes and how its timers run out, its drops and respawn
// nest, and the dead player's placeholder.
#include "world/objects/devices/vbonus.h"

#include "common/fixed.h"
#include "support/fixture_world.h"
#include "support/test_units.h"
#include "world/data/map_objects.h"
#include "world/objects/collision_parts.h"
#include "world/objects/devices/vdummy.h"
#include "world/objects/devices/vnest.h"

#include <gtest/gtest.h>

#include <string>

namespace worldtest {
namespace {

ObjectPars Pars(const ObjectParsWords& words)
{
    ObjectPars p;
    for (size_t i = 0; i < words.size(); ++i) p.words[i] = words[i];
    return p;
}

MapRecord BonusRecord(int32_t x, int32_t y, int32_t kind, int32_t amount, int32_t respawn, int32_t invisible = 0)
{
    MapRecord r(MAP_BONUS);
    r.Set(0x08, x).Set(0x0C, y).Set(0x18, -1).Set(0x28, kind).Set(0x2C, amount).Set(0x30, respawn).Set(0x34, invisible);
    return r;
}

// Something that offers a bonus of any kind and counts how often it is taken.
class Offering : public VObjectL {
public:
    // It passes kind and amount on raw, unlike VBonus, which reports kind 40 as kind 32 with 40.
    Offering(VOS_System* system, int32_t kind, int32_t amount) : VObjectL(system), kind(kind), amount(amount) {}
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code == OM_GET_BONUS) {
            ++asked;
            *reinterpret_cast<BonusOffer*>(argument) = {kind, amount};
            return 1;
        }
        // The running count is the answer, so each take answers nonzero and a second take would
        // show up as 2.
        if (code == OM_TAKE_BONUS) return ++taken;
        return VObjectL::HandleMessage(code, argument);
    }
    int32_t kind, amount, asked = 0, taken = 0;
};

class Bonuses : public ::testing::Test {
protected:
    Bonuses() { LoadUnitResources(fixture); }

    // A player's craft (contact collector) at (x, y), with or without a
    // status bar.
    TestWaterUnit* Collector(int32_t x, int32_t y, bool statusBar = true, MapRecord r = UnitRecord(0, 0))
    {
        // The collector flag is OR-ed into the record's word at 0x04, so flags a test has already
        // set there survive. The record comes in by value, and the caller's copy stays as it was.
        r.Set(0x08, x).Set(0x0C, y).Set(0x04, RecordWord(r.bytes.data(), 0x04) | UF_CONTACT_COLLECTOR);
        auto* soul = new ScriptedSoul(0);
        // The status bar is attached before the unit is built. Without one the unit plays the part
        // of a craft that has no display here, which changes how invisibility is handled.
        if (statusBar) soul->controls.statusBar = &fixture.statusBar;
        return new TestWaterUnit(fixture.objects.get(), r.bytes.data(), &pars, soul);
    }
    VBonus* MapBonus(int32_t x, int32_t y, int32_t kind, int32_t amount, int32_t respawn)
    {
        MapRecord r = BonusRecord(x, y, kind, amount, respawn);
        return static_cast<VBonus*>(BuildBonus(fixture.objects.get(), r.bytes.data(), nullptr, nullptr));
    }
    // Only addresses are compared and `o` is never followed, so this may be asked about an object
    // that has already been deleted.
    bool Alive(VOSObject* o)
    {
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (p == o) return true;
        return false;
    }
    template <class T>
    int Count()
    {
        // The cast also matches classes derived from T, since it yields null only for unrelated
        // objects.
        int n = 0;
        for (VOSObject* p = fixture.objects->First(); p; p = p->next) n += dynamic_cast<T*>(p) != nullptr;
        return n;
    }
    // Counts every emitter started under this name so far. Earlier sounds stay in the count, so a
    // test that wants one new sound must note the number beforehand.
    int Sounds(const std::string& name)
    {
        int n = 0;
        for (int i = 0; i < fixture.sources.Count(); ++i) n += name == fixture.sources.Emitter(i).name;
        return n;
    }
    BonusOffer Offer(VOSObject* b, intptr_t* answer = nullptr)
    {
        // The -7 values show through when the bonus answers without filling in an offer, so a
        // missing answer cannot pass for kind 0 or amount 0.
        BonusOffer o{-7, -7};
        const intptr_t a = b->HandleMessage(OM_GET_BONUS, reinterpret_cast<intptr_t>(&o));
        if (answer) *answer = a;
        return o;
    }

    FixtureWorld fixture;
    ObjectPars pars = Pars(TestUnitPars());
};

TEST_F(Bonuses, EveryKindOffersWhatItsRowSays)
{
    struct Row {
        int32_t kind, amount, reportedKind, reportedAmount;
    };
    // Columns are the kind and amount built, then the kind and amount reported. Kinds 0 and 1
    // report 1296 whatever amount they were given, 32 to 34 and 40 carry fixed amounts of health,
    // and 48 built with 0 reports 4. Kinds such as 2, 31, 51 and -1 pass through as they are.
    const Row rows[] = {
        {0, 0, 0, 1296},   {1, 4320, 1, 1296}, {2, 77, 2, 77},    {4, 1, 4, 1},     {5, 9, 32, 110},
        {32, 9, 32, 110},  {33, 9, 32, 20},    {34, 0, 32, 10},   {40, 0, 32, 40},  {47, 3, 32, 3},
        {48, 0, 48, 4},    {51, 12, 51, 12},   {52, 0, 52, 0},    {31, 5, 31, 5},   {-1, 2, -1, 2},
    };
    for (const Row& row : rows) {
        auto* b = new VBonus(fixture.objects.get(), row.kind, row.amount, 100, 100, -1, 1);
        intptr_t answer = 0;
        const BonusOffer o = Offer(b, &answer);
        EXPECT_EQ(answer, 1) << row.kind;
        EXPECT_EQ(o.kind, row.reportedKind) << row.kind;
        EXPECT_EQ(o.amount, row.reportedAmount) << row.kind;
    }
    // Kind 5 becomes 32 for good.
    auto* five = new VBonus(fixture.objects.get(), 5, 0, 100, 100, -1, 1);
    // This first request is what rewrites the kind. The second one below therefore starts from 32
    // and has to give the same 110.
    Offer(five);
    EXPECT_EQ(five->kind, 32);
    EXPECT_EQ(Offer(five).amount, 110);
}

TEST_F(Bonuses, TheMapsRespawnValueWithItsStandIns)
{
    EXPECT_EQ(BonusRespawnDelay(0), 8741);
    EXPECT_EQ(BonusRespawnDelay(2160), 8741);
    EXPECT_EQ(BonusRespawnDelay(300), 401);
    EXPECT_EQ(BonusRespawnDelay(-1), 100);
}

TEST_F(Bonuses, AMapBonusTakenComesBackAfterItsDelayAnnouncedAHundredStepsAhead)
{
    // 0 and 2160 stand for the same delay, so both rounds must keep exactly the same timetable.
    for (int32_t respawn : {0, 2160}) {
        VBonus* b = MapBonus(200, 120, 32, 0, respawn);
        fixture.Step();
        int32_t target[3] = {};
        ASSERT_EQ(b->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target)), 1);
        EXPECT_EQ(target[0], IntToFixed(200));
        EXPECT_EQ(target[1], IntToFixed(120));
        EXPECT_EQ(b->HandleMessage(OM_GET_MEDIUM, 0), 5);
        EXPECT_EQ(b->HandleMessage(OM_GET_ALTITUDE, 0), kFixedOne);

        const uint32_t taken = FrameCounter();
        // Both counts are read anew in each round because the sounds of the round before are still
        // included.
        const int up = Sounds("SFX.Game_BONUS_UP"), on = Sounds("SFX.Game_BONUS_ON");
        EXPECT_EQ(b->HandleMessage(OM_TAKE_BONUS, 0), 1);
        EXPECT_EQ(Sounds("SFX.Game_BONUS_UP"), up + 1);
        uint32_t available = 0, announced = 0;
        // The limit of 9000 steps lies past the expected 8741, so a bonus that never returns ends
        // the loop with `available` at 0 and fails below instead of hanging.
        while (FrameCounter() < taken + 9000 && !available) {
            fixture.Step();
            intptr_t answer = 0;
            Offer(b, &answer);
            if (answer) available = FrameCounter();
            if (!announced && Sounds("SFX.Game_BONUS_ON") > on) announced = FrameCounter();
            b->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target));
            // 0xFF380000 is -200.0 in 16.16 fixed point, the x a waiting bonus reports as its
            // target.
            const bool offMap = target[0] == static_cast<int32_t>(0xFF380000u);
            // Compared in both directions: off the map through step 8641, the step of the
            // announcement, and back from 8642 on. The target thus returns 99 steps before the
            // bonus can be taken at 8741.
            EXPECT_EQ(offMap, FrameCounter() <= taken + 8641) << FrameCounter() - taken;
            if (FrameCounter() == taken + 1) {
                // The body is parked at x = -1024 less its half width of 16, so nothing on the map
                // can touch a bonus that is waiting.
                EXPECT_EQ(b->body->rect.x, -1024 - 16);
            }
        }
        EXPECT_EQ(available, taken + 8741);
        EXPECT_EQ(announced, taken + 8641);
        EXPECT_EQ(b->body->rect.x, 200 - 16);
        // The bonus is cleared away before the next round builds another at the same place.
        b->Remove();
        fixture.Step();
    }
}

TEST_F(Bonuses, ADroppedBonusIsGoneTheStepAfterItWasTaken)
{
    auto* b = new VBonus(fixture.objects.get(), 48, 3, 50, 50, -1, 0);
    fixture.Step();
    b->HandleMessage(OM_TAKE_BONUS, 0);
    // Starts at 1 so that the 0 expected below must come from the bonus. A taken bonus stops
    // offering at once, although it leaves the world only with the next step.
    intptr_t answer = 1;
    Offer(b, &answer);
    EXPECT_EQ(answer, 0);
    fixture.Step();
    EXPECT_FALSE(Alive(b));
    EXPECT_EQ(Count<VBonus>(), 0);
}

TEST_F(Bonuses, TheCollectorTakesEachKindByTheUnitsRules)
{
    // Rocket slots: two, of weapons 2 and 1, 98 and 5 rockets.
    MapRecord r = UnitRecord(0, 0);
    // The block at 0x100 of the record turns up as `u->weapons`: 0x34 holds the number of slots,
    // 0x38 and 0x3C their weapons, 0x48 and 0x4C their rockets.
    r.Set(0x104, 0).Set(0x100 + 0x34, 2).Set(0x100 + 0x38, 2).Set(0x100 + 0x3C, 1).Set(0x100 + 0x48, 98).Set(0x100 + 0x4C, 5);
    TestWaterUnit* u = Collector(300, 300, true, r);
    fixture.services.own().texts[15] = "HEALTH";
    fixture.services.own().texts[16] = "ROCKETS";
    fixture.Step();
    struct Case {
        const char* what;
        int32_t kind, amount, health;
        bool taken;
        int32_t healthAfter;
    };
    // Health is 16.16 fixed point with a maximum of 100 (0x640000). 10 + 30 gives 40 (0x280000),
    // and 50 + 95 is cut to 100. Refusal needs health exactly at the maximum: at 112 (0x700000)
    // the bonus is taken and health falls to 100.
    const Case cases[] = {
        {"health at full is refused", 32, 30, 0x640000, false, 0x640000},
        {"health 10 + 30 of 100", 32, 30, 0xA0000, true, 0x280000},
        {"health capped", 32, 95, 0x320000, true, 0x640000},
        {"health above the parameters is taken and capped", 32, 1, 0x700000, true, 0x640000},
        {"kind 40 is nothing", 40, 9, 0x320000, false, 0x320000},
    };
    for (const Case& c : cases) {
        u->think.health = c.health;
        auto* o = new Offering(fixture.objects.get(), c.kind, c.amount);
        // OnCollide answers 1 whenever something was offered, even if the unit refuses it. Whether
        // it was taken can be seen only from `taken`.
        EXPECT_EQ(u->OnCollide(o), 1) << c.what;
        EXPECT_EQ(o->taken, c.taken ? 1 : 0) << c.what;
        EXPECT_EQ(u->think.health, c.healthAfter) << c.what;
    }
    // Rockets of weapon 1 go to slot 1, of weapon 2 to slot 0 (at most 99);
    // weapon 3 has no slot.
    auto* one = new Offering(fixture.objects.get(), 49, 4);
    u->OnCollide(one);
    EXPECT_EQ(u->weapons.At(0x4C), 9);
    auto* two = new Offering(fixture.objects.get(), 50, 4);
    u->OnCollide(two);
    EXPECT_EQ(u->weapons.At(0x48), 99);
    auto* three = new Offering(fixture.objects.get(), 51, 4);
    u->OnCollide(three);
    EXPECT_EQ(three->taken, 0);
    EXPECT_EQ(one->taken + two->taken, 2);
    // Nothing offered: 0.
    auto* none = new VBonus(fixture.objects.get(), 32, 0, 0, 0, -1, 1);
    none->HandleMessage(OM_TAKE_BONUS, 0);
    EXPECT_EQ(u->OnCollide(none), 0);

    // One message for each bonus taken: three of health, two of rockets. The refused and unusable
    // offers leave no line.
    const std::vector<std::string> expected = {"AddMessage HEALTH||200|0", "AddMessage HEALTH||200|0",
                                               "AddMessage HEALTH||200|0", "AddMessage ROCKETS||200|0",
                                               "AddMessage ROCKETS||200|0"};
    EXPECT_EQ(fixture.statusBar.log, expected);
}

TEST_F(Bonuses, TwoSpeedBonusesMultiplyTwiceAndTheBackupComesBackWhenTheTimerEnds)
{
    TestWaterUnit* u = Collector(300, 300);
    fixture.services.own().texts[343] = "FAST";
    fixture.Step();
    auto* a = new Offering(fixture.objects.get(), 3, 10);
    auto* b = new Offering(fixture.objects.get(), 3, 5);
    u->OnCollide(a);
    u->OnCollide(b);
    // The durations add up, 10 + 5, while each bonus multiplies the speeds by 1.5, together 2.25.
    EXPECT_EQ(u->bonusTimers[3], 15);
    EXPECT_EQ(fixture.statusBar.log, (std::vector<std::string>(2, "AddMessage FAST||200|0")));
    EXPECT_EQ(u->parameters.At(0x04), 0x48000); // 2.0 x 2.25
    EXPECT_EQ(u->parameters.At(0x10), 0x12000);
    EXPECT_EQ(u->parameters.At(0x3C), 0x640000); // past the speeds: untouched
    // After 14 of the 15 steps the higher speed must still hold in full, since it ends only when
    // the timer reaches 0.
    for (int i = 0; i < 14; ++i) fixture.Step();
    EXPECT_EQ(u->bonusTimers[3], 1);
    EXPECT_EQ(u->parameters.At(0x04), 0x48000);
    fixture.Step();
    EXPECT_EQ(u->bonusTimers[3], 0);
    // Back to 2.0, the value before the first bonus. Had the second bonus saved its own backup,
    // 3.0 would come back here.
    EXPECT_EQ(u->parameters.At(0x04), 0x20000);
}

TEST_F(Bonuses, TheInvisibilityTimerLinksTheViewOnlyOneWay)
{
    // Without a status bar: linked when taken, left so when it runs out.
    TestWaterUnit* remote = Collector(300, 300, false);
    TestWaterUnit* local = Collector(100, 100, true);
    fixture.Step();
    remote->OnCollide(new Offering(fixture.objects.get(), 1, 2));
    local->OnCollide(new Offering(fixture.objects.get(), 1, 2));
    EXPECT_EQ(remote->viewed, 1);
    EXPECT_EQ(local->viewed, 0);
    // Set by hand so that the end of the timer has something to clear. Only the unit with a status
    // bar goes back to 0.
    local->viewed = 1;
    remote->viewed = 1;
    fixture.Step();
    fixture.Step();
    EXPECT_EQ(local->viewed, 0);
    EXPECT_EQ(remote->viewed, 1);
    EXPECT_EQ(local->bonusTimers[1], 0);
}

TEST_F(Bonuses, ATouchedBonusIsTakenOnceAndOneThatIsRefusedIsNotAskedAgain)
{
    VBonus* health = MapBonus(300, 300, 32, 0, 300);
    auto* other = new Offering(fixture.objects.get(), 40, 1);
    TestWaterUnit* u = Collector(300, 300);
    fixture.Step(); // inserted
    u->think.health = 0x320000;
    for (int i = 0; i < 5; ++i) fixture.Step();
    // A map bonus of kind 32 gives 110, so health goes from 50 straight to the cap of 100.
    EXPECT_EQ(u->think.health, 0x640000);
    // A respawn value of 300 means a delay of 401, so a countdown begun within the last five steps
    // still stands above 390.
    EXPECT_GT(health->display.height, 390);
    EXPECT_EQ(other->asked, 0); // it has no body
    EXPECT_EQ(fixture.statusBar.log.size(), 1u);
}

TEST_F(Bonuses, ADyingUnitDropsItsKindsAroundItAndLeavesARespawnNest)
{
    MapRecord r = UnitRecord(200, 100);
    // The word at 0x98 holds four kinds, one to a byte. Here only the low byte, 0x20, is below
    // 0x60, so one bonus of kind 32 drops with the amount from 0x9C. 0x94 is the respawn delay and
    // 0xCC the id behind the nest's template.
    r.Set(0x04, UF_DROPS_BONUSES).Set(0x98, static_cast<int32_t>(0xFFFFFF20u)).Set(0x9C, 7).Set(0x94, 1).Set(0xCC, 42);
    auto* soul = new ScriptedSoul;
    auto* u = new TestWaterUnit(fixture.objects.get(), r.bytes.data(), &pars, soul);
    fixture.Step();
    u->think.health = 0;
    // The first step lets the unit die and leave its drops and nest, the second inserts them.
    fixture.Step();
    fixture.Step();
    ASSERT_FALSE(Alive(u));
    ASSERT_EQ(Count<VBonus>(), 1);
    ASSERT_EQ(Count<VNest>(), 1);
    for (VOSObject* p = fixture.objects->First(); p; p = p->next) {
        if (auto* b = dynamic_cast<VBonus*>(p)) {
            EXPECT_EQ(b->kind, 32);
            EXPECT_EQ(b->amount, 7);
            EXPECT_EQ(b->display.x, 216);
            EXPECT_EQ(b->display.y, 116);
            EXPECT_EQ(b->respawnDelay, -1);
            EXPECT_NE(b->picture, nullptr);
        }
        if (auto* n = dynamic_cast<VNest*>(p)) {
            ASSERT_EQ(n->n, 1);
            // A respawn delay of 1 stands for 2000 steps. Other values are used as they are, like
            // the 300 further down.
            EXPECT_EQ(n->entries[0].delay, 2000);
            EXPECT_EQ(n->entries[0].templateId, 42 + 0x100000);
            EXPECT_EQ(n->requiredState, 0u);
            EXPECT_EQ(n->flags, 0u);
        }
    }
    // Every byte below 0x60 drops, each at its corner.
    MapRecord four = UnitRecord(200, 100);
    // From the low byte up, 0x21 is kind 33 at (+16, +16), 0x30 is 48 at (+16, -16), 0x00 is 0 at
    // (-16, +16) and 0x5F is 95 at (-16, -16). A zero byte is a kind like the others and does not
    // mean empty.
    four.Set(0x04, UF_DROPS_BONUSES).Set(0x98, 0x5F003021).Set(0x94, 300);
    auto* v = new TestWaterUnit(fixture.objects.get(), four.bytes.data(), &pars, new ScriptedSoul);
    fixture.Step();
    v->think.health = 0;
    fixture.Step();
    fixture.Step();
    std::vector<std::string> drops;
    for (VOSObject* p = fixture.objects->First(); p; p = p->next)
        if (auto* b = dynamic_cast<VBonus*>(p); b && b->kind != 32)
            drops.push_back(std::to_string(b->kind) + "@" + std::to_string(b->display.x) + "," +
                            std::to_string(b->display.y));
    EXPECT_EQ(drops, (std::vector<std::string>{"95@184,84", "0@184,116", "48@216,84", "33@216,116"}));
    int nests = 0;
    for (VOSObject* p = fixture.objects->First(); p; p = p->next)
        if (auto* n = dynamic_cast<VNest*>(p)) nests += n->entries[0].delay == 300;
    EXPECT_EQ(nests, 1);
}

TEST_F(Bonuses, AUnitRemovedQuietlyDropsNothingAndLeavesNoNest)
{
    MapRecord r = UnitRecord(200, 100);
    r.Set(0x04, UF_DROPS_BONUSES).Set(0x98, 0x20202020).Set(0x94, 5);
    auto* soul = new ScriptedSoul;
    // The soul ends the unit here and health never reaches 0, so neither the four kinds at 0x98
    // nor the respawn delay at 0x94 takes effect.
    soul->finishAt = 2;
    auto* u = new TestWaterUnit(fixture.objects.get(), r.bytes.data(), &pars, soul);
    for (int i = 0; i < 4; ++i) fixture.Step();
    EXPECT_FALSE(Alive(u));
    EXPECT_EQ(Count<VBonus>(), 0);
    EXPECT_EQ(Count<VNest>(), 0);
}

// ---- The placeholder ----

class CountingSoul : public Soul {
public:
    int32_t Think(ThinkBlock* block) override
    {
        // Counts only calls that bring a block. The placeholder has no think block to pass, so
        // this must stay 0.
        blocks += block != nullptr;
        return ++thinks >= finishAt ? 1 : 0;
    }
    // The flag lies outside the soul and can still be read after the soul has deleted itself.
    // `released` has to be set before any release, because it is followed without a check.
    void Release() override
    {
        *released = true;
        delete this;
    }
    int32_t thinks = 0, blocks = 0, finishAt = 1000;
    bool* released = nullptr;
};

TEST_F(Bonuses, ThePlaceholderKeepsItsSoulThinkingUntilItMovesOn)
{
    bool released = false;
    auto* soul = new CountingSoul;
    soul->released = &released;
    soul->finishAt = 3;
    auto* dummy = new VDummy(fixture.objects.get(), soul);
    fixture.Step(); // inserted
    fixture.Step();
    fixture.Step();
    // The inserting step does not think, so three steps make two thoughts. The third thought, in
    // the next step, reaches `finishAt` and answers 1.
    EXPECT_EQ(soul->thinks, 2);
    EXPECT_EQ(soul->blocks, 0);
    fixture.Step(); // answers 1: the soul has a new ship
    EXPECT_EQ(dummy->soul, nullptr);
    fixture.Step();
    EXPECT_FALSE(Alive(dummy));
    EXPECT_FALSE(released);
    // The placeholder let go of the soul without releasing it, so the test still owns it.
    delete soul;
}

TEST_F(Bonuses, APlaceholderRemovedOrNeverInsertedReleasesItsSoul)
{
    bool first = false, second = false;
    auto* a = new CountingSoul;
    a->released = &first;
    auto* dummy = new VDummy(fixture.objects.get(), a);
    fixture.Step();
    dummy->Remove();
    fixture.Step();
    EXPECT_TRUE(first);
    auto* b = new CountingSoul;
    b->released = &second;
    new VDummy(fixture.objects.get(), b); // the world goes before its insertion
    fixture.objects.reset();
    // The mission's own pointer would otherwise still lead to the world just destroyed.
    CurrentMission().objects = nullptr;
    EXPECT_TRUE(second);
}

} // namespace
} // namespace worldtest
