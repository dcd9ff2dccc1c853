// The status bar's update and tick in a frame where everything changes: the
// weapons, counters, life, target, clock, lights and bonus icons, with four
// owned messages whose markers follow their owners. And the small map at
// 640 x 480 with 64 markers moving and the map turning, drawn every frame.
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/rotate_screen.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "frontend/cockpit/small_map_markers.h"
#include "frontend/cockpit/status_bar.h"
#include "frontend/frontend_context.h"
#include "game/kept_map_data.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "support/cockpit_writer.h"
#include "support/fixture_world.h"
#include "support/frame_screen.h"

#include <benchmark/benchmark.h>

namespace {

// Each iteration changes the fields of a HudStatus from a running number, hands it to Update,
// calls Tick and lets the screen layer redraw through Unlock and Lock. Pilot, geometry, frontend
// and palette are global state, set before the bar is built and put back at the end.
void BM_StatusBarUpdateAndTick(benchmark::State& state)
{
    worldtest::FixtureWorld fw;
    ResetPilots();
    CurrentPilot().options.resolution = 1;
    SetHighResGeometry();
    CurrentFrontend().sound = &fw.sound;
    fw.world().bonusFlag = 1;
    // 2048 colours of three bytes each.
    std::vector<uint8_t> rgb(2048 * 3, 7);
    PaletteSystem palette;
    palette.SetSource(rgb.data(), 2048);
    // The palette is a local, so the one that was set before is kept here and put back before the
    // function returns.
    PaletteSystem* previous = SetGamePalette(&palette);
    vorn::test::ArchiveWriter archive;
    vorn::test::AddCockpitResources(archive);
    fw.resources.Open(archive, "cockpit.rta");
    KeptMapData kept;
    {
        // The inner block destroys the bar while the palette, the frontend's sound and the
        // high-resolution geometry it was built with are still in place.
        CockpitStatusBar bar(1, &kept);
        bar.Arrange();
        std::vector<worldtest::ProbeObject*> owners;
        for (int i = 0; i < 4; ++i) owners.push_back(new worldtest::ProbeObject(fw.objects.get()));
        fw.Step();
        HudStatus s;
        int32_t n = 0;
        for (auto _ : state) {
            ++n;
            // Tops the queue up to four messages, so those that have run out are replaced. With
            // two left, and each call adding one, the first two passes add and the other two find
            // the queue full.
            for (int i = 0; i < 4; ++i)
                if (bar.QueuedCount() < 4) bar.AddMessage(owners[size_t(i)], "unit", "in range", 3, i);
            // The remainders keep each value in a fixed range while it changes from frame to
            // frame: at n = 10 gunKind is 10 and rocketKind has wrapped to 0.
            s.gunKind = n % 11;
            s.rocketKind = (n + 1) % 11;
            s.rocketMode = n % 4;
            s.rocketSlot = n % 4;
            for (int i = 0; i < 4; ++i) s.ammunition[i] = n + i;
            // Runs from 1 to 100 and never reaches 0: n = 99 gives 100 and n = 100 gives 1.
            s.life = 1 + n % 100;
            s.targetImage = n % 4;
            s.targetX = 100 + n % 50;
            s.targetLocked = n & 1;
            s.clockSeconds = n;
            s.light1 = s.light2 = s.aimingLine = n & 1;
            // Neighbouring timers get opposite values and each one flips every frame: 1, 0, 1, 0,
            // 1 at n = 1, then 0, 1, 0, 1, 0.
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

// Builds the small map's chain of layer, rotating screen, masked pattern and sprite by hand, then
// times moving the markers, updating the map and redrawing the screen layer. The chain lives in
// the global setup state but its sprite is a local, so the teardown has to take it apart link by
// link.
void BM_UpdateSmallMap64Markers(benchmark::State& state)
{
    worldtest::FixtureWorld fw;
    ResetPilots();
    CurrentPilot().options.resolution = 1;
    SetHighResGeometry();
    CurrentFrontend().sound = &fw.sound;
    std::vector<uint8_t> rgb(2048 * 3, 7);
    PaletteSystem palette;
    palette.SetSource(rgb.data(), 2048);
    PaletteSystem* previous = SetGamePalette(&palette);
    vorn::test::ArchiveWriter archive;
    vorn::test::AddCockpitResources(archive);
    fw.resources.Open(archive, "cockpit.rta");
    // The small map as the game view builds it: its layer drawn through a
    // rotating screen into a masked pattern on the screen layer.
    MissionSetupState& setup = SetupState();
    // Words 8 and 9 of the layout give the map's position, words 10 and 11 its width and height.
    const std::vector<uint16_t> words = vorn::test::CockpitLayoutWords(true);
    const int32_t w = words[10], h = words[11];
    // One entry per map pixel, all set to 1. The pattern below receives a pointer into this
    // storage, so the mask must not be resized while the pattern exists.
    setup.smallMapMask.assign(static_cast<size_t>(w) * h, 1);
    setup.smallMapLayer = std::make_unique<VSS_System>(RectXYWH{-4, -4, 20, 20}, 8, 256, 50);
    setup.smallMapLayer->Lock();
    setup.smallMapScreen = std::make_unique<RotateScreen>(setup.smallMapLayer.get(), w, h, kFixedOne, kFixedOne,
                                                          kFixedOne, kFixedOne, 0, 0, 1);
    setup.smallMapPattern = std::make_unique<RotatePatternMask>(setup.smallMapScreen.get(), w, h, setup.smallMapMask.data());
    // Layer and screen now refer to each other, which is why the teardown detaches the screen
    // before destroying either.
    setup.smallMapLayer->SetScreen(setup.smallMapScreen.get());
    setup.smallMapScreen->SetCamera(ViewCamera{});
    Sprite mapSprite(setup.smallMapPattern.get(), 0, 4);
    mapSprite.SetX(words[8], 0);
    mapSprite.SetY(words[9], 0);
    fw.screenLayer->AddSprite(0x800E0, &mapSprite);
    testsupport::FrameScreen screen(640, 480);
    fw.screenLayer->SetScreen(&screen);
    KeptMapData kept;
    {
        CockpitStatusBar bar(1, &kept);
        bar.Arrange();
        // MoveMarker finds a marker by the number AddMarker returned, so the numbers are kept for
        // the loop.
        int32_t slots[64];
        for (int i = 0; i < 64; ++i) slots[i] = bar.Markers().AddMarker(i % 4, 10 * i, 5 * i);
        int32_t n = 0;
        for (auto _ : state) {
            ++n;
            // The offsets restart after 64 and 32 frames, so the markers stay near their start:
            // marker 2 starts at (20, 10) and stands at (53, 11) when n = 33.
            for (int i = 0; i < 64; ++i) bar.Markers().MoveMarker(slots[i], 10 * i + n % 64, 5 * i + n % 32);
            // The position is in 16.16 fixed point, from 200 to 299 across and 150 to 229 down;
            // the last argument grows by one a frame and is not wrapped here.
            bar.UpdateSmallMap((200 + n % 100) << 16, (150 + n % 80) << 16, n);
            fw.screenLayer->Unlock();
            fw.screenLayer->Lock();
        }
    }
    // The sprite leaves the layer before the pattern it draws is destroyed, and the layer gets a
    // redraw without it.
    fw.screenLayer->RemoveSprite(&mapSprite, 0);
    fw.screenLayer->Unlock();
    fw.screenLayer->Lock();
    // The 640 x 480 screen is a local that dies before the fixture, so the fixture's own screen
    // goes back in.
    fw.screenLayer->SetScreen(&fw.screen);
    setup.smallMapLayer->Unlock();
    setup.smallMapLayer->SetScreen(nullptr);
    // Reverse order of building: the pattern uses the screen and the mask, and the screen uses the
    // layer.
    setup.smallMapPattern.reset();
    setup.smallMapScreen.reset();
    setup.smallMapLayer.reset();
    setup.smallMapMask.clear();
    SetGamePalette(previous);
    ResetFrontend();
    SetLowResGeometry();
    ResetPilots();
}
BENCHMARK(BM_UpdateSmallMap64Markers);

} // namespace
