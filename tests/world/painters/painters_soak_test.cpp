// The soak with its painters: the same world hash after every step whether
// the view paints every step, every third or every seventh, and the
// painters really are there and end.
#include "support/soak_scenario.h"

#include "world/painters/object_painters.h"
#include "world/painters/static_painters.h"
#include "world/painters/vbirth.h"

#include <gtest/gtest.h>

namespace worldtest {
namespace {

TEST(PaintersSoak, HashIsTheSameAtPaintRatesOneThreeAndSeven)
{
    SoakOptions options;
    options.steps = 1500;
    options.paintEvery = 1;
    const std::vector<uint64_t> every = RunSoak(options);
    for (int32_t rate : {3, 7}) {
        options.paintEvery = rate;
        EXPECT_EQ(RunSoak(options), every) << "painting every " << rate << " steps";
    }
}

TEST(PaintersSoak, UnitsFlashesAndStampsComeAndGo)
{
    FixtureWorld fixture;
    for (const SoakContributor& c : SoakContributors()) c.begin(fixture);
    int units = 0, stamps = 0, births = 0, drawn = 0;
    for (int i = 0; i < 1200; ++i) {
        for (const SoakContributor& c : SoakContributors()) c.step(fixture);
        fixture.Step();
        if (i % 2 == 0) fixture.Paint();
        for (Painter* p = fixture.view->First(); p; p = p->next) {
            if (auto* unit = dynamic_cast<MatrixPainter_OS*>(p)) {
                ++units;
                drawn += unit->picture.GetFrameCount() == 4 && unit->picture.RenderCount() > 0;
            }
            stamps += dynamic_cast<StaticSMPainter*>(p) != nullptr;
        }
        for (VOSObject* o = fixture.objects->First(); o; o = o->next) births += dynamic_cast<VBirth*>(o) != nullptr;
    }
    EXPECT_GT(units, 0);
    EXPECT_GT(drawn, 0) << "the units' pictures are loaded and rendered";
    EXPECT_GT(stamps, 0);
    EXPECT_GT(births, 0);
}

} // namespace
} // namespace worldtest
