// The working commands on a temporary home: copying archives, the marker and
// the already-installed check, starting programs and the menu files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "installer/install_commands.h"
#include "installer/start_menu.h"
#include "platform/dos_path.h"
#include "support/install_script_writer.h"
#include "support/recording_wizard_view.h"
#include "support/temp_dir.h"
#include "support/x_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace installer;
using vorn::test::InstallArchiveFile;

// Gives each test a private home, two CD drives and a start directory below one temporary
// directory, and calls the commands directly. The dialog serves only as the source of the
// variables and as the way to the recorded view; the commands it was built with stay unused.
class InstallCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The marker and the menu files are placed by these variables, so without them a test
        // would write into the real home of whoever runs it.
        setenv("HOME", tmp_.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", tmp_.Join("config").c_str(), 1);
        setenv("XDG_DATA_HOME", tmp_.Join("data").c_str(), 1);
        tmp_.MakeDir("cd");
        tmp_.MakeDir("other");
        tmp_.MakeDir("start");
        tmp_.MakeDir("bin");
        platform::ClearDriveMap();
        // Drives count from 0 for A:, and the last argument marks a CD drive: FindCdDrives later
        // answers "DF" for these two.
        platform::SetDriveDirectory(3, tmp_.Join("cd"), true);    // D:
        platform::SetDriveDirectory(5, tmp_.Join("other"), true); // F:
        // The directory is only named here, not made, so tests can tell from its absence that
        // nothing was copied.
        install_ = tmp_.Join("home/VORN");
        dlg_.SetVariable(0, install_);
    }
    void TearDown() override { platform::ResetDriveMap(); }

    HostInstallCommands Commands()
    {
        // The second argument tells where our own programs lie, here below bin, and the third is
        // the start directory, the last resort for archives.
        return HostInstallCommands(
            launcher_, [this](const std::string& name) { return tmp_.Join("bin/" + name); }, tmp_.Join("start"));
    }
    void PutArchive(const std::string& where, const std::vector<InstallArchiveFile>& files)
    {
        tmp_.Write(where, vorn::test::WriteInstallArchive(files).bytes);
    }
    std::string Log() { return tmp_.ReadFile("home/VORN/r/Install.lst"); }

    TempDir tmp_;
    std::string install_;
    vorn::test::RecordingWizardView view_;
    vorn::test::RecordingCommands unused_;
    vorn::test::RecordingLauncher launcher_;
    // Declared after the view and the commands because members are constructed in that order and
    // the dialog is built from both.
    CInstallDlg dlg_{view_, unused_};
};

