// Palette fades paced by a tick word that a timer slot advances on the
// hand-fired headless clock, the grey palette and the F1 hook.
#include "frontend/menus/palette_fade.h"

#include "engine/system/engine_context.h"
#include "engine/system/timers.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

std::atomic<int32_t> g_tick{0};
int g_softTimerRuns = 0;
std::vector<int> g_shown; // the red of entry 0 before each wait
PaletteSystem* g_palette = nullptr;

class PaletteFadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        InitTimers(9);
        AddTimerSlot([](int32_t n) { g_tick += n; }, 1);
        uint8_t source[256 * 3] = {};
        source[0] = 255;
        palette_.SetSource(source, 256);
        g_palette = &palette_;
        SetGamePalette(&palette_);
        g_shown.clear();
        g_softTimerRuns = 0;
        SetIdleHook([] {
            g_shown.push_back(g_palette->Current()[0]);
            platform::FireTimerTicks(1);
        });
    }
    void TearDown() override
    {
        SetIdleHook(nullptr);
        SetGamePalette(nullptr);
        ShutdownTimers();
    }

    // What entry 0 shows at each level.
    static std::vector<int> Shown(const std::vector<int>& levels)
    {
        std::vector<int> out;
        for (int level : levels) out.push_back((255 * level + 128) >> 8);
        return out;
    }

    ScopedEngineContext context_;
    PaletteSystem palette_;
};

TEST_F(PaletteFadeTest, EachLevelTakesOneTickAndTheLastIsExact)
{
    struct Case {
        int32_t steps;
        int32_t direction;
        std::vector<int> levels;
    };
    const std::vector<Case> cases = {
        {1, 1, {0, 256}},
        {1, 0, {256, 0}},
        {0, 1, {0, 256}}, // fewer than one step counts as one
        {-3, 2, {256, 0}},
        {8, 1, {0, 32, 64, 96, 128, 160, 192, 224, 256}},
        {8, 0, {256, 224, 192, 160, 128, 96, 64, 32, 0}},
        // 12 steps of 21 would stop at 252: the last level is full.
        {12, 1, {0, 21, 42, 63, 84, 105, 126, 147, 168, 189, 210, 231, 256}},
        {12, 0, {256, 235, 214, 193, 172, 151, 130, 109, 88, 67, 46, 25, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps " << c.steps << " direction " << c.direction);
        palette_.Fade(c.direction == 1 ? 256 : 0, 0);
        g_shown.clear();
        g_tick = 5; // cleared before the first level
        RunPaletteFade(c.steps, c.direction, &g_tick);
        EXPECT_EQ(g_tick.load(), 0);
        // One wait before each level: the shown values are those before it.
        ASSERT_EQ(g_shown.size(), c.levels.size());
        std::vector<int> before = Shown(c.levels);
        before.pop_back();
        before.insert(before.begin(), c.direction == 1 ? 255 : 0);
        EXPECT_EQ(g_shown, before);
        EXPECT_EQ(palette_.Current()[0], Shown({c.levels.back()})[0]);
    }
}

TEST_F(PaletteFadeTest, NoSoftTimerRunsWhileItFades)
{
    static const int32_t enabled = 1;
    AddSoftTimer([](int32_t) { ++g_softTimerRuns; }, &enabled, 1);
    RunPaletteFade(8, 1, &g_tick);
    EXPECT_EQ(g_softTimerRuns, 0);
    PollPoint();
    EXPECT_EQ(g_softTimerRuns, 1);
}

TEST_F(PaletteFadeTest, GreyPaletteWeighsTheSourceAndStopsAtItsEnd)
{
    const uint8_t source[] = {63, 63, 63, 10, 20, 30, 63, 0, 0};
    palette_.SetSource(source, 3);
    std::vector<uint8_t> grey(5 * 3, 0xAA);
    MakeGreyPalette(grey.data(), 5);
    // (3r + 2g + b) / 6 of the components times 4.
    const std::vector<uint8_t> want = {252, 252, 252, 66, 66, 66, 126, 126, 126, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(grey, want);
    ShowHelpScreen(); // returns at once
}

} // namespace
