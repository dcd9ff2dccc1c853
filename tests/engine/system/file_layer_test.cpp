/*
 * Runs the file layer with DOS names against real files in temporary directories, then checks the
 * outcome both through the layer and directly on the host. Names in the tests often differ from
 * the stored ones in letter case, so finding the file is part of what is tested. FileOpen gives a
 * descriptor that the other calls work on until FileClose, and -1 when it fails.
 */
#include "engine/system/file_layer.h"
#include "platform/dos_path.h"
#include "support/temp_dir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The layer on a temporary installation: the working directory holds "R" and
// "Players", drive X: holds a CD copy.
class FileLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.WriteFile("R/Vorn.CFG", "0123456789");
        dir_.MakeDir("Players");
        cd_.WriteFile("MAPS/Day1.rta", "map");
        // The map is emptied first so that X: is the only drive set up; the Q: name below relies
        // on having no directory.
        platform::ClearDriveMap();
        // Drives count from A as 0, so 23 is X.
        platform::SetDriveDirectory(23, cd_.Path(), true);
    }
    void TearDown() override { platform::ResetDriveMap(); }

    // Returns what was really read: a short read at the end of the file gives a shorter string,
    // and a failed read gives an empty one.
    std::string Read(int fd, int n)
    {
        std::string s(static_cast<size_t>(n), '\0');
        int got = FileRead(fd, s.data(), n);
        s.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return s;
    }

    TempDir dir_;
    TempDir cd_;
    // Must stay declared after dir_: it takes its path from dir_ when constructed, and it is
    // destroyed first, before the directory it refers to.
    ScopedWorkingDir wd_{dir_.Path()};
};

TEST_F(FileLayerTest, ReadsSeeksAndMeasuresThroughDosNames)
{
    int fd = FileOpen(".\\r\\VORN.cfg", kFileRead);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Read(fd, 4), "0123");
    EXPECT_EQ(FileLength(fd), 10);
    EXPECT_EQ(FileSeek(fd, 0, kSeekCurrent), 4); // measuring keeps the position
    // Three back from the end of ten bytes is position 7, so the next read asks for ten and gets
    // the last three.
    EXPECT_EQ(FileSeek(fd, -3, kSeekEnd), 7);
    EXPECT_EQ(Read(fd, 10), "789");
    EXPECT_EQ(FileSeek(fd, 2, kSeekStart), 2);
    // 7 is none of the known seek origins and is refused; the position is not used after that.
    EXPECT_EQ(FileSeek(fd, 0, 7), -1);
    EXPECT_EQ(FileWrite(fd, "x", 1), -1); // opened for reading only
    EXPECT_EQ(FileClose(fd), 0);

    fd = FileOpen("X:\\maps\\DAY1.RTA", kFileRead);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Read(fd, 10), "map");
    FileClose(fd);

    EXPECT_EQ(FileOpen(".\\r\\missing.dat", kFileRead), -1);
    EXPECT_EQ(FileOpen("Q:\\r\\vorn.cfg", kFileRead), -1);
    EXPECT_EQ(FileOpen(nullptr, kFileRead), -1);
    for (int mode : {0, 2, 3}) EXPECT_EQ(FileOpen(".\\PLAYERS", mode), -1) << mode; // a directory
}

TEST_F(FileLayerTest, CreateMakesAnEmptyFileForReadingAndWriting)
{
    int fd = FileOpen(".\\players\\0a1b2c3d.plr", kFileCreate);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileWrite(fd, "pilot", 5), 5);
    EXPECT_EQ(FileSeek(fd, 0, kSeekStart), 0);
    EXPECT_EQ(Read(fd, 5), "pilot");
    FileClose(fd);
    EXPECT_EQ(dir_.ReadFile("Players/0a1b2c3d.plr"), "pilot");

    // An existing file is emptied, written as well as read-only ones.
    for (bool readOnly : {false, true}) {
        // The file is found under other letters and reused. A read-only file does not stop
        // kFileCreate, and it is writable afterwards, as the attribute check shows.
        dir_.WriteFile("R/old.dat", "old contents");
        ::chmod(dir_.Join("R/old.dat").c_str(), readOnly ? 0444 : 0644);
        fd = FileOpen(".\\R\\OLD.DAT", kFileCreate);
        ASSERT_GE(fd, 0) << readOnly;
        EXPECT_EQ(FileLength(fd), 0) << readOnly;
        EXPECT_EQ(FileWrite(fd, "new", 3), 3);
        FileClose(fd);
        EXPECT_EQ(dir_.ReadFile("R/old.dat"), "new") << readOnly;
        EXPECT_EQ(FileGetAttributes(".\\r\\old.dat") & kAttrReadOnly, 0) << readOnly;
    }

    // Creating a file does not create its missing directory.
    EXPECT_EQ(FileOpen(".\\nodir\\x.dat", kFileCreate), -1);
}

TEST_F(FileLayerTest, OtherModesOpenAnExistingFileForReadingAndWriting)
{
    int fd = FileOpen(".\\r\\vorn.cfg", 2);
    ASSERT_GE(fd, 0);
    // Still ten bytes long, so mode 2 did not empty the file; writing at the end makes it twelve.
    EXPECT_EQ(FileSeek(fd, 0, kSeekEnd), 10);
    EXPECT_EQ(FileWrite(fd, "AB", 2), 2);
    FileClose(fd);
    EXPECT_EQ(dir_.ReadFile("R/Vorn.CFG"), "0123456789AB");
    // Unlike kFileCreate, these modes do not make a missing file.
    EXPECT_EQ(FileOpen(".\\r\\none.cfg", 1), -1);
}

