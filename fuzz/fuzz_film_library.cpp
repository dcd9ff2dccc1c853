// The film library's rows and viewer names from a fuzzed film head: the
// input (after the film signature) is written as a film of ".\films\" and as
// ".\r\lastmiss.d", listed, and every listed record's rows and names are
// built. Each record keeps the name it was listed under, texts end in their
// fields, the viewer's player count stays 1 to 10 and every name fits its
// 40 bytes.
#include "engine/vss/font.h"
#include "engine/vss/map_pattern.h"
#include "frontend/hub/film_library.h"
#include "frontend/hub/film_rows.h"
#include "frontend/hub/film_save.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/list_cell.h"
#include "fuzz_game_dir.h"
#include "fuzz_test_font.h"
#include "game/film_file.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

EOM_Data* g_hub = nullptr;

// One in-memory font in every one of the hub's font places.
void MakeHub()
{
    Font* font = vorn::fuzz::MakeFuzzFont();
    g_hub = new EOM_Data();
    g_hub->fontCount = 13;
    for (int i = 0; i < g_hub->fontCount; ++i) g_hub->fonts[i] = font;
}

void CheckRows(const GameSetup& r)
{
    using vorn::fuzz::Check;
    Check(FieldText(r.filmTitle).size() <= r.filmTitle.size());
    for (MapPattern* row : {MakeFilmMissionRow(r, g_hub), MakeFilmPlayRow(r, g_hub)}) {
        Check(row->height == g_hub->fonts[0]->TextHeight("1"));
        FreeListRow(row);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vorn::fuzz::EnterGameDir(argc, argv);
    std::filesystem::create_directories(vorn::fuzz::GameDir() / "films");
    MakeHub();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vorn::fuzz::Check;
    std::vector<uint8_t> film(kFilmSignature, kFilmSignature + kFilmSignatureSize);
    film.insert(film.end(), data, data + size);
    vorn::fuzz::PutFile("films/FUZZ.d", film.data(), film.size());
    vorn::fuzz::PutFile("r/lastmiss.d", film.data(), film.size());
    vorn::fuzz::Guarded([&] {
        ListFilms();
        FilmList& list = Films();
        const bool headWhole = film.size() >= kFilmHeadSize;
        Check(list.count == (headWhole ? 1 : 0));
        for (int32_t i = 0; i <= list.count; ++i) {
            GameSetup r;
            if (!FilmListRecord(i, &r)) continue;
            const bool last = i == list.count;
            Check(FieldText(r.fileName) == (last ? std::string(kLastMissionFilm) : std::string("FUZZ.d")));
            CheckRows(r);
            const int32_t players = FilmViewerCount(r);
            Check(players >= 1 && players <= 10);
            for (const std::string& name : ReadFilmPlayerNames(r, last)) Check(name.size() <= kFilmNameSize);
        }
        FreeFilmList();
    });
    return 0;
}
