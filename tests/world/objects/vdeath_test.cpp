// Wrecks in the fixture world: the falling helicopter wreck's soul and its
// motion words, the smoke, frames and shadow of its 100 steps, the crash
// picture left on the ground, and a wreck torn down before it landed.
#include "world/objects/vdeath.h"

#include "common/fixed.h"
#include "support/fixture_world.h"
#include "support/hero_fixture.h"
#include "support/test_units.h"
#include "world/ai/air_death_soul.h"
#include "world/painters/object_painters.h"
#include "world/painters/static_painters.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace worldtest {
namespace {

// Drives a falling wreck step by step from the motion of a helicopter that itself stays outside
// the world. Fall builds the wreck, the first fixture.Step inserts it and later ones let it think,
// and fixture.Paint brings its painters into the view that Painters searches. The helicopter keeps
// its start position, so a test can measure the flight against it.
class Wrecks : public ::testing::Test {
protected:
    Wrecks()
    {
        LoadHeroResources(fixture);
        pars = CurrentGameTables().objectsPars[0];
        helicopter = std::make_unique<TestAirUnit>(nullptr, record.bytes.data(), &pars, nullptr);
        helicopter->motion.x = IntToFixed(300);
        helicopter->motion.y = IntToFixed(200);
        helicopter->motion.heading = IntToFixed(64);
        helicopter->altitudeBody.x = IntToFixed(80);
    }
    // The helicopter goes first, while the parameters and the record it was built from still
    // exist.
    ~Wrecks() override { helicopter.reset(); }

    DeathMotion Motion()
    {
        DeathMotion m;
        m.body = &helicopter->motion;
        m.forward = helicopter->forwardEntry;
        m.strafe = helicopter->strafeEntry;
        m.turn = helicopter->turnEntry;
        m.altitudeBody = &helicopter->altitudeBody;
        m.altitudeEntry = helicopter->altitudeEntry;
        return m;
    }
    VDeathAir* Fall()
    {
        return new VDeathAir(fixture.objects.get(), &pars, Motion(), helicopter->motion.x + IntToFixed(160),
                             helicopter->motion.y + IntToFixed(160), "HeroShip.Blow");
    }
    template <class T>
    std::vector<T*> Painters()
    {
        std::vector<T*> out;
        for (Painter* p = fixture.view->First(); p; p = p->next)
            if (auto* t = dynamic_cast<T*>(p)) out.push_back(t);
        return out;
    }
    // Compares addresses without reading through o, so it may be asked about an object that has
    // already been freed.
    bool Alive(VOSObject* o)
    {
        for (VOSObject* p = fixture.objects->First(); p; p = p->next)
            if (p == o) return true;
        return false;
    }

