// The film library on a temporary installation: which rows it lists, its
// keys, clicks and the idle swap of the column sets, the edit dialog, the
// viewer menu, hostile films, and golden frames of its screens.
#include "frontend/hub/film_library.h"

#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/menu_fields.h"
#include "frontend/menus/room_forms.h"
#include "game/film_file.h"
#include "game/frame_packet.h"
#include "game/startup.h"
#include "game/text_table.h"
#include "support/archive_writer.h"
#include "support/film_library_scene.h"
#include "support/film_writer.h"
#include "support/fixture_install.h"
#include "support/frame_checksum.h"
#include "support/game_files_writer.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/png_dump.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using fixture::FilmBytes;
using fixture::FilmDesc;

constexpr int kEsc = 0x01, kEnter = 0x1C, kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kF1 = 0x3B, kR = 0x13,
              kS = 0x1F, kBackspace = 0x0E;
// Button flags as in Win32 mouse events, where 0x04 is the release of the left button.
constexpr uint32_t kLeftDown = 0x02, kRightDown = 0x08;
// Passes that cover a fade (and the input flushed after it).
constexpr int kSettle = 150;

// Keys in one row have consecutive scan codes, so the code is the row's first plus the position:
// 'e' is third in its row, giving 0x10 + 2 = 0x12. Capitals are not found and give 0, which is why
// Type lowers them first.
int ScanCode(char c)
{
    static const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int first[] = {0x02, 0x10, 0x1E, 0x2C};
    for (int r = 0; r < 4; ++r)
        if (const char* p = std::strchr(rows[r], c)) return first[r] + static_cast<int>(p - rows[r]);
    return c == ' ' ? 0x39 : 0;
}

// Each test lays out films on disk, queues keys, clicks and checks on drive_, then calls Run,
// during which the queue is played. State read through Lib exists only while the library is on
// screen, so such checks belong in queued calls.
class FilmLibraryTest : public ::testing::Test {
protected:
    // The text table must be on disk before it is loaded, and the archive open before the hub
    // loads from it. The last two assignments reset state shared by the whole process.
    FilmLibraryTest() : cwd_(dir_.Path())
    {
        ResetStartupState();
        dir_.MakeDir("FILMS");
        dir_.MakeDir("R");
        dir_.Write("R/pstr.001", fixture::TextTableBytes(fixture::FixtureTexts()));
        LoadTextTable(1);
        vorn::test::ArchiveWriter a;
        fixture::AddHubResources(a, fixture::HubResourceDesc{});
        fixture::AddFilmLibraryResources(a, "Eng");
        engine_.Open(a);
        hub_.Load(0);
        CurrentFrontend().hubEntryMode = 0;
        RoomFadeInPending() = false;
    }
    ~FilmLibraryTest() override
    {
        FreeFilmList();
        FreeTextTable();
    }

