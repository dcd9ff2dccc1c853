// A 640 x 480 slide-movie frame with five items live (a boxed text, a fading
// text, plain lines, a picture in its palette band and an animated picture)
// over a full-screen picture: the script's step of the items, then the
// sprite system's redraw of what changed.
#include "engine/system/engine_context.h"
#include "engine/vss/font.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "frontend/shows/slide_movie.h"
#include "support/archive_writer.h"
#include "support/font_writer.h"
#include "support/frame_screen.h"
#include "support/movie_script_writer.h"
#include "support/resource_fixture.h"
#include "support/sprite_res_writer.h"
#include "support/test_fonts.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vorn::test;

// Sets up a sprite system with a backdrop and a script of five items, then times one script step
// plus one Unlock and Lock pair per iteration. The slide-movie state and the game palette are
// globals that point at locals of this function, so the teardown has to empty them before it
// returns.
void BM_SlideMovieFrameFiveItems(benchmark::State& state)
{
    ScopedEngineContext context;
    ResourceEngine engine;
    SpriteResDesc picture;
    picture.frames = {MakePatternFrame(200, 120, 1), MakePatternFrame(200, 120, 2), MakePatternFrame(200, 120, 3)};
    engine.Open(ArchiveWriter()
                    .Add("FONT.Body", BuildFontResource(testsupport::MakeBodyFont()))
                    .Add("SPR.Pic", BuildSpriteResource(picture)));
    Font font;
    font.Load("FONT.Body");
    PaletteSystem palette;
    std::vector<uint8_t> rgb(768, 30);
    // 256 colours of three bytes each make the 768 bytes.
    palette.SetSource(rgb.data(), 256);
    SetGamePalette(&palette);
    testsupport::FrameScreen screen(640, 480);
    screen.logging = false;
    VSS_System system({-1, -1, 3, 3}, 16, 0x10000, 256);
    system.SetScreen(&screen);
    system.Lock();
    // The movie's picture below everything.
    SolidPattern back;
    back.colour = 0x11111111;
    back.width = 640;
    back.height = 480;
    Sprite backSprite(&back, 0, 4);
    system.AddSprite(0, &backSprite);

    SlideMovieState& s = GetSlideMovieState();
    s.spriteSystem = &system;
    s.itemFonts = {&font, &font, &font};
    // The loop never restarts the script, so the items' times have to exceed the number of
    // iterations the library picks; otherwise later iterations would time an emptier frame.
    const int32_t frames = 1 << 20;
    StartMovieScript(MovieScript("BENCH.Data", MovieScriptWriter()
                                                   .Block(0)
                                                   .Text(frames, 320, 100, 0, {"The first line of a text", "and a second"})
                                                   .TextA(frames / 2, frames, 320, 300, 1, {"Fading slowly"})
                                                   .BText(frames, 20, 400, 2, {"Plain", "lines"})
                                                   .Credits(1, frames / 2, frames, 10, 400, 20, "SPR.Pic")
                                                   .BSprT(frames, 40, 200, 0, 3, "SPR.Pic")
                                                   .End()
                                                   .Build()));
    int32_t frame = 0;
    // Frame 0 and its redraw stay outside the timed loop, so setting up the items and painting the
    // whole first picture do not count.
    RunMovieScript(frame++);
    system.Unlock();
    system.Lock();
    for (auto _ : state) {
        RunMovieScript(frame++);
        system.Unlock();
        system.Lock();
        benchmark::DoNotOptimize(screen.frame.data());
    }
    // The items go first, while the state still holds the sprite system and the fonts they were
    // started with.
    ClearMovieItems();
    system.Unlock();
    // backSprite is declared after system and is therefore destroyed before it, so it has to leave
    // the system here and not be left to the destructors.
    system.RemoveSprite(&backSprite, 0);
    system.Lock();
    system.Unlock();
    // The state outlives this function; without these resets it would keep pointers to a destroyed
    // system and font.
    s.spriteSystem = nullptr;
    s.itemFonts = {};
    SetGamePalette(nullptr);
    // One item is one frame, so the reported items per second read as frames per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SlideMovieFrameFiveItems)->Unit(benchmark::kMicrosecond);

} // namespace
