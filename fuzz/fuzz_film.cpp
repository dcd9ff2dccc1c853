// Reads the input as a film, through the file layer as the film library's
// playback does: a film that is taken must walk to its end with nothing but
// known chunks of players it holds; one that is refused changes nothing.
#include "fuzz_game_dir.h"
#include "game/film_file.h"
#include "world/core/mission_world.h"

#include <cstring>

VORN_FUZZ_IN_GAME_DIR()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::filesystem::create_directories(vorn::fuzz::GameDir() / "films");
    vorn::fuzz::PutFile("films/f.d", data, size);
    ScopedMissionWorld mission;
    std::memcpy(mission->players.names[0], "keep", 5);
    GameSetup setup;
    SetFieldText(setup.fileName, "f.d");
    const GameSetup before = setup;
    const int opened = OpenFilmPlayback(setup, 1);
    vorn::fuzz::Check(opened == (FilmBytesValid(std::span<const uint8_t>(data, size)) ? 1 : 0));
    if (!opened) {
        vorn::fuzz::Check(setup == before && !FilmPlaying());
        vorn::fuzz::Check(std::strcmp(mission->players.names[0], "keep") == 0);
        return 0;
    }
    vorn::fuzz::Check(setup.playerCount >= 1 && setup.playerCount <= 10);
    vorn::fuzz::Check(setup.viewPlayer >= 0 && setup.viewPlayer < setup.playerCount);
    FilmSkipMarkers();
    uint32_t frame = 0;
    while (FilmNextFrame(frame)) {
        for (const FilmPacket& p : FilmReadRecord()) {
            vorn::fuzz::Check(p.player < setup.playerCount);
            for (int i = 0; i < p.length;) {
                const uint8_t code = p.chunks[i];
                if (code == kChunkFilmFiller) {
                    ++i;
                    continue;
                }
                const int n = FrameChunkSize(code);
                vorn::fuzz::Check(n > 0 && i + n <= p.length && p.chunks[i + 1] < setup.playerCount);
                i += n;
            }
        }
    }
    CloseFilm(nullptr, nullptr);
    vorn::fuzz::Check(!FilmPlaying());
    return 0;
}
