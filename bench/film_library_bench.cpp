// Opening the film library on 128 films and the last mission's film: the
// listing alone (every head read, sorted), and the library's whole run from
// the listing through its rows, sprites and fades to Esc.
#include "frontend/frontend_context.h"
#include "frontend/hub/film_library.h"
#include "frontend/hub/hub_data.h"
#include "game/film_file.h"
#include "game/startup.h"
#include "support/film_writer.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A FilmFolder writes the films into a temporary directory and makes it the working directory, so
// the code under test finds them by relative path. One benchmark times ListFilms alone, the other
// adds a full run of the library screen, with its key press queued beforehand. The film list is
// freed only once, after the loop, so every ListFilms call but the first starts with the previous
// list still present.
constexpr int kFilms = 128;

struct FilmFolder {
    FilmFolder() : cwd(dir.Path())
    {
        dir.MakeDir("FILMS");
        dir.MakeDir("R");
        for (int i = 0; i < kFilms; ++i) {
            char name[16];
            // 37 is odd and so shares no factor with 128, which makes every name distinct and no
            // film overwrites another. The names also run in a different order from the titles:
            // film 1 is F037.d and film 4 is F020.d, from 148 % 128.
            std::snprintf(name, sizeof name, "F%03d.d", (i * 37) % kFilms);
            fixture::FilmDesc d;
            d.title = "Film " + std::to_string(i);
            d.fileName = name;
            d.score = i * 100;
            d.steps = i * 1000;
            dir.Write(std::string("FILMS/") + name, fixture::FilmBytes(d));
        }
        fixture::FilmDesc last;
        last.title = "last";
        dir.Write("R/lastmiss.d", fixture::FilmBytes(last));
    }
    // Must stay declared before cwd, which is built from its path. Destruction runs in reverse, so
    // the working directory scope ends before the folder object does.
    TempDir dir;
    ScopedWorkingDir cwd;
};

void BM_ListFilms128(benchmark::State& state)
{
    FilmFolder folder;
    for (auto _ : state) {
        ListFilms();
        benchmark::DoNotOptimize(Films().count);
    }
    FreeFilmList();
}
BENCHMARK(BM_ListFilms128)->Unit(benchmark::kMillisecond);

void BM_FilmLibraryOpenAndLeave128(benchmark::State& state)
{
    ResetStartupState();
    FilmFolder folder;
    vorn::test::ResourceEngine engine;
    testsupport::ScreenDriver drive;
    testsupport::FrontendScreenScope screen;
    vorn::test::ArchiveWriter a;
    fixture::HubResourceDesc desc;
    desc.languageSuffix = "";
    fixture::AddHubResources(a, desc);
    fixture::AddFilmLibraryResources(a, "");
    engine.Open(a);
    {
        EOM_Data hub;
        hub.Load(0);
        for (auto _ : state) {
            // The wait and the Esc key must be queued before RunFilmLibrary, which holds control
            // until the library is left. Queuing them is part of the measured time.
            drive.Wait(150).Press(0x01);
            ListFilms();
            benchmark::DoNotOptimize(RunFilmLibrary(&hub));
        }
        hub.Unload();
    }
    FreeFilmList();
}
BENCHMARK(BM_FilmLibraryOpenAndLeave128)->Unit(benchmark::kMillisecond);

} // namespace
