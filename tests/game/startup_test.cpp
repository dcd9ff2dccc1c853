/*
 * Runs the startup steps against generated installations and checks the exit code, the message
 * boxes shown and the state left behind. Start builds the installation, maps the CD drive if there
 * is one and runs the steps from inside the game directory; ExpectOneBox then compares the
 * captured box with the fixture's texts. Captured boxes, startup state and the drive map outlive a
 * run, so a test that starts the game more than once clears them in between.
 */
#include <gtest/gtest.h>

#include "game/command_line.h"
#include "game/config_record.h"
#include "game/data_location.h"
#include "game/pilot_file.h"
#include "game/text_table.h"
#include "game_test_base.h"

namespace {

using fixture::BuildFixtureInstallation;
using fixture::FixtureOptions;
using fixture::FixtureTexts;

// Drives are counted from A as 0, so 4 is the "e:" seen in the archive path.
constexpr int kDriveE = 4;

class StartupTest : public GameDirTest {
protected:
    // The steps use paths relative to the game directory, such as ".\r\vorn.rta", so the working
    // directory is changed before they run.
    int Start(const FixtureOptions& options, std::vector<const char*> argv = {"vorngame"})
    {
        install_ = BuildFixtureInstallation(dir(), options);
        if (options.cd) platform::SetDriveDirectory(kDriveE, install_.cdDir.string(), true);
        ScopedWorkingDir inGame(install_.gameDir.string());
        return RunStartupSteps(static_cast<int>(argv.size()), argv.data());
    }
    void ExpectOneBox(const std::string& caption, int textNumber)
    {
        // The assertion leaves the helper when the count is wrong, so the element read below
        // exists.
        ASSERT_EQ(CapturedBoxes().size(), 1u);
        EXPECT_EQ(CapturedBoxes()[0].caption, caption);
        EXPECT_EQ(CapturedBoxes()[0].text, FixtureTexts()[static_cast<size_t>(textNumber)]);
    }
    fixture::FixtureInstall install_;
};

TEST_F(StartupTest, TheFixtureInstallationGetsThroughTheFirstSixSteps)
{
    FixtureOptions options;
    options.configDesc.pilotName = "alice";
    options.configDesc.flags = 0xEF;
    options.pilots.push_back({.name = "alice", .musicVolume = 3});
    options.optionsLine = "-nos";
    options.localArchives = {"vorn.rta"};
    // Options come from two places here, "-nos" from the options line and "-login" from the
    // arguments, and both must take effect. The login name is only recorded: the current pilot is
    // still alice, from the configuration.
    EXPECT_EQ(Start(options, {"vorngame", "-login", "bob"}), 0);
    EXPECT_TRUE(CapturedBoxes().empty());
    EXPECT_TRUE(MemPoolSwitch());

    EXPECT_EQ(TextString(30), FixtureTexts()[30]);
    EXPECT_EQ(PilotName(CurrentPilot()), "alice");
    EXPECT_EQ(CurrentPilot().options.musicVolume, 3);
    EXPECT_TRUE(Options().noShortCredits);
    EXPECT_EQ(Options().loginName, "bob");
    EXPECT_FALSE(Options().fastStart);
    EXPECT_FALSE(Options().loadMeter);
    EXPECT_TRUE(Options().fourSpeed);
    EXPECT_EQ(DataLocation().cdDrive, kDriveE);
    EXPECT_EQ(Config().cdDrive, kDriveE);
    // An archive present locally is taken from the game directory, while one that is not resolves
    // to the CD drive.
    EXPECT_EQ(ArchivePath(GameArchive::Vorn), ".\\r\\vorn.rta");
    EXPECT_EQ(ArchivePath(GameArchive::System), "e:\\r\\system.rta");
}

TEST_F(StartupTest, EachStepThatStopsTheGameShowsItsMessageAndGivesExitCodeOne)
{
    {
        SCOPED_TRACE("no configuration file");
        EXPECT_EQ(Start({.config = false}), 1);
        // The box shows string 30 of the text table, so the texts are loaded before the
        // configuration is checked. A drive of -1 shows that the CD had not been found by then.
        ExpectOneBox("VORN", 30);
        EXPECT_EQ(DataLocation().cdDrive, -1);
        EXPECT_FALSE(MemPoolSwitch());
    }
    {
        SCOPED_TRACE("-?");
        ResetStartupState();
        CapturedBoxes().clear();
        EXPECT_EQ(Start({}, {"vorngame", "-fast", "-?"}), 1);
        ExpectOneBox("VORN", 28);
        EXPECT_EQ(DataLocation().cdDrive, -1);
        EXPECT_FALSE(MemPoolSwitch());
    }
    {
        SCOPED_TRACE("no game CD");
        ResetStartupState();
        CapturedBoxes().clear();
        // The earlier runs left a CD directory and a drive mapping behind. Start with cd set to
        // false adds no mapping but removes none either, so both must go first.
        std::filesystem::remove_all(dir() / "cd");
        platform::ClearDriveMap();
        EXPECT_EQ(Start({.cd = false}), 1);
        ExpectOneBox("Vorn", 7);
        EXPECT_FALSE(MemPoolSwitch());
    }
}

TEST_F(StartupTest, AShortConfigurationFileStopsTheGameLikeAMissingOne)
{
    // The configuration has to be cut to 100 bytes between building the installation and running
    // it, so the work of Start is repeated here by hand.
    install_ = BuildFixtureInstallation(dir(), {});
    std::vector<uint8_t> cfg = fixture::ConfigBytes({});
    cfg.resize(100);
    fixture::WriteBytes(install_.gameDir / "r" / "vorn.cfg", cfg);
    platform::SetDriveDirectory(kDriveE, install_.cdDir.string(), true);
    ScopedWorkingDir inGame(install_.gameDir.string());
    const char* argv[] = {"vorngame"};
    EXPECT_EQ(RunStartupSteps(1, argv), 1);
    ExpectOneBox("VORN", 30);
}

} // namespace