    void Film(const std::string& file, const std::string& title, int32_t players = 1)
    {
        FilmDesc d;
        d.title = title;
        d.fileName = file;
        d.players = players;
        d.names.clear();
        // The player count goes into the film as given, but the names are kept between one and
        // ten: 11 players get P0 to P9, and -5 gets P0 alone.
        for (int32_t i = 0; i < std::max(players, 1) && i < 10; ++i) d.names.push_back("P" + std::to_string(i));
        dir_.Write("FILMS/" + file, FilmBytes(d));
    }
    // Zero-padded numbers make the order by title the same as the order by number. Within the
    // fixture this name hides the global film list, which tests therefore reach as ::Films().
    void Films(int n)
    {
        for (int i = 0; i < n; ++i) {
            char name[16], title[16];
            std::snprintf(name, sizeof name, "F%03d.d", i);
            std::snprintf(title, sizeof title, "T%03d", i);
            Film(name, title);
        }
    }
    // Lies in R and not in FILMS, which is what sets the last mission apart from the stored films.
    void LastMission(const std::string& title = "last one")
    {
        FilmDesc d;
        d.title = title;
        d.fileName = "lastmiss.d";
        dir_.Write("R/lastmiss.d", FilmBytes(d));
    }
    // Lists the films anew each time, so a test may call it more than once with a fresh script.
    int32_t Run()
    {
        ListFilms();
        return RunFilmLibrary(&hub_);
    }
    static const FilmLibraryState& Lib()
    {
        const FilmLibraryState* s = RunningFilmLibrary();
        // Throwing ends the test with a message; an ASSERT macro cannot be used in a function that
        // returns a value.
        if (!s) throw std::runtime_error("the library is not running");
        return *s;
    }
    // Every file of the installation with its bytes.
    std::map<std::string, std::string> Files() const
    {
        // Comparing two such maps shows added, removed and altered files alike.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir_.Path()))
            if (e.is_regular_file()) out[fs::relative(e.path(), dir_.Path()).string()] = dir_.ReadFile(fs::relative(e.path(), dir_.Path()).string());
        return out;
    }
    void Type(const std::string& text)
    {
        for (char c : text) {
            if (c >= 'A' && c <= 'Z')
                drive_.ShiftPress(ScanCode(static_cast<char>(c - 'A' + 'a')));
            else
                drive_.Press(ScanCode(c));
        }
    }
    void Click(int32_t x, int32_t y)
    {
        // The cursor is moved by a queued call, so that it is set when the script reaches this
        // click and not while the script is being written.
        drive_.Call([x, y] { SetMouseCursor(x, y); }).Mouse(kLeftDown).Mouse(0x04);
    }
    // The shown frame's checksum; the frame goes to <name>.png when it is
    // not the golden one.
    uint32_t FrameSum(const char* name, uint32_t golden) const
    {
        const std::vector<uint8_t> f = screen_.display.Frame();
        const uint32_t sum = testsupport::FrameChecksum(f.data(), 640, 480, 640);
        if (sum != golden) {
            platform::PaletteEntry pal[256];
            screen_.display.GetPalette(pal);
            testsupport::DumpIndexedPng(std::string(name) + ".png", f.data(), 640, 480, 640, pal);
        }
        return sum;
    }

    TempDir dir_;
    ScopedWorkingDir cwd_;
    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
    EOM_Data hub_;
};

TEST_F(FilmLibraryTest, WithoutFilmsAMessageWaitsForAKeyOrAButton)
{
    // A last-mission film too short for its head lists no row either.
    dir_.Write("R/lastmiss.d", std::vector<uint8_t>(100, 7));
    const auto before = Files();
    // The first round ends the message with a key, the second with the right button.
    for (int end = 0; end < 2; ++end) {
        SCOPED_TRACE(end);
        SetMouseCursor(100, 200);
        const int32_t shown = hub_.cursorSprite->showCounter;
        bool hidden = false;
        // A key release, a mouse movement and F1 must not end the message: the call after them
        // still finds the cursor hidden, one below its earlier show count.
        drive_.Wait(kSettle).Up(0x1E).Move(4, 4).Press(kF1).Wait(3).Call([&] {
            hidden = hub_.cursorSprite->showCounter == shown - 1;
            EXPECT_EQ(RunningFilmLibrary(), nullptr);
        });
        if (end == 0)
            drive_.Press(0x1E);
        else
            drive_.Mouse(kRightDown);
        EXPECT_EQ(Run(), kFilmLibraryBack);
        EXPECT_TRUE(drive_.ScriptDone());
        EXPECT_TRUE(hidden);
        EXPECT_EQ(hub_.cursorSprite->showCounter, shown);
        // The movement in the script must leave no trace once the message is gone.
        EXPECT_EQ(GetMouseCursor().x, 100);
        EXPECT_EQ(GetMouseCursor().y, 200);
    }
    EXPECT_EQ(Files(), before);
}

