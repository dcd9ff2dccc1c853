// The status bar's update and tick in a frame where everything changes: the
// weapons, counters, life, target, clock, lights and bonus icons, with four
// owned messages whose markers follow their owners.
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "frontend/cockpit/status_bar.h"
#include "frontend/frontend_context.h"
#include "game/kept_map_data.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "support/cockpit_writer.h"
#include "support/fixture_world.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StatusBarUpdateAndTick(benchmark::State& state)
{
    worldtest::FixtureWorld fw;
    ResetPilots();
    CurrentPilot().options.resolution = 1;
    SetHighResGeometry();
    CurrentFrontend().sound = &fw.sound;
    fw.world().bonusFlag = 1;
    std::vector<uint8_t> rgb(2048 * 3, 7);
    PaletteSystem palette;
    palette.SetSource(rgb.data(), 2048);
    PaletteSystem* previous = SetGamePalette(&palette);
    vorn::test::ArchiveWriter archive;
    vorn::test::AddCockpitResources(archive);
    fw.resources.Open(archive, "cockpit.rta");
    KeptMapData kept;
    {
        CockpitStatusBar bar(1, &kept);
        bar.Arrange();
        std::vector<worldtest::ProbeObject*> owners;
        for (int i = 0; i < 4; ++i) owners.push_back(new worldtest::ProbeObject(fw.objects.get()));
        fw.Step();
        HudStatus s;
        int32_t n = 0;
        for (auto _ : state) {
            ++n;
            for (int i = 0; i < 4; ++i)
                if (bar.QueuedCount() < 4) bar.AddMessage(owners[size_t(i)], "unit", "in range", 3, i);
            s.gunKind = n % 11;
            s.rocketKind = (n + 1) % 11;
            s.rocketMode = n % 4;
            s.rocketSlot = n % 4;
            for (int i = 0; i < 4; ++i) s.ammunition[i] = n + i;
            s.life = 1 + n % 100;
            s.targetImage = n % 4;
            s.targetX = 100 + n % 50;
            s.targetLocked = n & 1;
            s.clockSeconds = n;
            s.light1 = s.light2 = s.aimingLine = n & 1;
            for (int i = 0; i < 5; ++i) s.bonusTimers[i] = (n + i) & 1;
            bar.Update(s);
            bar.Tick();
            fw.screenLayer->Unlock();
            fw.screenLayer->Lock();
        }
    }
    SetGamePalette(previous);
    ResetFrontend();
    SetLowResGeometry();
    ResetPilots();
}
BENCHMARK(BM_StatusBarUpdateAndTick);

} // namespace
