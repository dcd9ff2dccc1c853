// Seeds for the film reader: films of one and of three players, one without
// its end marker, one with fillers.
#include "seeds/seeds.h"

#include "support/film_writer.h"

VORN_FUZZ_SEEDS(film)
{
    using namespace fixture;
    FilmDesc one;
    one.records = {{7, {{0, StateChunk(0, 0x21)}}}, {12, {{0, Concat({CommandChunk(0, 34), PauseChunk(0)})}}},
                   {22, {{0, QuitChunk(0, 0xFFFFFFFF)}}}};
    sink.Put(0, FilmBytes(one));

    FilmDesc three;
    three.players = 3;
    three.viewPlayer = 2;
    three.names = {"a", "b", "c"};
    three.difficulty = 3;
    three.records = {{7, {{0, StateChunk(0, 1)}, {2, Concat({{0xFF}, StateChunk(2, 2), {0xFF}})}}},
                     {12, {{1, QuitChunk(1, 5)}}}};
    sink.Put(1, FilmBytes(three));
    three.endMarker = false;
    sink.Put(2, FilmBytes(three));

    FilmDesc empty;
    sink.Put(3, FilmBytes(empty));
}
