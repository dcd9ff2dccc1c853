/*
 * Checks how LocateGameData finds the CD by its label file and then settles a path for each
 * archive, local or on the CD. Host directories stand in for drives, numbered from 0 for a:, so
 * drive 7 is h:. The search takes its hints from Options() and Config() and writes the drive it
 * found back to both and to DataLocation(), which makes the order of resets and settings matter.
 */
#include <gtest/gtest.h>

#include "game/command_line.h"
#include "game/config_record.h"
#include "game/data_location.h"
#include "game/text_table.h"
#include "game_test_base.h"

namespace {

using fixture::WriteBytes;

class DataLocationTest : public GameDirTest {
protected:
    void SetUp() override
    {
        GameDirTest::SetUp();
        // The message shown when no CD is found is taken from this table, so it must be loaded
        // before LocateGameData runs.
        WriteBytes(dir() / "r" / "pstr.001", fixture::TextTableBytes(fixture::FixtureTexts()));
        LoadTextTable(1);
    }
    // A drive whose directory may hold the label file.
    void AddDrive(int index, bool isCd, bool label)
    {
        const std::filesystem::path d = dir() / ("drive" + std::to_string(index));
        std::filesystem::create_directories(d);
        if (label) WriteBytes(d / "vorn_cd.lbl", {0});
        // Being a CD drive and holding the label are set apart, because the search asks about them
        // separately.
        platform::SetDriveDirectory(index, d.string(), isCd);
    }
};

TEST_F(DataLocationTest, TheCdIsLookedForOnTheOptionDriveThenTheConfiguredOneThenEveryCdDrive)
{
    struct Case {
        const char* what;
        int optionDrive;
        uint8_t configDrive;
        int expected;
    } cases[] = {
        {"-cdrom drive with the label", 4, 3, 4},
        {"-cdrom drive without it falls back to the configured drive", 5, 3, 3},
        {"configured drive without it falls back to the scan", -1, 5, 7},
        {"no configured drive", -1, 255, 7},
        {"a configured value that is no drive", -1, 200, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A successful search overwrites the result and both hints, so each case starts from a
        // cleared location and drive map and sets its own hints.
        ResetDataLocation();
        platform::ClearDriveMap();
        AddDrive(2, false, true);  // a hard disk with a label: not scanned
        AddDrive(3, false, true);
        AddDrive(4, false, true);  // "-cdrom" needs only the label
        AddDrive(5, true, false);
        // Drive 7 alone is both a CD drive and labelled, so a scan must end there. For hints 5 and
        // 3, drive 5 has no label and drive 3 has one, so 3 is taken though it is no CD drive. For
        // hints -1 and 5 neither will do, and the scan passes over 2, 3 and 4 to reach 7.
        AddDrive(7, true, true);
        Options().cdDrive = c.optionDrive;
        Config().cdDrive = c.configDrive;
        ASSERT_TRUE(LocateGameData());
        EXPECT_EQ(DataLocation().cdDrive, c.expected);
        EXPECT_EQ(Options().cdDrive, c.expected);
        EXPECT_EQ(Config().cdDrive, c.expected);
    }
    EXPECT_TRUE(CapturedBoxes().empty());
}

TEST_F(DataLocationTest, LocalArchivesAreChosenOverTheCdsAndMissingOnesGetCdPaths)
{
    AddDrive(7, true, true);
    WriteBytes(dir() / "r" / "vorn.rta", {0});
    WriteBytes(dir() / "r" / "eom.rta", {0});
    ASSERT_TRUE(LocateGameData());
    EXPECT_EQ(DataLocation().labelPath, "h:\\vorn_cd.lbl");
    EXPECT_EQ(DataLocation().cdMapsDir, "h:\\maps\\");
    EXPECT_EQ(ArchivePath(GameArchive::Vorn), ".\\r\\vorn.rta");
    EXPECT_EQ(ArchivePath(GameArchive::Eom), ".\\r\\eom.rta");
    // The CD holds none of its archives here: they still get their CD paths.
    EXPECT_EQ(ArchivePath(GameArchive::Sound), "h:\\r\\sound.rta");
    EXPECT_EQ(ArchivePath(GameArchive::IntroT), "h:\\r\\intro_t.rta");
    EXPECT_EQ(ArchivePath(GameArchive::Briefing), "h:\\r\\briefing.rta");
}

TEST_F(DataLocationTest, WithoutTheCdTheGameStopsEvenWhenEveryArchiveIsLocal)
{
    // All archives are local, so the missing label is the one thing that can stop the game.
    for (const std::string& name : fixture::FixtureArchiveNames()) WriteBytes(dir() / "r" / name, {0});
    AddDrive(4, true, false);
    EXPECT_FALSE(LocateGameData());
    ASSERT_EQ(CapturedBoxes().size(), 1u);
    EXPECT_EQ(CapturedBoxes()[0].caption, "Vorn");
    EXPECT_EQ(CapturedBoxes()[0].text, fixture::FixtureTexts()[7]);
    EXPECT_EQ(DataLocation().cdDrive, -1);
}

} // namespace