TEST_F(FilmLibraryTest, TheLastMissionAloneIsRowZeroAndEnterChoosesIt)
{
    LastMission();
    // The last mission is told apart from the stored films by font 9; those use font 10.
    drive_.Wait(kSettle).Call([] {
        const FilmLibraryState& s = Lib();
        EXPECT_EQ(s.hasLast, 1);
        EXPECT_EQ(s.entryCount, 1);
        EXPECT_TRUE(s.arrowUpSprite->IsHidden());
        EXPECT_TRUE(s.arrowDownSprite->IsHidden());
        EXPECT_EQ(s.titles[0]->font, s.hub->GetFont(9));
        EXPECT_STREQ(s.titles[0]->Text(), "last one");
    }).Press(kDown).Press(kEnter);
    EXPECT_EQ(Run(), 0); // the film count stands for the last mission's film
    EXPECT_TRUE(RoomFadeInPending());
    GameSetup chosen;
    // With no stored films the count is 0, so index 0 is the last mission's record here.
    ASSERT_TRUE(FilmListRecord(0, &chosen));
    EXPECT_EQ(FieldText(chosen.fileName), ".\\r\\lastmiss.d");
}

// The list holds at most 128 entries and the last mission takes the first. With 128 films and a
// last mission, 127 places are left for films, so T126 is the last one listed and T127 drops out.
struct ListCase {
    int films;
    bool last;
    int entries;
    const char* lastTitle; // the title of the last entry
};

class FilmListScroll : public FilmLibraryTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(FilmListScroll, KeysScrollTheListAndTheArrowsFollow)
{
    const ListCase c = GetParam();
    Films(c.films);
    if (c.last) LastMission();
    // The window shows up to 14 rows; cursor is a row within it and top the first entry shown.
    const int visible = std::min(c.entries, 14);
    drive_.Wait(kSettle).Call([&] {
        const FilmLibraryState& s = Lib();
        EXPECT_EQ(s.entryCount, c.entries);
        EXPECT_EQ(s.visible, visible);
        EXPECT_TRUE(s.arrowUpSprite->IsHidden());
        EXPECT_EQ(s.arrowDownSprite->IsHidden() != 0, c.entries <= 14);
    });
    drive_.Press(kUp).Call([] { EXPECT_EQ(Lib().top, 0); EXPECT_EQ(Lib().cursor, 0); });
    if (c.entries <= 14) { // clicks above and below the list: nothing without arrows
        Click(320, 70);
        // Rows start at 80 and are 12 apart, so 14 of them end at 248 and this click at 260 falls
        // below.
        Click(320, 80 + 15 * 12);
        drive_.Call([] { EXPECT_EQ(Lib().top, 0); EXPECT_EQ(Lib().cursor, 0); });
    }
    // Three presses more than it takes to reach the last entry, to show that the list stops there.
    for (int i = 0; i < c.entries + 2; ++i) drive_.Press(kDown);
    drive_.Call([&] {
        const FilmLibraryState& s = Lib();
        // With 16 entries the cursor ends on row 13 and top on 2, which is entry 15, the last.
        EXPECT_EQ(s.cursor, visible - 1);
        EXPECT_EQ(s.top, c.entries - visible);
        EXPECT_EQ(s.arrowUpSprite->IsHidden() != 0, c.entries <= 14);
        EXPECT_TRUE(s.arrowDownSprite->IsHidden());
        EXPECT_STREQ(s.titles[static_cast<size_t>(visible - 1)]->Text(), c.lastTitle);
    });
    drive_.Press(kEnter);
    const int32_t r = Run();
    // Compared by title, because the answer is a film index and differs from the row once the last
    // mission occupies row 0.
    GameSetup chosen;
    ASSERT_TRUE(FilmListRecord(r, &chosen));
    EXPECT_EQ(FieldText(chosen.filmTitle), c.lastTitle);
}

// A list that just fits, one that scrolls by two entries, and one that runs into the limit.
INSTANTIATE_TEST_SUITE_P(Lists, FilmListScroll,
                         ::testing::Values(ListCase{14, false, 14, "T013"}, ListCase{15, true, 16, "T014"},
                                           ListCase{128, true, 128, "T126"}));

