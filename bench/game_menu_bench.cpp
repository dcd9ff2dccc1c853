// A 640 x 480 frame of the mission's screen layer with the in-game menu's
// options page open over a full-screen picture: each pass moves the effects
// bar one step (its text and highlight drawn again) and redraws what changed.
#include "engine/system/engine_context.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "frontend/frontend_context.h"
#include "frontend/menus/game_menu.h"
#include "frontend/menus/menu.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "support/archive_writer.h"
#include "support/color_table_writer.h"
#include "support/font_writer.h"
#include "support/frame_screen.h"
#include "support/recording_sound_system.h"
#include "support/resource_fixture.h"
#include "support/test_fonts.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorn::test;

// Sets up by hand what the menu draws with: font, colour tables, a recording sound system, and a
// layer showing a full-screen solid sprite on a 640 x 480 screen. The menu is driven only through
// key codes, and one frame is a key, a StepGameMenu call and an Unlock followed by a Lock. Setup
// changes the layer while it is locked. Teardown shuts the menu down first, then takes the layer
// apart, and frees the colour tables last.
void BM_MissionFrameWithOptionsPage(benchmark::State& state)
{
    ScopedEngineContext context;
    ResourceEngine engine;
    engine.Open(ArchiveWriter()
                    .Add("MenuFont.HR", BuildFontResource(testsupport::MakeBodyFont()))
                    .Add("CT.Grey", testsupport::BuildColorTableResource(testsupport::GreyColorTables())));
    InitColorTables();
    LoadColorTables("CT.Grey");
    fixtures::RecordingSoundSystem sound;
    CurrentFrontend().sound = &sound;
    CurrentPilot().options.resolution = 1;
    SetGeometryForResolution(1);
    testsupport::FrameScreen screen(640, 480);
    screen.logging = false;
    // The layer belongs to the shared SetupState and would outlive this function, while the screen
    // and sprite it uses are locals. That is why it is emptied, detached and reset by hand at the
    // end.
    SetupState().screenLayer = std::make_unique<VSS_System>(RectXYWH{-1, -1, 3, 3}, 16, 0x10000, 256);
    VSS_System& layer = *SetupState().screenLayer;
    layer.SetScreen(&screen);
    layer.Lock();
    SolidPattern view;
    view.colour = 0x21212121;
    view.width = 640;
    view.height = 480;
    Sprite viewSprite(&view, 0, 4);
    layer.AddSprite(0, &viewSprite);

    InitGameMenu(kGameMenuHubMission);
    OpenGameMenu(1);
    GameMenuKey(0x18); // O: the options page
    GameMenuKey(0x50); // down to the effects bar
    // Shows the opened page once before timing, so the loop does not pay for its first drawing.
    layer.Unlock();
    layer.Lock();
    int32_t step = 0;
    for (auto _ : state) {
        // Step 0 sends right, step 1 left, and so on, so the bar moves back and forth instead of
        // stopping at one end.
        GameMenuKey((step++ & 1) ? 0x4B : 0x4D);
        StepGameMenu(nullptr);
        layer.Unlock();
        layer.Lock();
        benchmark::DoNotOptimize(screen.frame.data());
        // The recorder keeps its list of plays, so it is emptied past 1024 entries to keep memory
        // bounded over a long run.
        if (sound.plays.size() > 1024) sound.plays.clear();
    }
    ShutdownGameMenu();
    layer.RemoveSprite(&viewSprite, 0);
    layer.Unlock();
    layer.SetScreen(nullptr);
    SetupState().screenLayer.reset();
    FreeColorTables();
}
BENCHMARK(BM_MissionFrameWithOptionsPage);

} // namespace
