// Seeds for the front end's readers.
#include "seeds/seeds.h"

#include "support/movie_description_writer.h"
#include "support/movie_script_writer.h"

using namespace vorn::test;

VORN_FUZZ_SEEDS(movie_description)
{
    MovieDescriptionDesc d;
    d.sounds = {"SND.A", "SND.B"};
    d.blocks = {{0, Concat({MoviePaletteToken("PAL.B"), MovieFadeToken(255)})},
                {3, Concat({MovieVolumeToken(20000), MovieGradualFadeToken(8, 0)})},
                {9, MovieGradualFadeToken(0, 1)}};
    sink.Put(0, BuildMovieDescription(d));
    sink.Put(1, BuildMovieDescription({}));
}

VORN_FUZZ_SEEDS(movie_script)
{
    sink.Put(0, MovieScriptWriter()
                    .Block(0)
                    .Pal(255)
                    .FxS(100, "SFX.A")
                    .FxL(200, 3, "SFX.B")
                    .Block(2)
                    .BPal(1, 4)
                    .Palette("PAL.X")
                    .Block(5)
                    .BPal(-1, 3)
                    .End()
                    .Build());
    sink.Put(1, MovieScriptWriter().Block(0).Text(3, 1, 2, 0, {"A", "B"}).TextA(2, 1, 0, 0, 1, {"C"}).End().Build());
    sink.Put(2, MovieScriptWriter().Block(1).Credits(2, 3, 1, 2, 0, 0, "S").BSpr(2, 0, 0, 1, 3, "S").End().Build());
}