TEST_F(FilmLibraryTest, ClicksMoveTheBarChooseAndScroll)
{
    Films(20);
    const int32_t step = 12; // hub font 10: 8 high
    drive_.Wait(kSettle);
    // 80 + 36 + 4 = 120 lies in row 3, and the bar is drawn two pixels above that row's top, at
    // 114.
    Click(320, 80 + 3 * step + 4);
    drive_.Call([&] {
        EXPECT_EQ(Lib().h, 8);
        EXPECT_EQ(Lib().cursor, 3);
        EXPECT_EQ(Lib().barSprite->y, 80 + 3 * step - 2);
    });
    // At y 254, below the 14 rows. One click puts the cursor on the last row and scrolls by one
    // entry.
    Click(320, 80 + 14 * step + 6); // the arrow down
    drive_.Call([] { EXPECT_EQ(Lib().cursor, 13); EXPECT_EQ(Lib().top, 1); });
    Click(320, 80 - step); // the arrow up
    drive_.Call([] { EXPECT_EQ(Lib().cursor, 0); EXPECT_EQ(Lib().top, 0); });
    Click(320, 80 - step); // top 0: nothing
    Click(320, 80); // the list's edge: nothing
    // Row 2 covers 104 to 115. This click at 105 only highlights it; the one at 115 hits the same
    // row again, including the space below its letters, and so chooses it.
    Click(320, 80 + 2 * step + 1);
    drive_.Call([] { EXPECT_EQ(Lib().cursor, 2); });
    Click(320, 80 + 2 * step + 11); // the highlighted row: chosen
    const int32_t r = Run();
    GameSetup chosen;
    ASSERT_TRUE(FilmListRecord(r, &chosen));
    EXPECT_EQ(FieldText(chosen.filmTitle), "T002");

    // The right button goes back.
    drive_.Wait(kSettle).Mouse(kRightDown);
    EXPECT_EQ(Run(), kFilmLibraryBack);
}

TEST_F(FilmLibraryTest, LeftAloneTheColumnSetsTakeTurnsAndAnyEventRestartsTheWait)
{
    Films(2);
    // The calls set the hub's own counter, so the idle time need not really pass.
    std::atomic<int32_t>& ticks = *hub_.tickCounter;
    // Each check runs between two passes of the loop: what it sets is what
    // the next pass finds.
    drive_.Wait(kSettle).Call([&] { ticks = 100; }).Call([&] {
        EXPECT_EQ(Lib().columnSet, 0); // 100 units: not yet
        ticks = 101;
    });
    drive_.Call([&] {
        EXPECT_EQ(Lib().columnSet, 1); // the 101st unit swapped them
        // The swap sets the counter back, but one more unit may have gone by before this check, so
        // 0 and 1 are both right.
        EXPECT_LE(ticks.load(), 1);
        EXPECT_EQ(Lib().headingSprite->pattern, static_cast<VSS_Pattern*>(Lib().headings[1]));
        EXPECT_EQ(Lib().columnSprites[0]->pattern, static_cast<VSS_Pattern*>(Lib().rows[0][1]));
        // At 100 the very next unit would swap the sets; the event has to clear the counter before
        // that happens.
        ticks = 100;
        OnMouseEvent(1, 1, 0); // a movement restarts the wait
    });
    drive_.Wait(1).Call([&] {
        EXPECT_EQ(Lib().columnSet, 1);
        EXPECT_LE(ticks.load(), 1);
        ticks = 100;
        OnKeyEvent(1, 0x1E); // so does a key
        OnKeyEvent(0, 0x1E);
    });
    drive_.Wait(1).Call([&] {
        EXPECT_EQ(Lib().columnSet, 1);
        EXPECT_LE(ticks.load(), 1);
    });
    // The Left key swaps the sets at once, without waiting for the counter.
    drive_.Press(kLeft).Wait(1).Call([&] { EXPECT_EQ(Lib().columnSet, 0); });
    // Left alone for good: about every 101 units.
    drive_.Wait(410).Call([&] { EXPECT_EQ(Lib().columnSet, 1); });
    drive_.Press(kEsc);
    EXPECT_EQ(Run(), kFilmLibraryBack);
}