// The second term keeps blocks of 65536 bytes from being alike: byte 0 is 0, but byte 65536 is 5,
// since 65536 / 251 is 261. A block written twice or in the wrong place therefore shows.
std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return v;
}

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST_F(InstallCommandsTest, CopiesInBlocksWithProgressLogAndTimes)
{
    ScopedWorkingDir wd(tmp_.Path());
    // DOS times count in steps of two seconds, so an even second comes back exactly.
    const uint16_t time = vorn::test::DosTime(13, 45, 30), date = vorn::test::DosDate(1997, 6, 15);
    PutArchive("cd/DATA.D00", {{"@0\\r\\big.rta", "Big", "", Pattern(65536), time, date},
                               {"@0\\odd.bin", "", "", Pattern(65537), 0, 0},
                               {"@0\\empty.txt", "Nothing", "", {}, time, date}});
    HostInstallCommands commands = Commands();
    commands.CopyArchive(dlg_, "@data");
    // After a leading 0, each file starts at 0 and reports after each block of 65536 bytes. The
    // second file needs two blocks: 65536 of 65537 bytes gives 9999, the last byte 10000. The
    // empty file reports only its 0.
    EXPECT_EQ(view_.progressLog, (std::vector<int>{0, 0, 10000, 0, 9999, 10000, 0}));
    // The times first: reading a file would move its access time.
    std::tm tm{};
    tm.tm_year = 97;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 30;
    // Leaves the question of summer time to mktime, as the archive stores local time without
    // saying which applies.
    tm.tm_isdst = -1;
    const std::time_t local = std::mktime(&tm);
    for (const char* name : {"home/VORN/r/BIG.RTA", "home/VORN/EMPTY.TXT"}) {
        struct stat st {};
        ASSERT_EQ(stat(tmp_.Join(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, local) << name;
        EXPECT_EQ(st.st_atime, local) << name;
    }
    EXPECT_EQ(tmp_.ReadFile("home/VORN/r/BIG.RTA"), Text(Pattern(65536)));
    EXPECT_EQ(tmp_.ReadFile("home/VORN/ODD.BIN"), Text(Pattern(65537)));
    EXPECT_TRUE(fs::is_regular_file(tmp_.Join("home/VORN/EMPTY.TXT")));
    EXPECT_EQ(fs::file_size(tmp_.Join("home/VORN/EMPTY.TXT")), 0u);
    // New file names are made in upper case, whatever the archive says. The log lists full host
    // paths in the order of copying.
    EXPECT_EQ(Log(), install_ + "/r/BIG.RTA\n" + install_ + "/ODD.BIN\n" + install_ + "/EMPTY.TXT\n");
    // This is the description of the last file, the empty one, and not a report that nothing was
    // copied.
    EXPECT_EQ(view_.Text(kIdDescription), "Copying: Nothing");
    EXPECT_EQ(view_.Text(kIdCopyingLabel), install_ + "/EMPTY.TXT");
    EXPECT_TRUE(view_.Visible(kIdProgress));

    // Time 0 and date 0 name no day: the file keeps the time it was made.
    struct stat odd {};
    ASSERT_EQ(stat(tmp_.Join("home/VORN/ODD.BIN").c_str(), &odd), 0);
    EXPECT_GT(odd.st_mtime, local);
}

TEST_F(InstallCommandsTest, TheDescriptionOfLengthZeroShowsTheTargetAsStored)
{
    ScopedWorkingDir wd(tmp_.Path());
    PutArchive("cd/A.d00", {{"@0\\x.txt", "", "", {1}, 0, 0}});
    HostInstallCommands commands = Commands();
    commands.CopyArchive(dlg_, "@A");
    // The text stays unexpanded, with its variable and backslash, although the file itself goes to
    // the expanded path.
    EXPECT_EQ(view_.Text(kIdDescription), "Copying: @0\\x.txt");
}

TEST_F(InstallCommandsTest, TwoCopiesLeaveTheLogOfTheSecond)
{
    ScopedWorkingDir wd(tmp_.Path());
    PutArchive("cd/ONE.d00", {{"@0\\one.txt", "", "", {1}, 0, 0}});
    PutArchive("cd/TWO.d00", {{"@0\\two.txt", "", "", {2}, 0, 0}});
    HostInstallCommands commands = Commands();
    commands.CopyArchive(dlg_, "@ONE");
    commands.CopyArchive(dlg_, "@TWO");
    // Each archive starts the log afresh, while the files of the earlier one stay in place.
    EXPECT_EQ(Log(), install_ + "/TWO.TXT\n");
    EXPECT_TRUE(fs::exists(tmp_.Join("home/VORN/ONE.TXT")));
}

TEST_F(InstallCommandsTest, TheArchiveComesFromTheFirstCdDriveElseTheStartDirectory)
{
    ScopedWorkingDir wd(tmp_.Path());
    EXPECT_EQ(FindCdDrives(), "DF");
    tmp_.WriteFile("other/DATA.d00", "x");
    tmp_.WriteFile("cd/Data.D00", "x");
    tmp_.WriteFile("start/DATA.d00", "x");
    tmp_.WriteFile("Plain.d00", "x");
    HostInstallCommands commands = Commands();
    // Both CD drives hold the archive and D: wins as the first. The file is found although its
    // name is written in another letter case.
    EXPECT_EQ(commands.ArchiveHostPath("@DATA"), tmp_.Join("cd/Data.D00"));
    // Without the leading @ the drives are not searched and the name is taken from the working
    // directory.
    EXPECT_EQ(commands.ArchiveHostPath("plain"), "Plain.d00");
    platform::ClearDriveMap();
    EXPECT_EQ(FindCdDrives(), "");
    EXPECT_EQ(commands.ArchiveHostPath("@DATA"), tmp_.Join("start/DATA.d00"));

    // A missing archive copies nothing, and the copying page stays.
    commands.CopyArchive(dlg_, "@NONE");
    EXPECT_TRUE(view_.Visible(kIdProgress));
    // Not even the installation directory or the log is made.
    EXPECT_FALSE(fs::exists(install_));
}

TEST_F(InstallCommandsTest, TargetsOutsideTheInstallationAndFailedWritesAreNotCopiedNorLogged)
{
    ScopedWorkingDir wd(tmp_.Path());
    tmp_.MakeDir("home/VORN/BLOCKED.DAT"); // a directory where a file should go
    // The first four must fail: two lead out of the installation, one is the installation
    // directory itself, and one meets the directory made above. The last two must still be copied
    // after them. The relative one counts from the working directory and so ends up inside the
    // installation.
    PutArchive("cd/DATA.d00", {{"@0\\..\\escape.txt", "", "", {1}, 0, 0},
                               {"/etc/vorn.txt", "", "", {1}, 0, 0},
                               {"@0", "", "", {1}, 0, 0},
                               {"@0\\blocked.dat", "", "", {1, 2}, 0, 0},
                               {"@0\\a\\b\\c\\deep.txt", "", "", {3}, 0, 0},
                               {"home\\VORN\\r\\rel.txt", "", "", {4}, 0, 0}});
    HostInstallCommands commands = Commands();
    commands.CopyArchive(dlg_, "@DATA");
    // Both spellings are checked because a copied file would have got an upper-case name.
    EXPECT_FALSE(fs::exists(tmp_.Join("home/escape.txt")));
    EXPECT_FALSE(fs::exists(tmp_.Join("home/ESCAPE.TXT")));
    EXPECT_FALSE(fs::exists("/etc/vorn.txt"));
    EXPECT_TRUE(fs::is_directory(tmp_.Join("home/VORN/BLOCKED.DAT")));
    EXPECT_EQ(tmp_.ReadFile("home/VORN/A/B/C/DEEP.TXT"), "\3");
    // Below the installation directory the existing "r" is used.
    EXPECT_EQ(tmp_.ReadFile("home/VORN/r/REL.TXT"), "\4");
    EXPECT_EQ(Log(), install_ + "/A/B/C/DEEP.TXT\n" + install_ + "/r/REL.TXT\n");
    EXPECT_EQ(view_.Text(kIdDescription), "4 files of DATA.d00 could not be copied.");
    // A write that fails must not leave its partial file behind either.
    for (const auto& e : fs::recursive_directory_iterator(install_))
        EXPECT_EQ(e.path().string().find(".dravel-part"), std::string::npos) << e.path();
}

TEST_F(InstallCommandsTest, ABrokenDirectoryRefusesTheArchiveBeforeAnythingIsWritten)
{
    ScopedWorkingDir wd(tmp_.Path());
    vorn::test::InstallArchiveImage image = vorn::test::WriteInstallArchive(
        {{"@0\\first.txt", "", "", {1}, 0, 0}, {"@0\\second.txt", "", "", {2}, 0, 0}});
    // The top bit makes the signed size negative. Only the second entry is damaged, so the absence
    // of the first file shows that the whole directory is checked before the copying starts.
    vorn::test::PutScrambled32At(image.bytes, image.entryOffsets[1] + image.kSizeField, 0x80000000);
    tmp_.Write("cd/DATA.d00", image.bytes);
    HostInstallCommands commands = Commands();
    commands.CopyArchive(dlg_, "@DATA");
    EXPECT_EQ(view_.Text(kIdDescription), "Cannot copy DATA.d00: file 2 has a negative size.");
    EXPECT_FALSE(fs::exists(install_));
}

TEST_F(InstallCommandsTest, TheMarkerIsWrittenReadOnlyAndReplaced)
{
    HostInstallCommands commands = Commands();
    // Only the last part of the DOS path counts: the marker goes to the configuration directory,
    // and its content is the expanded text.
    commands.WriteMarkerFile(dlg_, "C:\\WINDOWS\\Vorn.mrk", "@0");
    const std::string marker = tmp_.Join("config/dravel/Vorn.mrk");
    EXPECT_EQ(tmp_.ReadFile("config/dravel/Vorn.mrk"), install_);
    EXPECT_EQ(fs::status(marker).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    dlg_.SetVariable(0, "/elsewhere");
    // The first marker has no write permission, so it must be replaced rather than opened for
    // writing. The new one keeps the spelling of the name already there.
    commands.WriteMarkerFile(dlg_, "VORN.MRK", "@0"); // matched without case
    EXPECT_EQ(tmp_.ReadFile("config/dravel/Vorn.mrk"), "/elsewhere");
    EXPECT_FALSE(fs::exists(tmp_.Join("config/dravel/VORN.MRK")));
}

// The answer true means that an installation was found and the wizard should end. A marker that
// leads nowhere is deleted, so the cases below have to write it anew each time.
TEST_F(InstallCommandsTest, AlreadyInstalledCheck)
{
    HostInstallCommands commands = Commands();
    const std::string marker = tmp_.Join("config/dravel/VORN.MRK");
    auto putMarker = [&](const std::string& text) {
        // The old marker is read-only, so it is removed before the new text is written.
        fs::remove(marker);
        tmp_.WriteFile("config/dravel/VORN.MRK", text);
        ::chmod(marker.c_str(), 0444);
    };
    tmp_.WriteFile("bin/vorngame", "#!/bin/sh\n");
    tmp_.MakeDir("home/VORN");
    tmp_.WriteFile("home/VORN/Play.sh", "#!/bin/sh\n");

    // No marker: the installation goes on.
    EXPECT_FALSE(commands.CheckInstalled("vorn.mrk", "vorngame.exe", 1));
    // Unreadable (a directory of that name): it goes on and nothing is removed.
    tmp_.MakeDir("config/dravel/VORN.MRK");
    EXPECT_FALSE(commands.CheckInstalled("vorn.mrk", "vorngame.exe", 1));
    EXPECT_TRUE(fs::is_directory(marker));
    // Clears the directory away so that the next case can put a file under the same name.
    fs::remove(marker);
    // The program is gone: the marker goes too.
    putMarker(tmp_.Join("home/GONE"));
    EXPECT_FALSE(commands.CheckInstalled("vorn.mrk", "vorngame.exe", 1));
    EXPECT_FALSE(fs::exists(marker));
    // Only an absolute directory is accepted from a marker.
    putMarker("relative/dir");
    EXPECT_FALSE(commands.CheckInstalled("vorn.mrk", "vorngame.exe", 1));
    EXPECT_FALSE(fs::exists(marker));
    // The path is longer than 4096 bytes and cannot name an existing directory.
    putMarker(install_ + std::string(4096, 'x'));
    EXPECT_FALSE(commands.CheckInstalled("vorn.mrk", "vorngame.exe", 1));
    EXPECT_FALSE(fs::exists(marker));
    putMarker(install_);
    // Here the directory exists and only the program is missing, which is enough to drop the
    // marker.
    EXPECT_FALSE(commands.CheckInstalled("vorn.mrk", "missing.sh", 1));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(launcher_.starts.empty());

    // Found, flag 0: the wizard ends and nothing starts; the marker keeps its mode.
    putMarker(install_);
    EXPECT_TRUE(commands.CheckInstalled("C:\\WIN\\vorn.mrk", "VORNGAME.EXE", 0));
    EXPECT_TRUE(launcher_.starts.empty());
    EXPECT_EQ(fs::status(marker).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Flag 1: our program beside this one starts in the installed directory.
    EXPECT_TRUE(commands.CheckInstalled("vorn.mrk", "vorngame.exe -fast", 1));
    ASSERT_EQ(launcher_.starts.size(), 1u);
    // The extension is dropped and the rest of the command line is split into arguments.
    EXPECT_EQ(launcher_.starts[0].argv, (std::vector<std::string>{tmp_.Join("bin/vorngame"), "-fast"}));
    EXPECT_EQ(launcher_.starts[0].directory, install_);
    // Another program is a path inside the installed directory.
    EXPECT_TRUE(commands.CheckInstalled("vorn.mrk", "play.SH", 1));
    EXPECT_EQ(launcher_.starts[1].argv, (std::vector<std::string>{install_ + "/Play.sh"}));
}

// A program of ours is recognised by its file name alone, so the DOS directory in front of it does
// not matter. Quotes hold words together, and a blank command starts nothing.
TEST_F(InstallCommandsTest, RunProgramStartsOursBesideThisOneAndOthersFromTheCurrentDirectory)
{
    ScopedWorkingDir wd(tmp_.Join("start"));
    HostInstallCommands commands = Commands();
    commands.RunProgram(dlg_, "\"C:\\Games\\Mendrel.EXE\" -x \"two words\"");
    commands.RunProgram(dlg_, "tools\\run.sh a");
    commands.RunProgram(dlg_, "  ");
    ASSERT_EQ(launcher_.starts.size(), 2u);
    EXPECT_EQ(launcher_.starts[0].argv, (std::vector<std::string>{tmp_.Join("bin/mendrel"), "-x", "two words"}));
    EXPECT_EQ(launcher_.starts[0].directory, "");
    // The path is passed on although no such file exists here; a failure is left to the launcher.
    EXPECT_EQ(launcher_.starts[1].argv,
              (std::vector<std::string>{fs::current_path().string() + "/tools/run.sh", "a"}));
}

TEST_F(InstallCommandsTest, ChangeDirectoryExpandsAndIgnoresFailures)
{
    // The command changes the working directory of the whole process, so the test has to be
    // confined by this guard.
    ScopedWorkingDir wd(tmp_.Path());
    tmp_.MakeDir("home/VORN/Maps");
    HostInstallCommands commands = Commands();
    commands.ChangeDirectory(dlg_, "@0\\maps");
    EXPECT_EQ(fs::current_path(), fs::path(tmp_.Join("home/VORN/Maps")));
    commands.ChangeDirectory(dlg_, "/no/such/dir");
    // A failed change leaves the directory of the previous command in force.
    EXPECT_EQ(fs::current_path(), fs::path(tmp_.Join("home/VORN/Maps")));
}

TEST_F(InstallCommandsTest, MenuGroupOfTwoEntriesPassesTheValidator)
{
    tmp_.MakeDir("home/VORN");
    tmp_.WriteFile("home/VORN/VORN.ICO", "icon");
    HostInstallCommands commands = Commands();
    const std::string group = "Vorn \"Gold\" \xD0\x98\xD0\xB3\xD1\x80\xD0\xB0"; // with a Cyrillic word
    commands.CreateStartMenuGroup(
        dlg_, vorn::test::Command(3, group, "Play 100% \"now\"", "@0\\vorn.ico", "@0\\vorngame.exe -login \"A B\" 5%"));
    // The same group again: this entry must join the first in one menu file instead of replacing
    // it.
    commands.CreateStartMenuGroup(dlg_, vorn::test::Command(3, group, "Setup", "", "mendrel.exe"));
    EXPECT_EQ(view_.Text(kIdMessage), texts::kMenuEntries);
    EXPECT_TRUE(view_.Visible(kIdMessage));

    const std::string id = "dravel-" + MenuFileName(group);
    const std::string play = tmp_.Join("data/applications/" + id + "-" + MenuFileName("Play 100% \"now\"") + ".desktop");
    const std::string setup = tmp_.Join("data/applications/" + id + "-Setup.desktop");
    const std::string directory = tmp_.Join("data/desktop-directories/" + id + ".directory");
    const std::string menu = tmp_.Join("config/menus/applications-merged/" + id + ".menu");
    for (const std::string& f : {play, setup, directory, menu}) ASSERT_TRUE(fs::exists(f)) << f;

    // ReadFile takes paths relative to the temporary directory, so its prefix and the slash are
    // cut off.
    const std::string text = tmp_.ReadFile(play.substr(tmp_.Path().size() + 1));
    EXPECT_NE(text.find("Name=Play 100% \"now\"\n"), std::string::npos) << text;
    // The script names the game below the installation, yet the entry starts our program in bin. A
    // percent sign introduces a field code in Exec and is doubled there, but not in Name.
    EXPECT_NE(text.find("Exec=" + tmp_.Join("bin/vorngame") + " -login \"A B\" 5%%\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Icon=" + install_ + "/VORN.ICO\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=" + install_ + "\n"), std::string::npos) << text;
    const std::string menuText = tmp_.ReadFile(menu.substr(tmp_.Path().size() + 1));
    EXPECT_NE(menuText.find("<Filename>" + fs::path(play).filename().string() + "</Filename>"), std::string::npos);
    EXPECT_NE(menuText.find("<Filename>" + id + "-Setup.desktop</Filename>"), std::string::npos);

    // The checks above have already run by now; only the outside validator is optional.
    if (!fs::exists("/usr/bin/desktop-file-validate")) GTEST_SKIP() << "no desktop-file-validate";
    EXPECT_EQ(testsupport::RunProgram({"desktop-file-validate", play, setup, directory}), 0);
}

TEST(InstallMenuText, ExecArgumentsAndValuesAreEscaped)
{
    struct Case {
        const char* argument;
        const char* quoted;
    };
    // A blank, a quote, a dollar sign, a backtick or a backslash makes the argument quoted. A
    // percent sign is doubled without quotes, and an empty argument needs quotes to exist at all.
    const Case cases[] = {
        {"plain", "plain"},
        {"two words", "\"two words\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"$HOME`x`", "\"\\$HOME\\`x\\`\""},
        {"C:\\dir", "\"C:\\\\dir\""},
        {"50%", "50%%"},
        {"", "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteExecArgument(c.argument), c.quoted) << c.argument;
    EXPECT_EQ(EscapeDesktopValue(" a\\b\nc\t"), "\\sa\\\\b\\nc\\t");
    // Other characters become an underscore and their hex code. The underscore is encoded as well,
    // so a name that already contains _20 cannot collide with one that has a blank.
    EXPECT_EQ(MenuFileName("Vorn Gold-1_"), "Vorn_20Gold_2D1_5F");
}

} // namespace
