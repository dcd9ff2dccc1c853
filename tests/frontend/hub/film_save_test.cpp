// Saving a film under a new title and name: the last mission's film moved
// into the films, a film renamed, taken and bad names refused, and a
// failure that leaves every file and the record as they were.
#include "frontend/hub/film_save.h"

#include "game/film_file.h"
#include "game/frame_packet.h"
#include "support/film_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace fixture;

// Saves films and reads player names on real files in a temporary directory, which becomes the
// working directory because the paths used are relative. A test writes film bytes, takes the
// record out of the same bytes, calls SaveFilmFile and compares the record with the head read back
// from disk. cwd_ is built from dir_'s path and destroyed before it, so the order of the two
// fields matters.
class FilmSaveTest : public ::testing::Test {
protected:
    FilmSaveTest() : cwd_(dir_.Path())
    {
        dir_.MakeDir("FILMS");
        dir_.MakeDir("R");
    }
    GameSetup Record(const std::vector<uint8_t>& film)
    {
        GameSetup s;
        // The setup is read from byte 16 on, so a film handed in here must be at least 16 bytes
        // long.
        EXPECT_TRUE(ReadGameSetup(film.data() + 16, film.size() - 16, s));
        return s;
    }
    GameSetup Head(const std::string& relative)
    {
        const std::string bytes = dir_.ReadFile(relative);
        return Record(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    TempDir dir_;
    ScopedWorkingDir cwd_;
};

TEST_F(FilmSaveTest, TheLastMissionMovesIntoTheFilmsUnderItsNewName)
{
    FilmDesc d;
    d.title = "old";
    dir_.Write("R/lastmiss.d", FilmBytes(d));
    GameSetup record = Record(FilmBytes(d));
    // With true the source is R/lastmiss.d, with false the film in FILMS that the record names.
    // The new name is passed without ".d", and the title is stored in capitals.
    EXPECT_EQ(SaveFilmFile(record, true, "My run 2", "MISSION1"), FilmSaveResult::kSaved);
    EXPECT_FALSE(std::filesystem::exists(dir_.Join("R/lastmiss.d")));
    const GameSetup head = Head("FILMS/MISSION1.d");
    EXPECT_EQ(FieldText(head.filmTitle), "MY RUN 2");
    EXPECT_EQ(FieldText(head.fileName), "MISSION1.d");
    // The caller's record has to take the same changes as the head on disk.
    EXPECT_EQ(record, head);
}

TEST_F(FilmSaveTest, TakenAndBadNamesAreRefusedAndTheOwnNameOnlyRetitles)
{
    FilmDesc a;
    a.fileName = "A.d";
    dir_.Write("FILMS/A.d", FilmBytes(a));
    FilmDesc b;
    b.fileName = "B.d";
    dir_.Write("FILMS/B.d", FilmBytes(b));
    GameSetup record = Record(FilmBytes(a));
    const GameSetup before = record;
    EXPECT_EQ(SaveFilmFile(record, false, "t", "B"), FilmSaveResult::kNameTaken);
    EXPECT_EQ(SaveFilmFile(record, false, "t", "a"), FilmSaveResult::kNameTaken); // own name, other letters
    // MISSION1, with eight characters, is accepted above, so the nine of NINECHARS are one too
    // many.
    for (const char* bad : {"", "NINECHARS", "..", "a\\b", "c:", "a b"})
        EXPECT_EQ(SaveFilmFile(record, false, "t", bad), FilmSaveResult::kBadName) << bad;
    EXPECT_EQ(record, before);
    EXPECT_EQ(SaveFilmFile(record, false, "new title", "A"), FilmSaveResult::kSaved);
    EXPECT_EQ(FieldText(Head("FILMS/A.d").filmTitle), "NEW TITLE");
    // B.d keeps its title, so the refused save under its name wrote nothing into it.
    EXPECT_EQ(FieldText(Head("FILMS/B.d").filmTitle), "A film");
}

TEST_F(FilmSaveTest, AShortFileEndsTheEditWithTheFileMovedBack)
{
    // A hundred bytes are too few for a film's head, so the edit fails after the move, and the
    // file has to come back whole under its old name.
    dir_.Write("R/lastmiss.d", std::vector<uint8_t>(100, 7));
    GameSetup record;
    EXPECT_EQ(SaveFilmFile(record, true, "t", "SHORT"), FilmSaveResult::kFailed);
    EXPECT_EQ(dir_.ReadFile("R/lastmiss.d"), std::string(100, '\7'));
    EXPECT_FALSE(std::filesystem::exists(dir_.Join("FILMS/SHORT.d")));
    EXPECT_EQ(record, GameSetup{});
    // A film that is missing is not saved either.
    EXPECT_EQ(SaveFilmFile(record, false, "t", "X"), FilmSaveResult::kFailed);
}

TEST_F(FilmSaveTest, ViewerNamesComeFromTheListedFileAndEndInTheirFields)
{
    FilmDesc d;
    d.players = 3;
    d.fileName = "THREE.d";
    d.names = {"Ann", std::string(40, 'B'), "Cy"};
    dir_.Write("FILMS/THREE.d", FilmBytes(d));
    GameSetup record = Record(FilmBytes(d));
    EXPECT_EQ(FilmViewerCount(record), 3);
    auto names = ReadFilmPlayerNames(record, false);
    EXPECT_EQ(names[0], "Ann");
    EXPECT_EQ(names[1], std::string(40, 'B'));
    EXPECT_EQ(names[2], "Cy");
    EXPECT_EQ(names[3], "");
    for (int32_t bad : {0, 11, -5}) {
        record.playerCount = bad;
        EXPECT_EQ(FilmViewerCount(record), 1) << bad;
        names = ReadFilmPlayerNames(record, false);
        // The file still holds three names, but the reader follows the viewer count, which fell
        // back to 1, and fills slot 0 alone.
        EXPECT_EQ(names[0], "Ann");
        EXPECT_EQ(names[1], "") << bad;
    }
    // The last mission's film is read from its own file, whatever its head names.
    record.playerCount = 3;
    EXPECT_EQ(ReadFilmPlayerNames(record, true)[0], ""); // no lastmiss.d
}

} // namespace