TEST_F(FilmLibraryTest, AFilmOfThreePlayersAsksWhoseViewAndEscReopensTheLibrary)
{
    Film("THREE.d", "three", 3);
    // Field 0 has id 1; player k follows in field k + 1 with id 10000 + k. The lambda captures
    // nothing and is queued twice, as the menu must be the same after the library has been
    // reopened.
    auto viewerMenu = [] {
        Menu* m = RoomFormMenu();
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->Count(), 4);
        EXPECT_EQ(m->Field(0)->Record()->id, 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m->Field(k + 1)->Record()->id, 10000 + k);
            EXPECT_STREQ(m->Field(k + 1)->Record()->text, ("P" + std::to_string(k)).c_str());
        }
        EXPECT_EQ(RunningFilmLibrary(), nullptr);
    };
    drive_.Wait(kSettle).Press(kEnter).Wait(kSettle).Call(viewerMenu).Press(kEsc);
    drive_.Wait(kSettle).Call([] { EXPECT_NE(RunningFilmLibrary(), nullptr); }).Press(kEnter);
    // Two Downs lead to the third player, so the selection starts on field 1, the first player.
    drive_.Wait(kSettle).Call(viewerMenu).Press(kDown).Press(kDown).Press(kEnter);
    const int32_t r = Run();
    // The answer stays the plain film index; the chosen view is passed on in the film's record.
    EXPECT_EQ(r, 0);
    GameSetup chosen;
    ASSERT_TRUE(FilmListRecord(r, &chosen));
    EXPECT_EQ(chosen.viewPlayer, 2);
}

TEST_F(FilmLibraryTest, SavingTheLastMissionMakesItFilmZeroInCapitals)
{
    LastMission();
    Film("B.d", "b film");
    // S asks first for a title and then for a file name, each ended by Enter.
    drive_.Wait(kSettle).Press(kS).Wait(3);
    Type("saved run");
    drive_.Press(kEnter);
    Type("mission1");
    // The total stays at two: the last mission leaves its own place and becomes a stored film. The
    // title is put in capitals, while the file name stays as typed and gains ".d".
    drive_.Press(kEnter).Wait(3).Call([] {
        const FilmLibraryState& s = Lib();
        EXPECT_EQ(s.hasLast, 0);
        EXPECT_EQ(s.entryCount, 2);
        EXPECT_TRUE(s.changed);
        EXPECT_EQ(s.titles[0]->font, s.hub->GetFont(10));
        EXPECT_STREQ(s.titles[0]->Text(), "SAVED RUN");
        FilmList& list = ::Films();
        EXPECT_EQ(list.count, 2);
        EXPECT_EQ(FieldText(list.entries[0].fileName), "mission1.d");
        // A player count of -1 marks the last mission's place as empty.
        EXPECT_EQ(list.LastMission().playerCount, -1);
    });
    drive_.Press(kEsc);
    EXPECT_EQ(Run(), kFilmLibraryBack);
    EXPECT_FALSE(fs::exists(dir_.Join("R/lastmiss.d")));
    const std::string saved = dir_.ReadFile("FILMS/mission1.d");
    GameSetup head;
    // The head starts 16 bytes into the file. Reading it back shows that the new title and name
    // reached the disk and not just the list in memory.
    ASSERT_TRUE(ReadGameSetup(reinterpret_cast<const uint8_t*>(saved.data()) + 16, saved.size() - 16, head));
    EXPECT_EQ(FieldText(head.filmTitle), "SAVED RUN");
    EXPECT_EQ(FieldText(head.fileName), "mission1.d");
}

TEST_F(FilmLibraryTest, ARenamedFilmIsStillTheOneChosenAndATakenNameAsksAgain)
{
    Film("A.d", "A FILM");
    Film("B.d", "B FILM");
    // Renaming A to B is refused and asks for the name again; Esc there
    // leaves everything.
    drive_.Wait(kSettle).Press(kR).Press(kEnter).Press(kBackspace);
    Type("b");
    drive_.Press(kEnter).Wait(3).Call([] { EXPECT_FALSE(Lib().changed); }).Press(kEsc);
    // Then a new title under its own name: the film sorts after B, and
    // Enter plays it.
    drive_.Press(kR);
    // Typing straight away replaces the offered title instead of adding to it. Of the two Enters
    // after it, the second keeps the film's own name, which must not count as taken.
    Type("zz");
    drive_.Press(kEnter).Press(kEnter).Wait(3).Call([] {
        EXPECT_TRUE(Lib().changed);
        // The open list keeps its row order after the edit, so the film is still in row 0.
        EXPECT_STREQ(Lib().titles[0]->Text(), "ZZ");
    });
    drive_.Press(kEnter);
    // Read before Run, as the edits in the script happen during it.
    const auto before = dir_.ReadFile("FILMS/B.d");
    const int32_t r = Run();
    GameSetup chosen;
    ASSERT_TRUE(FilmListRecord(r, &chosen));
    // Row 0 was chosen, yet the answer is 1: after a change the films are sorted again and the
    // choice is carried over to the film's new place.
    EXPECT_EQ(r, 1);
    EXPECT_EQ(FieldText(chosen.fileName), "A.d");
    EXPECT_EQ(FieldText(chosen.filmTitle), "ZZ");
    EXPECT_EQ(dir_.ReadFile("FILMS/B.d"), before);
}

