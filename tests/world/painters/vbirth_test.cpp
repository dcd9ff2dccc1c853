// The appearance flash: its levels over its 140 steps in both modes, its
// sound, and its end with its picture.
#include "world/painters/vbirth.h"

#include "support/painter_scene.h"
#include "world/painters/static_painters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace painterstest {
namespace {

// In mode 0 the level is 34 plus a share that shrinks with the countdown: 205 at 140, 110 at 75
// and 1 at 1. The two values of mode 1 are 254 less the same shares, 49 and 253. These levels stay
// below 0xFE and 0xFF, which draw as plain copies.
TEST(VBirthLevel, FromTheCountdownInBothModes)
{
    EXPECT_EQ(VBirth::LevelAt(140, 0), 239);
    EXPECT_EQ(VBirth::LevelAt(1, 0), 35);
    EXPECT_EQ(VBirth::LevelAt(140, 1), 49);
    EXPECT_EQ(VBirth::LevelAt(1, 1), 253);
    EXPECT_EQ(VBirth::LevelAt(75, 0), 34 + 110);
}

TEST(VBirth, FadesOverItsStepsWithItsSoundThenEnds)
{
    for (int32_t mode : {0, 1}) {
        PainterScene scene;
        auto* birth = new VBirth(scene.objects.get(), 0x140000, 0x1E0000, mode);
        StaticPainterA* flash = birth->picture;
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->level, 0xFE);
        EXPECT_EQ(flash->clock.loop, 1);
        scene.objects->FrameStep(); // inserted
        ASSERT_EQ(scene.sources.Count(), 1);
        EXPECT_STREQ(scene.sources.Emitter(0).name, mode == 0 ? "SFX.Game_TPOut" : "SFX.Game_TPIn");
        EXPECT_EQ(scene.sources.Emitter(0).loop, 0);
        scene.Paint();
        EXPECT_EQ(flash->picture.level, 0xFE) << "the plain transparent copy until the first level";

        std::vector<int> levels;
        for (int step = 0; step < 140; ++step) {
            ASSERT_EQ(birth->done, 0);
            scene.Steps(1);
            // PreStep sets the level from the countdown, so it is read here, before FrameStep. The
            // 140 values run from LevelAt(140) to LevelAt(1).
            scene.objects->PreStep();
            levels.push_back(flash->level);
            scene.objects->FrameStep();
            // Painting at every third step does not disturb the list, because the levels are read
            // from the painter and not from its picture.
            if (step % 3 == 0) scene.Paint();
        }
        EXPECT_EQ(levels.front(), mode == 0 ? 239 : 49);
        EXPECT_EQ(levels.back(), mode == 0 ? 35 : 253);
        for (size_t i = 1; i < levels.size(); ++i) {
            EXPECT_TRUE(mode == 0 ? levels[i] <= levels[i - 1] : levels[i] >= levels[i - 1]) << i;
        }
        // Done at its 140th step: gone from the objects, its flash from the view.
        scene.objects->FrameStep();
        EXPECT_EQ(scene.objects->First(), nullptr);
        // The view drops the flash at a paint, so its list is checked after one.
        scene.Paint();
        EXPECT_EQ(scene.view->First(), nullptr);
    }
}

} // namespace
} // namespace painterstest
