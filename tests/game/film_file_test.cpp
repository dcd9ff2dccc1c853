/*
 * Checks recording films, playing them back and listing them, against bytes built separately by
 * the fixture's film writer. A recording is opened, takes records framed by FilmWriteFrame and
 * FilmWriteEnd with packets between them, and gets its mission data and results through
 * FilmCheckpoint and CloseFilm. Playback checks the film on opening, skips the two markers and
 * then alternates FilmNextFrame with FilmReadRecord. The open film, the film list and the
 * mission's player names are shared state, so the fixture closes and frees them after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "game/film_file.h"
#include "game/mission_result.h"
#include "game_test_base.h"
#include "support/film_writer.h"
#include "world/core/mission_world.h"

namespace {

using fixture::FilmBytes;
using fixture::FilmDesc;

std::vector<uint8_t> ReadHostFile(const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty vector, so a missing film shows up as a
    // mismatch in the comparison.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    // Truncating matters where one name is reused for many films: a shorter one must not keep the
    // tail of the one before.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Serves as the request for both recording and playback. Playback overwrites its fields from the
// film, so the values here also show whether a refused film left them alone.
GameSetup SetupFor(const std::string& fileName, int players = 1)
{
    GameSetup s;
    s.playerCount = players;
    s.missionId = 0x00010203;
    SetFieldText(s.pilotName, "Pilot");
    SetFieldText(s.filmTitle, "A film");
    SetFieldText(s.fileName, fileName);
    return s;
}

class FilmFileTest : public GameDirTest {
protected:
    void SetUp() override
    {
        GameDirTest::SetUp();
        std::filesystem::create_directories(dir() / "films");
        std::filesystem::create_directories(dir() / "r");
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT may leave a film open. It is closed here while
        // mission_ still exists, since members are destroyed after TearDown.
        CloseFilm(nullptr, nullptr);
        FreeFilmList();
        GameDirTest::TearDown();
    }
    void SetName(int player, const std::string& name)
    {
        // The field is cleared first so that a shorter name keeps no letters of a longer one. The
        // name must be shorter than kPlayerNameSize, or no terminator is left for Name() to stop
        // at.
        std::memset(mission_->players.names[player], 0, kPlayerNameSize);
        std::memcpy(mission_->players.names[player], name.data(), name.size());
    }
    std::string Name(int player) { return mission_->players.names[player]; }

    ScopedMissionWorld mission_;
};

// --- Recording ---------------------------------------------------------

TEST_F(FilmFileTest, AOnePlayerRecordingIsTheFormatByteForByteAcrossBufferFlushes)
{
    SetName(0, "Ace");
    mission_->bonusFlag = 0;
    ASSERT_EQ(OpenFilmRecord(SetupFor("one.d"), 0), 1); // the smallest buffer: it fills many times
    EXPECT_TRUE(FilmRecording());
    // The records of frames 0 and 1 hold no packets: they are the two markers a film must have
    // before its first real record. The checkpoint falls between them.
    FilmWriteFrame(0);
    FilmWriteEnd();
    MissionParams params;
    // This differs from the 0x00010203 that SetupFor gives, and the expected film holds this one,
    // so the mission's parameters must win over the setup.
    params.missionId = 0x00020304;
    params.difficulty = 2;
    params.bonusFlag = 1;
    for (int i = 0; i < 10; ++i) params.shipChoice[i] = i == 0 ? 3 : -1;
    MissionResult early;
    early.seed = 777;
    FilmCheckpoint(&params, &early);
    FilmWriteFrame(1);
    FilmWriteEnd();

    FilmDesc want;
    want.fileName = "one.d";
    want.names = {"Ace"};
    // Frames 2, 7 and so on up to 1997 make 400 records. Each takes 13 bytes: 4 for the frame, 1
    // for the player, 1 for the length, 6 for the state chunk and 1 to end it. That is 5200 bytes
    // in all.
    for (uint32_t f = 2; f < 2000; f += 5) {
        const std::vector<uint8_t> chunks = fixture::StateChunk(0, f);
        FilmWriteFrame(f);
        FilmWritePacket(0, static_cast<int>(chunks.size()), chunks.data());
        FilmWriteEnd();
        want.records.push_back({f, {{0, chunks}}});
    }
    FilmWriteFrame(kFilmEndFrame);
    FilmWriteEnd();
    MissionResult result;
    // Steps, kills and score differ from what the checkpoint was given, so CloseFilm has to store
    // these final values in the film.
    result.steps = 2001;
    result.kills = 4;
    result.score = 5000;
    result.seed = 777;
    CloseFilm(&params, &result);
    EXPECT_FALSE(FilmRecording());

    want.missionId = 0x00020304;
    want.difficulty = 2;
    want.bonus = 1;
    want.startSpots[0] = 3;
    want.steps = 2001;
    want.kills = 4;
    want.score = 5000;
    want.seed = 777;
    EXPECT_EQ(ReadHostFile(dir() / "films" / "one.d"), FilmBytes(want));
}

TEST_F(FilmFileTest, TheBonusFlagKeepsTheParamsFlagOrTwoForBonusObjectsWithoutIt)
{
    struct Case {
        int32_t paramsFlag;
        int32_t bonusObjectsOn;
        int32_t stored;
    };
    // All four combinations are tried. The mission's own flag gives 1 whatever the objects say;
    // without it, bonus objects give 2 and their absence 0.
    for (const Case& c : {Case{1, 1, 1}, Case{0, 1, 2}, Case{0, 0, 0}, Case{1, 0, 1}}) {
        mission_->bonusFlag = c.bonusObjectsOn;
        ASSERT_EQ(OpenFilmRecord(SetupFor(".\\r\\lastmiss.d"), kFilmBufferSize), 1);
        MissionParams params;
        params.bonusFlag = c.paramsFlag;
        // Closing a recording without a result is allowed, and the parameters are still stored.
        CloseFilm(&params, nullptr);
        const std::vector<uint8_t> bytes = ReadHostFile(dir() / "r" / "lastmiss.d");
        ASSERT_GE(bytes.size(), kFilmHeadSize);
        int32_t stored;
        // The flag sits 144 bytes into the head. It is copied out because a byte buffer promises
        // no alignment for an int32_t.
        std::memcpy(&stored, bytes.data() + 16 + 128, 4);
        EXPECT_EQ(stored, c.stored) << c.paramsFlag << " " << c.bonusObjectsOn;
    }
}

TEST_F(FilmFileTest, TheRecorderRefusesNamesOutsideTheFilmFoldersAndBadPlayerCounts)
{
    // Folder separators of either kind, a drive prefix, the parent folder and an empty name are
    // refused. The r folder is not open in general either: lastmiss.d is accepted there in the
    // test above, vorn.cfg is not.
    for (const char* name : {"..\\up.d", "a\\b.d", "a/b.d", "c:x.d", ".\\r\\vorn.cfg", "..", ""}) {
        EXPECT_EQ(OpenFilmRecord(SetupFor(name), kFilmBufferSize), 0) << name;
        EXPECT_FALSE(FilmRecording());
    }
    GameSetup unended = SetupFor("x");
    // Filling the field leaves no terminator, so it holds no usable name.
    std::memset(unended.fileName.data(), 'x', unended.fileName.size());
    EXPECT_EQ(OpenFilmRecord(unended, kFilmBufferSize), 0);
    EXPECT_EQ(OpenFilmRecord(SetupFor("ok.d", 0), kFilmBufferSize), 0);
    EXPECT_EQ(OpenFilmRecord(SetupFor("ok.d", 11), kFilmBufferSize), 0);
    // Refusal must come before any file is created, otherwise a rejected recording would leave an
    // empty film behind or overwrite the configuration.
    EXPECT_FALSE(std::filesystem::exists(dir() / "films" / "ok.d"));
    EXPECT_FALSE(std::filesystem::exists(dir() / "r" / "vorn.cfg"));
}

// A fatal error closes the film with what the run has so far: before the
// markers are written it is refused, after them it plays.
TEST_F(FilmFileTest, AFilmClosedBeforeItsMarkersIsRefusedAndOneClosedAfterThemPlays)
{
    SetName(0, "Ace");
    MissionParams params;
    MissionResult result;
    ASSERT_EQ(OpenFilmRecord(SetupFor("early.d"), kFilmBufferSize), 1);
    // The checkpoint alone does not make a film playable: the records of frames 0 and 1 are still
    // missing when this one is closed.
    FilmCheckpoint(&params, &result);
    CloseFilm(&params, &result);
    GameSetup setup = SetupFor("early.d");
    EXPECT_EQ(OpenFilmPlayback(setup, 1), 0);

    ASSERT_EQ(OpenFilmRecord(SetupFor("late.d"), kFilmBufferSize), 1);
    FilmCheckpoint(&params, &result);
    FilmWriteFrame(0);
    FilmWriteEnd();
    FilmWriteFrame(1);
    FilmWriteEnd();
    const std::vector<uint8_t> chunks = fixture::StateChunk(0, 9);
    FilmWriteFrame(3);
    // 6 is the full size of a state chunk. The film closed below has no end marker, and playback
    // accepts that.
    FilmWritePacket(0, 6, chunks.data());
    FilmWriteEnd();
    CloseFilm(&params, &result);
    setup = SetupFor("late.d");
    EXPECT_EQ(OpenFilmPlayback(setup, 1), 1);
    EXPECT_EQ(Name(0), "Ace");
}

// --- Playback ----------------------------------------------------------

TEST_F(FilmFileTest, PlaybackFillsTheSetupAndNamesAndHandsBackTheRecords)
{
    FilmDesc d;
    d.players = 2;
    d.viewPlayer = 1;
    d.names = {"One", "Two"};
    d.fileName = ".\\r\\lastmiss.d"; // as a film copied from the last mission names itself
    d.seed = 4242;
    d.difficulty = 3;
    // The second packet puts a filler byte between two chunks, and the second record's frame
    // number has its top bit set. Both must survive the check on opening.
    d.records = {{7, {{0, fixture::StateChunk(0, 0x11)}, {1, fixture::Concat({fixture::CommandChunk(1, 34), {0xFF}, fixture::PauseChunk(0)})}}},
                 {0x80000010, {{1, fixture::QuitChunk(1, 0xFFFFFFFF)}}}};
    const std::vector<uint8_t> bytes = FilmBytes(d);
    WriteHostFile(dir() / "films" / "two.d", bytes);

    GameSetup setup = SetupFor("two.d");
    ASSERT_EQ(OpenFilmPlayback(setup, 1), 1);
    EXPECT_TRUE(FilmPlaying());
    // The request said one player and the film says two; the film decides.
    EXPECT_EQ(setup.playerCount, 2);
    EXPECT_EQ(setup.viewPlayer, 1);
    EXPECT_EQ(setup.seed, 4242);
    EXPECT_EQ(FieldText(setup.fileName), "two.d") << "the name it was opened under";
    EXPECT_EQ(Name(0), "One");
    EXPECT_EQ(Name(1), "Two");
    // Two players with 40 bytes for each name.
    ASSERT_EQ(FilmNames().size(), 80u);

    // Must come before the first FilmNextFrame here, so that the first frame handed out is 7 and
    // not a marker.
    FilmSkipMarkers();
    uint32_t frame = 0;
    ASSERT_TRUE(FilmNextFrame(frame));
    EXPECT_EQ(frame, 7u);
    std::vector<FilmPacket> packets = FilmReadRecord();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].player, 1);
    // The length counts the filler as well, so the packet comes back as it was stored, and whoever
    // reads the chunks has to step over fillers.
    EXPECT_EQ(packets[1].length, 9);
    EXPECT_EQ(packets[1].chunks[0], 2);
    ASSERT_TRUE(FilmNextFrame(frame));
    EXPECT_EQ(frame, 0x10u) << "bit 31 is ignored";
    packets = FilmReadRecord();
    ASSERT_EQ(packets.size(), 1u);
    ASSERT_TRUE(FilmNextFrame(frame));
    EXPECT_EQ(frame, 0x7FFFFFFFu) << "the end marker, which no frame counter reaches";
    EXPECT_TRUE(FilmReadRecord().empty());
    // The end marker is handed out once as a frame with an empty record, and the call after it
    // reports the end.
    EXPECT_FALSE(FilmNextFrame(frame));

    CloseFilm(nullptr, nullptr);
    EXPECT_FALSE(FilmPlaying());
    EXPECT_EQ(ReadHostFile(dir() / "films" / "two.d"), bytes) << "closing a playback writes nothing";
}

TEST_F(FilmFileTest, AHostileFilmIsRefusedAndChangesNothing)
{
    FilmDesc good;
    good.records = {{5, {{0, fixture::StateChunk(0, 1)}}}};
    const std::vector<uint8_t> base = FilmBytes(good);
    // The first real record follows the head, one 40-byte name and the two markers. The byte
    // positions in the cases below are counted from here.
    const size_t firstRecord = kFilmHeadSize + 40 + kFilmMarkersSize;
    // Rebuilds the film from a changed description, for damage that a description can express. The
    // next helper overwrites raw bytes for the rest.
    auto with = [&](std::function<void(FilmDesc&)> change) {
        FilmDesc d = good;
        change(d);
        return FilmBytes(d);
    };
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> out = base;
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        return out;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The film has one player, so player 1 is already outside. A marker takes 5 bytes, 4 for the
    // frame and 1 to end it, so the second marker's end byte is at 9 past the names; a 0 there
    // reads as a packet of player 0. In the first record, byte 4 is the player and byte 12 the end
    // byte. A name of 40 letters fills its field and leaves no terminator.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"cut in the head", std::vector<uint8_t>(base.begin(), base.begin() + 100)},
        {"cut in the names", std::vector<uint8_t>(base.begin(), base.begin() + kFilmHeadSize + 20)},
        {"no players", with([](FilmDesc& d) { d.players = 0; })},
        {"eleven players", with([](FilmDesc& d) { d.players = 11; })},
        {"negative players", with([](FilmDesc& d) { d.players = -1; })},
        {"viewed player outside", with([](FilmDesc& d) { d.viewPlayer = 1; })},
        {"difficulty 4", with([](FilmDesc& d) { d.difficulty = 4; })},
        {"difficulty -1", with([](FilmDesc& d) { d.difficulty = -1; })},
        {"name not ended", with([](FilmDesc& d) { d.names = {std::string(40, 'n')}; })},
        {"no markers", with([](FilmDesc& d) { d.markers = false; })},
        {"frame-1 marker holds a packet", patched(kFilmHeadSize + 40 + 9, {0})},
        {"cut in a frame number", std::vector<uint8_t>(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(firstRecord + 2))},
        {"record without end byte", std::vector<uint8_t>(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(firstRecord + 4 + 8))},
        {"packet of player 1 of 1", patched(firstRecord + 4, {1})},
        {"unknown chunk", with([](FilmDesc& d) { d.records[0].packets[0].chunks = {9, 0, 0, 0, 0, 0}; })},
        {"chunk cut by the length", with([](FilmDesc& d) { d.records[0].packets[0].chunks.resize(4); })},
        {"chunk naming player 3", with([](FilmDesc& d) { d.records[0].packets[0].chunks = fixture::CommandChunk(3, 34); })},
        {"quit of player 0xFE", with([](FilmDesc& d) { d.records[0].packets[0].chunks = fixture::QuitChunk(0xFE, 1); })},
        {"end marker cut", std::vector<uint8_t>(base.begin(), base.end() - 1)},
    };
    for (const Case& c : cases) {
        // The name and the copy of the setup are there to catch a playback that stores part of the
        // film before it has checked all of it.
        SetName(0, "Keep");
        WriteHostFile(dir() / "films" / "bad.d", c.bytes);
        GameSetup setup = SetupFor("bad.d");
        const GameSetup before = setup;
        EXPECT_EQ(OpenFilmPlayback(setup, 1), 0) << c.what;
        EXPECT_EQ(setup, before) << c.what;
        EXPECT_FALSE(FilmPlaying()) << c.what;
        EXPECT_EQ(Name(0), "Keep") << c.what;
        // The check on bare bytes must agree with what opening the same film decides.
        EXPECT_FALSE(FilmBytesValid(c.bytes)) << c.what;
    }
    // A packet whose length byte runs past the end of the file.
    std::vector<uint8_t> longPacket = base;
    // Byte 5 of the record is the packet's length. It claims 200 bytes where 12 are left: 6 of
    // chunk, the end byte and the 5-byte end marker.
    longPacket[firstRecord + 5] = 200;
    EXPECT_FALSE(FilmBytesValid(longPacket));

    // Names that lead elsewhere, and a missing file.
    WriteHostFile(dir() / "r" / "vorn.cfg", base);
    for (const char* name : {".\\r\\vorn.cfg", "..\\films\\bad.d", "r\\vorn.cfg", "missing.d"}) {
        GameSetup setup = SetupFor(name);
        EXPECT_EQ(OpenFilmPlayback(setup, 1), 0) << name;
    }
    // The unchanged film passes, which shows that the cases above fail through their own change
    // and not through a fault they share.
    EXPECT_TRUE(FilmBytesValid(base));
}

TEST_F(FilmFileTest, PlaybackTakesAFilmWithoutEndMarkerFillersAndAnythingAfterTheEnd)
{
    FilmDesc d;
    // Fillers may stand before the first chunk and after the last one, not just between two.
    d.records = {{5, {{0, fixture::Concat({{0xFF, 0xFF}, fixture::StateChunk(0, 1), {0xFF}})}}}};
    d.endMarker = false;
    EXPECT_TRUE(FilmBytesValid(FilmBytes(d)));
    d.endMarker = true;
    std::vector<uint8_t> trailing = FilmBytes(d);
    trailing.push_back(0x42);
    EXPECT_TRUE(FilmBytesValid(trailing));
    // With no records left, the markers followed directly by the end marker still make a film.
    d.records.clear();
    EXPECT_TRUE(FilmBytesValid(FilmBytes(d)));
}

// --- Film list ---------------------------------------------------------

TEST_F(FilmFileTest, WithoutFilmsTheListHoldsOnlyAMissingLastMission)
{
    // This removal needs an empty folder, which it is, as SetUp has just made it.
    std::filesystem::remove(dir() / "films");
    ListFilms();
    EXPECT_EQ(Films().count, 0);
    // The list keeps two entries beyond count. The last mission's is the first of them, which is
    // why it exists even when no film was found.
    ASSERT_EQ(Films().entries.size(), 2u);
    EXPECT_EQ(Films().LastMission().playerCount, -1);

    // A last mission too short for its head counts as missing too.
    WriteHostFile(dir() / "r" / "lastmiss.d", std::vector<uint8_t>(207, 1));
    LoadLastMissionEntry();
    EXPECT_EQ(Films().LastMission().playerCount, -1);
}

TEST_F(FilmFileTest, TheListReadsEveryFilmUnderTheNameItWasListedUnderSortedByTitle)
{
    // A cut of 0 leaves the film whole; any other value is the size the file is shortened to.
    auto film = [&](const std::string& file, const std::string& title, const std::string& headName, size_t cut = 0) {
        FilmDesc d;
        d.title = title;
        d.fileName = headName;
        std::vector<uint8_t> bytes = FilmBytes(d);
        if (cut) bytes.resize(cut);
        WriteHostFile(dir() / "films" / file, bytes);
    };
    film("b.d", "Beta", "lastmiss.d");
    film("a.d", "Alpha", "a.d");
    film("short.d", "Short", "short.d", 207);
    // The head alone is enough for the list, since that is where the title is. A film cut within
    // its names is still refused by playback.
    film("just.d", "Just", "just.d", 208);
    // Fifteen characters and a terminator fit the file name field. The sixteen of the next name do
    // not, so that film is left out.
    film("fifteen_byte1.d", "Long ok", "x");
    film("sixteen_bytes1.d", "Too long", "x");
    film("other.txt", "Not a film", "x");
    film("UPPER.D", "Upper", "x");
    FilmDesc last;
    last.title = "Last";
    last.fileName = "copied.d";
    WriteHostFile(dir() / "r" / "lastmiss.d", FilmBytes(last));

    ListFilms();
    // Eight files go in and three drop out: the one cut to 207 bytes, the name that is too long
    // and the one ending in .txt. UPPER.D stays, so the ending is matched in either case.
    ASSERT_EQ(Films().count, 5);
    std::vector<std::pair<std::string, std::string>> got;
    for (int i = 0; i < Films().count; ++i)
        got.emplace_back(FieldText(Films().entries[static_cast<size_t>(i)].filmTitle),
                         FieldText(Films().entries[static_cast<size_t>(i)].fileName));
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Alpha", "a.d"}, {"Beta", "b.d"}, {"Just", "just.d"}, {"Long ok", "fifteen_byte1.d"}, {"Upper", "UPPER.D"}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(FieldText(Films().LastMission().filmTitle), "Last");
    EXPECT_EQ(FieldText(Films().LastMission().fileName), ".\\r\\lastmiss.d");

    // Playback of a listed entry opens the file it was listed under.
    GameSetup chosen = Films().entries[1];
    ASSERT_EQ(OpenFilmPlayback(chosen, 1), 1);
    EXPECT_EQ(FieldText(chosen.filmTitle), "Beta");
}

TEST_F(FilmFileTest, TheShellSortComparesUnsignedBytesPrefixesFirstAndSwapsEqualTitles)
{
    auto entry = [](const std::string& title, int32_t tag) {
        GameSetup s;
        SetFieldText(s.filmTitle, title);
        // The steps field serves as a tag, so that entries with equal titles can still be told
        // apart after sorting.
        s.steps = tag;
        return s;
    };
    auto order = [] {
        std::vector<int32_t> tags;
        for (int i = 0; i < Films().count; ++i) tags.push_back(Films().entries[static_cast<size_t>(i)].steps);
        return tags;
    };
    auto fill = [](std::vector<GameSetup> films) {
        // The count is taken before the two extra entries are added, as it must cover the sorted
        // films alone.
        Films().count = static_cast<int32_t>(films.size());
        films.resize(films.size() + 2);
        films[films.size() - 2].steps = 99; // the last mission's entry stays where it is
        Films().entries = films;
    };

    // By unsigned bytes the order is the empty title, B (0x42), a, ab, 0x7F, 0xE0, which gives the
    // tags 4, 3, 2, 1, 5, 0. With signed bytes 0xE0 would be -32 and sort ahead of the letters.
    fill({entry("\xE0z", 0), entry("ab", 1), entry("a", 2), entry("B", 3), entry("", 4), entry("\x7F", 5)});
    SortFilmList();
    EXPECT_EQ(order(), (std::vector<int32_t>{4, 3, 2, 1, 5, 0}));
    EXPECT_EQ(Films().LastMission().steps, 99);

    // Equal titles: every comparison swaps, so four of them come out as the
    // Shell sort with gaps 2 and 1 leaves them.
    fill({entry("same", 0), entry("same", 1), entry("same", 2), entry("same", 3)});
    SortFilmList();
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 0, 3, 2}));

    // A title filling its 32 bytes compares within them.
    GameSetup full = entry("", 7);
    // No terminator is left in this title, so a comparison that waited for one would run on into
    // the fields behind it.
    std::memset(full.filmTitle.data(), 'z', full.filmTitle.size());
    fill({full, entry("y", 8)});
    SortFilmList();
    EXPECT_EQ(order(), (std::vector<int32_t>{8, 7}));
}

} // namespace
