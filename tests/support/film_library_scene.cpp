/*
 * Builds a small game directory on disk, then brings up what the film library needs from it: the
 * text table, the resource archive and the hub. Each step relies on the one before, so files are
 * written before they are loaded and the archive is open before the hub loads. Run lists the films
 * and hands the hub to the library.
 */
#include "support/film_library_scene.h"

#include "frontend/frontend_context.h"
#include "frontend/hub/film_library.h"
#include "frontend/menus/room_forms.h"
#include "game/film_file.h"
#include "game/text_table.h"
#include "support/archive_writer.h"
#include "support/film_writer.h"
#include "support/fixture_install.h"
#include "support/game_files_writer.h"
#include "support/hub_resources_writer.h"

namespace testsupport {

FilmLibraryScene::FilmLibraryScene() : cwd_(dir_.Path())
{
    dir_.MakeDir("FILMS");
    dir_.MakeDir("R");
    dir_.Write("R/pstr.001", fixture::TextTableBytes(fixture::FixtureTexts()));
    LoadTextTable(1);
    fixture::FilmDesc last;
    last.title = "last one";
    last.fileName = "lastmiss.d";
    dir_.Write("R/lastmiss.d", fixture::FilmBytes(last));
    const struct {
        const char* file;
        const char* title;
        int32_t players;
    } films[] = {{"A.d", "a film", 2}, {"B.d", "b film", 1}};
    for (const auto& f : films) {
        fixture::FilmDesc d;
        d.title = f.title;
        d.fileName = f.file;
        d.players = f.players;
        // A new description already holds the name "Pilot". Left in, A.d would name its two
        // players "Pilot" and "P0".
        d.names.clear();
        for (int32_t i = 0; i < f.players; ++i) d.names.push_back("P" + std::to_string(i));
        dir_.Write(std::string("FILMS/") + f.file, fixture::FilmBytes(d));
    }
    vorn::test::ArchiveWriter a;
    fixture::AddHubResources(a, fixture::HubResourceDesc{});
    fixture::AddFilmLibraryResources(a, "Eng");
    engine_.Open(a);
    hub_ = std::make_unique<EOM_Data>();
    hub_->Load(0);
    CurrentFrontend().hubEntryMode = 0;
    RoomFadeInPending() = false;
}

FilmLibraryScene::~FilmLibraryScene()
{
    // The hub goes first, while the archive, the text table and the working directory still exist.
    hub_.reset();
    FreeFilmList();
    FreeTextTable();
}

int32_t FilmLibraryScene::Run()
{
    ListFilms();
    return RunFilmLibrary(hub_.get());
}

} // namespace testsupport