TEST_F(FileLayerTest, OnlyRegularFilesOpenAndAPipeNeverBlocks)
{
    // On POSIX, a plain open of a pipe for reading waits until a writer comes. Without a check for
    // this the test would hang instead of failing, so each mode must give -1 at once.
    ASSERT_EQ(::mkfifo(dir_.Join("R/pipe").c_str(), 0600), 0);
    dir_.MakeDir("R/adir");
    for (const char* name : {".\\r\\pipe", ".\\r\\adir"}) {
        SCOPED_TRACE(name);
        for (int mode : {int{kFileRead}, 1, 2, int{kFileCreate}}) EXPECT_EQ(FileOpen(name, mode), -1) << mode;
    }
    EXPECT_EQ(FileOpen("/dev/null", kFileRead), -1);
    // A regular file still reads as usual.
    int fd = FileOpen(".\\r\\vorn.cfg", kFileRead);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Read(fd, 4), "0123");
    FileClose(fd);
}

TEST_F(FileLayerTest, SetSizeCutsAndExtends)
{
    int fd = FileOpen(".\\r\\vorn.cfg", 2);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileSetSize(fd, 4), 0);
    EXPECT_EQ(FileLength(fd), 4);
    // After the cut the position stands at the new end.
    EXPECT_EQ(FileSeek(fd, 0, kSeekCurrent), 4);
    EXPECT_EQ(FileSetSize(fd, 6), 0);
    // A negative size is refused and leaves the six bytes as they are.
    EXPECT_EQ(FileSetSize(fd, -1), -1);
    FileClose(fd);
    // The length is given because the string would otherwise end at the first zero byte; the two
    // added bytes must be zeros.
    EXPECT_EQ(dir_.ReadFile("R/Vorn.CFG"), std::string("0123\0\0", 6));
}

TEST_F(FileLayerTest, DeletesRenamesAndTellsWhatExists)
{
    EXPECT_EQ(FileExists(".\\R\\VORN.CFG"), 1);
    EXPECT_EQ(FileExists(".\\players"), 1);
    EXPECT_EQ(FileExists("X:\\MAPS\\"), 1);
    EXPECT_EQ(FileExists(".\\r\\nothing"), 0);
    EXPECT_EQ(FileGetAttributes(".\\r"), kAttrDirectory);
    EXPECT_EQ(FileGetAttributes(".\\r\\vorn.cfg"), kAttrArchive);
    ::chmod(dir_.Join("R/Vorn.CFG").c_str(), 0444);
    EXPECT_EQ(FileGetAttributes(".\\r\\vorn.cfg"), kAttrArchive | kAttrReadOnly);
    EXPECT_EQ(FileGetAttributes(".\\r\\nothing"), -1);
    ::chmod(dir_.Join("R/Vorn.CFG").c_str(), 0644);

    EXPECT_EQ(FileRename(".\\r\\VORN.CFG", ".\\players\\vorn.bak"), 0);
    EXPECT_EQ(dir_.ReadFile("Players/vorn.bak"), "0123456789");
    EXPECT_EQ(FileExists(".\\r\\vorn.cfg"), 0);
    // Failure is checked as not zero, here and for FileDelete, so the tests promise no particular
    // error value.
    EXPECT_NE(FileRename(".\\r\\vorn.cfg", ".\\r\\x"), 0);
    EXPECT_EQ(FileDelete(".\\PLAYERS\\VORN.BAK"), 0);
    EXPECT_EQ(FileExists(".\\players\\vorn.bak"), 0);
    EXPECT_NE(FileDelete(".\\players\\vorn.bak"), 0);
}

TEST_F(FileLayerTest, MoveFileNeverReplacesATarget)
{
    dir_.WriteFile("Players/Other.d", "other");
    // On a host that tells letter cases apart these would be two different files, so the target
    // must be looked up by DOS rules before anything is moved.
    EXPECT_EQ(MoveFile(".\\r\\vorn.cfg", ".\\players\\OTHER.D"), -1); // taken, in other letters
    EXPECT_EQ(dir_.ReadFile("Players/Other.d"), "other");
    // A failed move must not leave an empty target behind.
    EXPECT_EQ(MoveFile(".\\r\\missing", ".\\players\\new.d"), -1);
    EXPECT_EQ(FileExists(".\\players\\new.d"), 0);
    EXPECT_EQ(MoveFile(".\\r\\VORN.CFG", ".\\players\\new.d"), 0);
    EXPECT_EQ(dir_.ReadFile("Players/new.d"), "0123456789");
    EXPECT_EQ(FileExists(".\\r\\vorn.cfg"), 0);
}

TEST_F(FileLayerTest, TimesAreDosDatesAndTimes)
{
    int fd = FileOpen(".\\r\\vorn.cfg", 2);
    ASSERT_GE(fd, 0);
    // 17 May 1998, 13:45:30.
    const uint32_t date = (18u << 9) | (5u << 5) | 17u;
    // The year counts from 1980, so 18 is 1998, and seconds are stored in units of two, so 15 is
    // 30. The date word 0x24B1 goes into the upper half and the time word 0x6DAF into the lower
    // one. An odd second could not survive the round trip.
    const uint32_t time = (13u << 11) | (45u << 5) | 15u;
    EXPECT_EQ(FileSetTime(fd, date << 16 | time), 0);
    EXPECT_EQ(FileGetTime(fd), date << 16 | time);
    FileClose(fd);
}

} // namespace