    FixtureWorld fixture;
    ObjectPars pars;
    MapRecord record = UnitRecord(0, 0);
    std::unique_ptr<TestAirUnit> helicopter;
};

TEST_F(Wrecks, TheWrecksSoulSetsTheDriftAndSinkWordsAndEndsAtItsHundredthThink)
{
    ObjectPars p = pars;
    PhysBody body, altitude;
    body.x = IntToFixed(300);
    body.y = IntToFixed(200);
    altitude.x = IntToFixed(80);
    int32_t word = 0x10000;
    // The distance is spread over 100 steps: 160 * 65536 / 100 = 104857, or 0x19999. The y
    // distance is negative here, yet the words come out positive.
    auto* soul = new AirDeathSoul(&word, &p, body.x + IntToFixed(160), body.y - IntToFixed(160), &body, &altitude);
    EXPECT_EQ(p.At(0x00), 0x19999);
    EXPECT_EQ(p.At(0x08), 0x19999);
    EXPECT_EQ(p.At(0x20), 0x19999);
    EXPECT_EQ(p.At(0x28), 0x19999);
    EXPECT_EQ(p.At(0x2C), IntToFixed(80) / 100);
    EXPECT_EQ(p.At(0x30), IntToFixed(80) / 100);
    EXPECT_EQ(p.At(0x04), pars.At(0x04)); // the other words stay
    // Bits 0x8004 are added, and the 0x10000 that was there stays.
    EXPECT_EQ(word, 0x18004);
    for (int think = 1; think < 100; ++think) ASSERT_EQ(soul->Think(nullptr), 0) << think;
    // No delete follows, and soul must not be used past this call.
    EXPECT_EQ(soul->Think(nullptr), 1); // and it has released itself
}

TEST_F(Wrecks, AFallingWreckBurnsSmokesAndSinksThenLeavesItsPictureOnTheGround)
{
    VDeathAir* wreck = Fall();
    fixture.Step(); // inserted
    fixture.Paint();
    auto pictures = Painters<MatrixPainter_OS>();
    ASSERT_EQ(pictures.size(), 1u);
    MatrixPainter_OS* picture = pictures[0];
    EXPECT_STREQ(picture->name, "HeroShip.Blow");
    EXPECT_EQ(picture->priority, 0x1000);
    EXPECT_EQ(picture->altitude, IntToFixed(10) + IntToFixed(4));
    EXPECT_EQ(wreck->controlWord, CB_FORWARD | CB_DOWN);

    // A cloud can stay in the view over several paints; the set counts it once.
    std::set<StaticPainterA*> smokes;
    int32_t lastAltitude = wreck->altitudeBody.x;
    // Stops one short of the end, since the hundredth think takes the wreck away.
    for (int step = 1; step <= 99; ++step) {
        fixture.Step();
        fixture.Paint();
        ASSERT_TRUE(Alive(wreck)) << step;
        EXPECT_EQ(wreck->counter, step);
        // The frame moves on at every fourth step: 0 for steps 1 to 3, 1 from step 4, 24 at step
        // 99.
        EXPECT_EQ(wreck->frameMatrix.cells[0], static_cast<uint8_t>(step / 4));
        EXPECT_EQ(picture->altitude, WreckShadowAltitude(wreck->altitudeBody.x));
        EXPECT_LE(wreck->altitudeBody.x, lastAltitude);
        lastAltitude = wreck->altitudeBody.x;
        for (StaticPainterA* smoke : Painters<StaticPainterA>()) {
            if (std::string(smoke->name) != "SmokeCloud0" || smoke->level != 0x90) continue;
            smokes.insert(smoke);
        }
    }
    EXPECT_EQ(smokes.size(), 3u); // at 32, 64 and 96, each where it was made
    // An even sink of 80 / 100 a step leaves 0.8 after 99 steps, so the limit of 2 allows some
    // slack.
    EXPECT_LT(wreck->altitudeBody.x, IntToFixed(2));
    // Heading 64 flies up the screen, about 1.6 pixels a step.
    EXPECT_NEAR(wreck->body.y, helicopter->motion.y - IntToFixed(158), IntToFixed(3));
    // Taken now because the wreck is gone by the time the crash picture is compared.
    const Fixed x = wreck->body.x, y = wreck->body.y;
    const int32_t heading = WrapAngle256(FixedRound(wreck->body.heading));

    fixture.Step(); // the 100th think
    fixture.Step();
    EXPECT_FALSE(Alive(wreck));
    fixture.Paint();
    auto crashes = Painters<StaticPainterS>();
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_STREQ(crashes[0]->name, "HeroShip.Blow");
    EXPECT_EQ(crashes[0]->priority, 0xFFF);
    EXPECT_EQ(crashes[0]->clock.period, 4u);
    EXPECT_LT(crashes[0]->clock.hold, 0);
    EXPECT_EQ(crashes[0]->heading, heading);
    // Four pixels of tolerance, since the wreck may still move by about 1.6 pixels after x and y
    // were read.
    EXPECT_NEAR(crashes[0]->x, x, 0x40000);
    EXPECT_NEAR(crashes[0]->y, y, 0x40000);
    EXPECT_TRUE(Painters<MatrixPainter_OS>().empty());
}

TEST_F(Wrecks, AWreckTornDownBeforeItLandedReleasesItsSoul)
{
    VDeathAir* wreck = Fall();
    fixture.Step();
    // 40 thinks are well short of 100, so the wreck still holds its soul when Remove is called.
    for (int i = 0; i < 40; ++i) fixture.Step();
    ASSERT_NE(wreck->soul, nullptr);
    wreck->Remove();
    fixture.Step();
    EXPECT_FALSE(Alive(wreck)); // the sanitizer's leak check sees the soul freed
    // One never inserted goes with the object system.
    Fall();
}

} // namespace
} // namespace worldtest
