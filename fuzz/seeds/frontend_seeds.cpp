// Seeds for the front end's readers.
#include "seeds/seeds.h"

#include "support/movie_description_writer.h"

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