TEST_F(FilmLibraryTest, AChosenFilmWhoseFileVanishedAfterAChangeGoesBack)
{
    Film("A.d", "A FILM");
    Film("B.d", "B FILM");
    drive_.Wait(kSettle).Press(kR);
    Type("x");
    drive_.Press(kEnter).Press(kEnter).Wait(3).Call([&] {
        EXPECT_TRUE(Lib().changed);
        // The file goes after the edit and before Enter, so the choice refers to a film that can
        // no longer be found.
        fs::remove(dir_.Join("FILMS/A.d"));
    });
    drive_.Press(kEnter);
    EXPECT_EQ(Run(), kFilmLibraryBack);
    EXPECT_TRUE(RoomFadeInPending());
    // The list was read again on the way out and holds B alone.
    EXPECT_EQ(::Films().count, 1);
}

TEST_F(FilmLibraryTest, AFileNameStartingWithADotIsNotShown)
{
    LastMission(); // listed as ".\r\lastmiss.d"
    Film("SHOWN.d", "shown");
    drive_.Wait(kSettle).Call([] {
        const FilmLibraryState& s = Lib();
        ASSERT_EQ(s.entryCount, 2);
        // Counts the drawn pixels from x 200 rightwards in the row's second column set, where the
        // file name would appear; the part to the left is ignored.
        auto inked = [&](int entry) {
            const MapPattern* row = s.rows[static_cast<size_t>(entry)][1];
            int n = 0;
            for (int32_t y = 0; y < row->height; ++y)
                for (int32_t x = 200; x < row->width; ++x) n += row->pixels[y * row->width + x] != 0;
            return n;
        };
        EXPECT_EQ(inked(0), 0);
        EXPECT_GT(inked(1), 0);
    }).Press(kEsc);
    EXPECT_EQ(Run(), kFilmLibraryBack);
}

TEST_F(FilmLibraryTest, HostileFilmsChangeNothingElse)
{
    // Adding 10 keeps a minus sign out of the file names: P10.d, P21.d and P5.d.
    for (int32_t players : {0, 11, -5}) Film("P" + std::to_string(players + 10) + ".d", "players", players);
    FilmDesc d;
    d.title = std::string(40, 'z'); // not ended in its field; sorts last
    d.pilotName = std::string(60, 'N');
    d.fileName = "..\\r\\vorn.cfg"; // the head names another file
    dir_.Write("FILMS/EVIL.d", FilmBytes(d));
    // The file that the head points to must exist, or an overwrite of it could not be noticed.
    dir_.WriteFile("R/vorn.cfg", "config");
    const auto before = Files();
    // Each of the odd counts plays without asking, from the first view.
    for (int row = 0; row < 3; ++row) {
        // No step for a viewer menu is queued, since a single Enter has to be enough. All three
        // films share one title, so their order among themselves does not matter.
        drive_.Wait(kSettle);
        for (int i = 0; i < row; ++i) drive_.Press(kDown);
        drive_.Press(kEnter);
        const int32_t r = Run();
        GameSetup chosen;
        ASSERT_TRUE(FilmListRecord(r, &chosen));
        EXPECT_EQ(FieldText(chosen.filmTitle), "players");
        EXPECT_EQ(chosen.viewPlayer, 0);
    }
    EXPECT_EQ(Files(), before);
    // The film whose head names another file: its title is cut to its field
    // and saving it rewrites only the film itself.
    drive_.Wait(kSettle).Call([] {
        // The title is written 40 characters long, but its field holds 32.
        EXPECT_EQ(std::string(Lib().titles[3]->Text()), std::string(32, 'z'));
    });
    // Both Enters accept what is offered, so the film is saved without any typed change.
    drive_.Press(kDown).Press(kDown).Press(kDown).Press(kR).Press(kEnter).Press(kEnter).Press(kEsc);
    EXPECT_EQ(Run(), kFilmLibraryBack);
    auto after = Files();
    EXPECT_EQ(after["R/vorn.cfg"], "config");
    // The film itself must have been rewritten. Its old bytes are then put back into the map, so
    // that the last comparison covers all the other files.
    EXPECT_NE(after["FILMS/EVIL.d"], before.at("FILMS/EVIL.d"));
    after["FILMS/EVIL.d"] = before.at("FILMS/EVIL.d");
    EXPECT_EQ(after, before);
}

