/*
 * Checks the translation of DOS paths into host paths and the drive map behind it. A path with a
 * drive letter starts at that drive's directory, one without at the working directory or, with a
 * leading slash, at the host root. Each part is then matched against the names on disk. The map is
 * state shared by the whole process, so tests set it up first and put the defaults back
 * afterwards.
 */
#include "platform/dos_path.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::HostPath;

class DosPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.WriteFile("R/Vorn.CFG", "cfg");
        dir_.WriteFile("Maps/A.RTA", "a");
        dir_.WriteFile("dup", "lower");
        dir_.WriteFile("DUP", "upper");
        dir_.MakeDir("players");
        cd_.WriteFile("R/Sound.rta", "s");
        cd_.WriteFile("vorn_cd.lbl", "1");
        platform::ClearDriveMap();
        // Drives count from 0 for A, so 2 is C and 23 is X. The map is cleared first, so no drive
        // found on the machine gets in.
        platform::SetDriveDirectory(2, ".", false);
        platform::SetDriveDirectory(23, cd_.Path() + "/", true); // X:
    }
    void TearDown() override { platform::ResetDriveMap(); }

    TempDir dir_;
    TempDir cd_;
};

TEST_F(DosPathTest, NamesMatchWhatExistsInAnyLetterCase)
{
    // Paths without a drive and those on C, which is mapped to ".", are looked up from the working
    // directory.
    ScopedWorkingDir wd(dir_.Path());
    struct Case {
        std::string dos;
        std::string host;
    };
    // A part with no match keeps its spelling, so files can be created. Empty parts and single
    // dots drop out, and .. removes the part before it. For Dup neither spelling is exact, and DUP
    // comes first because D (0x44) sorts before d (0x64).
    const Case cases[] = {
        {".\\r\\vorn.cfg", "R/Vorn.CFG"},
        {"r\\VORN.cfg", "R/Vorn.CFG"},
        {".\\R\\Vorn.CFG", "R/Vorn.CFG"},
        {"./maps/a.rta", "Maps/A.RTA"},
        {".\\maps\\", "Maps/"},
        {".\\PLAYERS\\0a1b2c3d.plr", "players/0a1b2c3d.plr"}, // a new file keeps its name
        {".\\nodir\\Sub\\x.txt", "nodir/Sub/x.txt"},
        {".\\\\r\\\\.\\vorn.cfg", "R/Vorn.CFG"},
        {"\\r\\vorn.cfg", "R/Vorn.CFG"},
        {".\\r\\..\\maps\\a.rta", "Maps/A.RTA"},
        {".\\", "."},
        {"", "."},
        {"C:\\r\\vorn.cfg", "./R/Vorn.CFG"},
        {"c:maps\\A.rta", "./Maps/A.RTA"},
        {"X:\\r\\SOUND.RTA", cd_.Path() + "/R/Sound.rta"},
        {"x:\\VORN_CD.LBL", cd_.Path() + "/vorn_cd.lbl"},
        {"X:\\", cd_.Path()},
        {"dup", "dup"}, // an exact match wins
        {"DUP", "DUP"},
        {"Dup", "DUP"}, // else the first in byte order
        {dir_.Path() + "/r/vorn.cfg", dir_.Path() + "/R/Vorn.CFG"}, // a host path
    };
    for (const Case& c : cases) EXPECT_EQ(HostPath(c.dos), c.host) << c.dos;
}

// A path that climbs above its start gives an empty string, even if it first went down: r, .., ..
// ends one level too high. The 16 given to string_view covers ten characters, the zero byte and
// five more; without it the view would end at the zero.
TEST_F(DosPathTest, NoNameLeavesItsDirectoryAndUnknownDrivesGiveNothing)
{
    ScopedWorkingDir wd(dir_.Path());
    for (const char* dos : {"..\\x", ".\\r\\..\\..\\x", "X:\\..\\etc\\passwd", "X:..", "Q:\\r\\vorn.cfg", "/../etc"}) {
        EXPECT_EQ(HostPath(dos), "") << dos;
    }
    // A name with a zero byte ends there.
    EXPECT_EQ(HostPath(std::string_view("r\\vorn.cfg\0..\\..", 16)), "R/Vorn.CFG");
}

TEST_F(DosPathTest, DriveMapHoldsDirectoriesAndCdFlags)
{
    EXPECT_EQ(platform::DriveDirectory(23), cd_.Path() + "/");
    EXPECT_TRUE(platform::IsCdDrive(23));
    EXPECT_FALSE(platform::IsCdDrive(2));
    EXPECT_FALSE(platform::IsCdDrive(3));
    // An empty directory removes the drive from the map.
    platform::SetDriveDirectory(23, "", false);
    EXPECT_EQ(platform::DriveDirectory(23), "");
    EXPECT_FALSE(platform::IsCdDrive(23));
}

TEST(DriveMap, DefaultsComeFromTheEnvironmentAndTheMountTable)
{
    TempDir cd;
    ::setenv("VORN_CD", cd.Path().c_str(), 1);
    // The variable is read during the reset, so it has to be set before this call.
    platform::ResetDriveMap();
    EXPECT_EQ(platform::DriveDirectory(2), ".");
    EXPECT_FALSE(platform::IsCdDrive(2));
    EXPECT_EQ(platform::DriveDirectory(3), cd.Path());
    EXPECT_TRUE(platform::IsCdDrive(3));
    ::unsetenv("VORN_CD");
    platform::ResetDriveMap();
    // Drive D may now come from a disc mounted on this machine, so only the temporary directory
    // can be ruled out.
    EXPECT_NE(platform::DriveDirectory(3), cd.Path());
}

// Mount points come back in table order for the types iso9660 and udf. Fields may be parted by a
// space or a tab, \040 is the octal escape for a space, a line with too few fields is passed over,
// and the last line needs no line end.
TEST(DriveMap, MountTableListsIsoAndUdfDiscs)
{
    const char* table =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "/dev/sr0 /media/cdrom0 iso9660 ro,nosuid 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sr1 /media/My\\040Disc udf ro 0 0\n"
        "broken line\n"
        "/dev/loop0 /mnt/image\tiso9660 ro 0 0";
    EXPECT_EQ(platform::CdMountPoints(table),
              (std::vector<std::string>{"/media/cdrom0", "/media/My Disc", "/mnt/image"}));
    EXPECT_TRUE(platform::CdMountPoints("").empty());
}

} // namespace
