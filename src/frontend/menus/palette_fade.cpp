/*
 * Steps the shared game palette through fade levels in time with a timer's tick word, and derives
 * a grey table from the same palette's source; with no palette the fade still waits out its ticks,
 * while the grey copy leaves its destination untouched.
 */
#include "frontend/menus/palette_fade.h"

#include "engine/system/timers.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"

#include <algorithm>

void ShowHelpScreen() {}

void RunPaletteFade(int32_t steps, int32_t direction, std::atomic<int32_t>* tickWord)
{
    const int32_t n = steps < 1 ? 1 : steps;
    const int32_t step = 256 / n;
    const bool in = direction == 1;
    tickWord->store(0);
    for (int32_t k = 0; k <= n; ++k) {
        while (tickWord->load() == 0) IdleWaitWithoutPoll();
        int32_t level = in ? k * step : 256 - k * step;
        // 256 / n truncates: with n = 3 the step is 85 and k = 3 would give 255, so the last level
        // is set outright.
        if (k == n) level = in ? 256 : 0;
        if (PaletteSystem* palette = GetGamePalette()) palette->Fade(level, 0);
        tickWord->store(0);
    }
}

void MakeGreyPalette(uint8_t* destination, int32_t count)
{
    PaletteSystem* palette = GetGamePalette();
    if (!palette || !palette->Source()) return;
    const int64_t entries = count < 0 ? 0 : std::min<int64_t>(count, palette->SourceCount());
    const uint8_t* source = palette->Source();
    for (int64_t i = 0; i < entries; ++i) {
        const int32_t r = source[i * 3] * 4;
        const int32_t g = source[i * 3 + 1] * 4;
        const int32_t b = source[i * 3 + 2] * 4;
        const uint8_t grey = static_cast<uint8_t>((3 * r + 2 * g + b) / 6);
        destination[i * 3] = grey;
        destination[i * 3 + 1] = grey;
        destination[i * 3 + 2] = grey;
    }
}
