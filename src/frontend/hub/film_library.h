// The data room's film library (`RunFilmLibrary`): the films of ".\films\"
// and the last mission's film in one scrolled list with two sets of columns
// that take turns, the edit dialog that renames a film or saves the last
// mission's film into the library (`SaveFilmEntry`), and the menu that asks
// whose view of a film of several players to watch (`ChooseFilmViewer`).
// It works on the main flow's film list (game/film_file.h) and touches only
// the file a row was listed from.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CSprite;
class EOM_Data;
class MapPattern;
class MapPatternA;
class Sprite;
class SprPattern_;
class TextPattern;
struct GameSetup;

constexpr int32_t kFilmLibraryBack = 0x8000;
constexpr int32_t kFilmLibraryMaxFilms = 127;
constexpr int32_t kFilmLibraryRows = 14;

// The library's screen state while it runs (between building the list and
// leaving it).
struct FilmLibraryState {
    EOM_Data* hub = nullptr;
    int32_t h = 0;    // line height of hub font 10
    int32_t step = 0; // h + h / 2
    int32_t hasLast = 0;
    int32_t entryCount = 0;
    std::vector<std::array<MapPattern*, 2>> rows; // per entry, per column set
    int32_t visible = 0;
    int32_t top = 0;
    int32_t cursor = 0;
    int32_t columnSet = 0;
    bool changed = false;

    MapPattern* headings[2] = {};
    Sprite* headingSprite = nullptr;
    SprPattern_* arrowUp = nullptr;
    SprPattern_* arrowDown = nullptr;
    CSprite* arrowUpSprite = nullptr;
    CSprite* arrowDownSprite = nullptr;
    SprPattern_* help = nullptr;
    CSprite* helpSprite = nullptr;
    MapPatternA* bar = nullptr;
    Sprite* barSprite = nullptr;
    std::array<TextPattern*, kFilmLibraryRows> titles{};
    std::array<Sprite*, kFilmLibraryRows> titleSprites{};
    std::array<Sprite*, kFilmLibraryRows> columnSprites{};

    // Entry e's record: the last mission's for e = 0 when there is one.
    GameSetup& Record(int32_t entry) const;
    // The film index of entry e (the film count for the last mission's film).
    int32_t FilmIndex(int32_t entry) const;
    bool IsLastMission(int32_t entry) const { return hasLast && entry == 0; }
};

// Runs the library until a film is chosen (its index in the film list, the
// film count standing for the last mission's film; its viewing player set)
// or the player goes back (0x8000). With `HubEntryMode` set it opens without
// fading out first and clears the mode.
int32_t RunFilmLibrary(EOM_Data* hub);

// The edit dialog for entry e: a new title and file name, saved only when
// both edits are taken and the file could be renamed and rewritten.
void SaveFilmEntry(FilmLibraryState& state, int32_t entry);

// Whose view of film `filmIndex` to watch: the player's index, or -1 when
// the menu was cancelled.
int32_t ChooseFilmViewer(int32_t filmIndex, EOM_Data* hub);

// Inspection (tests): the library's state while it runs, or none.
const FilmLibraryState* RunningFilmLibrary();

// Copies film n of the list (n = the film count: the last mission's film)
// into the record; false when there is no such film.
bool FilmListRecord(int32_t n, GameSetup* out);