TEST_F(FilmLibraryTest, AReadOnlyFolderEndsTheEditUnchanged)
{
    if (geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    LastMission();
    Film("A.d", "a");
    // The folder can still be listed and read, but no file can be created in it.
    chmod(dir_.Join("FILMS").c_str(), 0555);
    const auto before = Files();
    // The first Enter keeps the title; the save is attempted after the name "keep" has been
    // entered.
    drive_.Wait(kSettle).Press(kS).Press(kEnter);
    Type("keep");
    drive_.Press(kEnter).Wait(3).Call([] { EXPECT_EQ(Lib().hasLast, 1); EXPECT_FALSE(Lib().changed); }).Press(kEsc);
    EXPECT_EQ(Run(), kFilmLibraryBack);
    // Write permission comes back before the files are compared and before the temporary folder is
    // given up.
    chmod(dir_.Join("FILMS").c_str(), 0755);
    EXPECT_EQ(Files(), before);
}

TEST_F(FilmLibraryTest, GoldenFramesOfBothColumnSetsTheEditDialogAndTheViewer)
{
    LastMission();
    // Two players, so that choosing this film opens the viewer menu for the fourth frame.
    Film("A.d", "a film", 2);
    Film("B.d", "b film");
    const uint32_t golden[4] = {0x1d7e0397, 0x6e99a89d, 0x477d84c6, 0xbcf9732e};
    const char* names[4] = {"film_library_set0", "film_library_set1", "film_library_edit", "film_library_viewer"};
    uint32_t sums[4] = {};
    auto take = [&](int i) { return [&, i] { sums[i] = FrameSum(names[i], golden[i]); }; };
    drive_.Wait(kSettle).Call(take(0)).Press(kLeft).Wait(2).Call(take(1));
    // R opens the dialog on row 0, the last mission; after Esc, Down moves to the two-player film.
    drive_.Press(kR).Wait(2).Call(take(2)).Press(kEsc).Press(kDown).Press(kEnter).Wait(kSettle).Call(take(3));
    drive_.Press(kEsc).Wait(kSettle).Press(kEsc);
    EXPECT_EQ(Run(), kFilmLibraryBack);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(testsupport::ChecksumText(sums[i]), testsupport::ChecksumText(golden[i])) << i;
}

} // namespace

namespace {

// The scene the real-window test shows: its list frame here, headless.
TEST(FilmLibrarySceneTest, TheListFadesInToItsGoldenFrame)
{
    testsupport::ScreenDriver drive;
    testsupport::FrontendScreenScope screen;
    ResetStartupState();
    testsupport::FilmLibraryScene scene;
    uint32_t sum = 0;
    // The frame has to be taken while the list is on screen, hence inside the script and not after
    // Run.
    drive.Wait(kSettle).Call([&] {
        const std::vector<uint8_t> f = screen.display.Frame();
        sum = testsupport::FrameChecksum(f.data(), 640, 480, 640);
    }).Press(kEsc);
    EXPECT_EQ(scene.Run(), kFilmLibraryBack);
    // The expected value belongs to the scene, so both tests that show it share one constant.
    EXPECT_EQ(testsupport::ChecksumText(sum), testsupport::ChecksumText(testsupport::FilmLibraryScene::kListFrameChecksum));
}

} // namespace
