/*
 * Drives the setup dialog without a screen or real devices: a recording view takes the place of
 * the controls, recording devices log the sound, CD and launch calls, and the files are real ones
 * in a test directory. Opening the dialog fills the view from vorn.cfg and vorn.opt; leaving reads
 * the view back, writes both files and starts the game if that was asked for, while cancelling
 * writes nothing. The pilot list, the layout arithmetic and the reading of the test sample are
 * checked beside it. One test also hands the written files to the game's own readers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/command_line.h"
#include "game/config_record.h"
#include "game/data_location.h"
#include "game/options_file.h"
#include "game/pilot_file.h"
#include "game/text_table.h"
#include "setup/setup_layout.h"
#include "support/setup_files_writer.h"
#include "setup_fakes.h"

namespace {

using fixture::WriteBytes;

// The view and the devices are declared before the dialog and so outlive it. A test may open the
// dialog several times on them, putting in a fresh view between.
class SetupDialogTest : public SetupDirTest {
protected:
    // Opens the dialog, lets the test change its controls, then leaves.
    void OpenDialog()
    {
        dialog_ = std::make_unique<SetupDialog>(view, devices);
        dialog_->Start();
    }
    void Leave() { dialog_->Command(kIdLeave); }
    SetupDialog& dialog() { return *dialog_; }

    RecordingView view;
    RecordingDevices devices;

private:
    std::unique_ptr<SetupDialog> dialog_;
};

TEST_F(SetupDialogTest, WithoutAConfigurationTheDialogShowsTheDefaultsAndLeavingWritesTheNewRecord)
{
    AddDrive('C');
    OpenDialog();
    EXPECT_TRUE(view.checked[kIdSvga]);
    EXPECT_FALSE(view.checked[kIdVga]);
    EXPECT_TRUE(view.checked[kIdIntro]);
    EXPECT_FALSE(view.checked[kIdSwapChannels]);
    EXPECT_EQ(view.selection[kIdDriveList], 0);
    EXPECT_EQ(view.texts[kIdPilotBox], "");
    EXPECT_EQ(view.texts[kIdExtraOptions], "");
    EXPECT_EQ(view.texts[kIdTitle], "VORN");
    EXPECT_EQ(view.texts[kIdLeave], "&Leave setup");
    EXPECT_TRUE(view.disabled.empty());

    Leave();
    // The record is 128 bytes of 0xFF with the known fields laid over it: two texts "None" with
    // their end zeros, the flags at 93, the swap byte at 59 and 32 zero bytes of pilot name from
    // 96. Byte 92, the drive, stays 0xFF for none.
    std::vector<uint8_t> expected(128, 0xFF);
    std::memcpy(expected.data() + 28, "None", 5);
    std::memcpy(expected.data() + 60, "None", 5);
    expected[94] = 0;
    expected[93] = 0xEF;
    expected[59] = 0;
    std::fill(expected.begin() + 96, expected.end(), 0);
    EXPECT_EQ(ConfigFile(), expected);
    EXPECT_EQ(OptionsFile(), "");
    EXPECT_EQ(view.ended, std::vector<int>{1});
    EXPECT_TRUE(devices.launches.empty());
}

TEST_F(SetupDialogTest, EachControlRoundTripsThroughTheFiles)
{
    AddDrive('A');
    AddDrive('C');
    AddDrive('E', true);
    // In byte 93 bit 0 is the intro and bit 4 is VGA, with the other bits left set: VGA without
    // the intro is 0xFE, SVGA with it 0xEF and SVGA without it 0xEE. Byte 92 counts letters from
    // A:, so E: is 4, and 255 is no drive.
    struct Case {
        const char* what;
        bool vga, intro, swap;
        int driveSelection;  // in the list: 0 none, 1 A:, 2 C:, 3 E:
        std::string pilot, options;
        uint8_t byte92, byte93;
    } cases[] = {
        {"VGA, no intro, E:", true, false, false, 3, "Ace", "-bonus", 4, 0xFE},
        {"SVGA, intro, swap, A:", false, true, true, 1, "\x8f\xa8\xab\xae\xe2", "-nos -fast", 0, 0xEF},
        {"no drive, name of 31", false, false, false, 0, std::string(31, 'n'), std::string(29, 'o'), 255, 0xEE},
        {"C:", true, true, false, 2, "x", "", 2, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the file the case starts from the default record and takes none of its bytes
        // from the case before.
        std::filesystem::remove(dir() / "r" / "vorn.cfg");
        view = RecordingView{};
        OpenDialog();
        view.checked[kIdVga] = c.vga;
        view.checked[kIdSvga] = !c.vga;
        view.checked[kIdIntro] = c.intro;
        view.checked[kIdSwapChannels] = c.swap;
        view.selection[kIdDriveList] = c.driveSelection;
        view.texts[kIdPilotBox] = c.pilot;
        view.texts[kIdExtraOptions] = c.options;
        Leave();
        const auto cfg = ConfigFile();
        ASSERT_EQ(cfg.size(), 128u);
        EXPECT_EQ(cfg[92], c.byte92);
        EXPECT_EQ(cfg[93], c.byte93);
        EXPECT_EQ(cfg[59], c.swap ? 1 : 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(cfg.data() + 96)), c.pilot);
        EXPECT_EQ(OptionsFile(), c.options);

        // Opened again, the dialog shows what was saved.
        view = RecordingView{};
        OpenDialog();
        EXPECT_EQ(view.checked[kIdVga], c.vga);
        EXPECT_EQ(view.checked[kIdSvga], !c.vga);
        EXPECT_EQ(view.checked[kIdIntro], c.intro);
        EXPECT_EQ(view.checked[kIdSwapChannels], c.swap);
        EXPECT_EQ(view.selection[kIdDriveList], c.driveSelection);
        EXPECT_EQ(view.texts[kIdPilotBox], c.pilot);
        EXPECT_EQ(view.texts[kIdExtraOptions], c.options);
        // Cancel, so that this second look writes nothing.
        dialog().Command(kIdCancel);
    }
}

TEST_F(SetupDialogTest, DriveByteIsTheUpperCaseLetterAndAMissingDriveShowsTheFirst)
{
    AddDrive('C');
    AddDrive('E', true);
    OpenDialog();
    EXPECT_EQ(view.choices[kIdDriveList], (std::vector<std::string>{" ", "C:", "E:"}));
    dialog().Command(kIdCancel);

    // The list is " ", "C:", "E:", so a stored 4 is found at index 2. A number with no drive in
    // the list shows index 1, the first real drive, while 255 shows the blank entry.
    struct Case { uint8_t stored; int shown; } cases[] = {
        {4, 2},    // E:
        {2, 1},    // C:
        {3, 1},    // D: is not there: the first listed drive
        {26, 1},   // no letter at all
        {254, 1},
        {255, 0},  // none
        {0xE3, 1}, // what a lower-case letter - 'a' left behind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        WriteConfig(fixture::ConfigBytes({.cdDrive = c.stored}));
        view = RecordingView{};
        OpenDialog();
        EXPECT_EQ(view.selection[kIdDriveList], c.shown);
        dialog().Command(kIdCancel);
    }
    // No selection at all saves none.
    view = RecordingView{};
    OpenDialog();
    // An absent entry is a list with nothing chosen, which is not the same as index 0 but is saved
    // the same way.
    view.selection.erase(kIdDriveList);
    Leave();
    EXPECT_EQ(ConfigFile()[92], 255);
}

TEST_F(SetupDialogTest, ShortAndLongConfigurationFiles)
{
    AddDrive('C');
    // Under 128 bytes counts as missing.
    auto full = fixture::ConfigBytes({.cdDrive = 2, .flags = 0xFE, .swapChannels = 1, .pilotName = "Ace"});
    // The record asks for VGA without an intro; seeing SVGA and the intro shows that its 127 bytes
    // were not used.
    WriteConfig(std::vector<uint8_t>(full.begin(), full.begin() + 127));
    OpenDialog();
    EXPECT_TRUE(view.checked[kIdSvga]);
    EXPECT_TRUE(view.checked[kIdIntro]);
    EXPECT_EQ(view.texts[kIdPilotBox], "");
    dialog().Command(kIdCancel);

    // A longer one is read by its first 128 bytes and written back as 128.
    auto longer = full;
    longer.insert(longer.end(), 40, 0x55);
    WriteConfig(longer);
    view = RecordingView{};
    OpenDialog();
    EXPECT_TRUE(view.checked[kIdVga]);
    EXPECT_FALSE(view.checked[kIdIntro]);
    EXPECT_TRUE(view.checked[kIdSwapChannels]);
    EXPECT_EQ(view.texts[kIdPilotBox], "Ace");
    EXPECT_EQ(view.selection[kIdDriveList], 1);
    Leave();
    // The 40 added bytes are gone, and the fields without a control come back as they were read.
    EXPECT_EQ(ConfigFile(), full);

    // A name that does not end within its field reads as none.
    auto unended = full;
    // Fills all 32 bytes of the name, leaving no room for the end zero.
    std::fill(unended.begin() + 96, unended.end(), 'z');
    WriteConfig(unended);
    view = RecordingView{};
    OpenDialog();
    EXPECT_EQ(view.texts[kIdPilotBox], "");
    dialog().Command(kIdCancel);
}

TEST_F(SetupDialogTest, TheOptionsLineLosesItsLineEndAndStopsAt29Characters)
{
    // Only the first line counts, up to 29 characters, and a zero byte ends it as well. With 28
    // characters the carriage return is the 29th and must still be taken off. The length 5 keeps
    // the zero and what follows it inside the std::string.
    struct Case { std::string file, shown; } cases[] = {
        {"-bonus\r\n", "-bonus"},
        {"-bonus\n-nos\n", "-bonus"},
        {std::string(40, 'x'), std::string(29, 'x')},
        {std::string(28, 'y') + "\r\n", std::string(28, 'y')},
        {std::string("-a\0-b", 5), "-a"},
        {"", ""},
    };
    for (const Case& c : cases) {
        WriteOptions(c.file);
        view = RecordingView{};
        OpenDialog();
        EXPECT_EQ(view.texts[kIdExtraOptions], c.shown) << c.file;
        Leave();
        EXPECT_EQ(OptionsFile(), c.shown);
    }
}

TEST_F(SetupDialogTest, TheGameReadsWhatSetupWrote)
{
    WriteBytes(dir() / "r" / "pstr.001", fixture::TextTableBytes(fixture::FixtureTexts()));
    LoadTextTable(1);
    // The music volume of 3 marks this pilot, so that the check below sees the file loaded and not
    // only the name.
    fixture::WritePilotFile(dir(), fixture::PilotBytes({.name = "Ace", .musicVolume = 3}));
    AddDrive('C');
    AddDrive('E', true);
    AddDrive('G', true);
    OpenDialog();
    view.texts[kIdPilotBox] = "Ace";
    view.texts[kIdExtraOptions] = "-bonus";
    view.selection[kIdDriveList] = 3;  // G:
    Leave();

    ASSERT_EQ(ReadConfig(), 1);
    EXPECT_EQ(PilotName(CurrentPilot()), "Ace");
    EXPECT_EQ(CurrentPilot().options.musicVolume, 3);
    // Only the program name is given, so the options parsed below come from the files.
    const char* argv[] = {"vorngame"};
    ReadOptionsFile(1, argv);
    ASSERT_EQ(ParseOptions(Config().flags), 1);
    EXPECT_FALSE(Options().fastStart);  // intro on
    EXPECT_FALSE(Options().loadMeter);
    EXPECT_TRUE(Options().fourSpeed);   // SVGA
    EXPECT_TRUE(Options().bonusObjects);

    // The saved drive is tried second, after "-cdrom" and before the scan of
    // the CD drives, which would find E: first.
    EXPECT_EQ(Config().cdDrive, 'G' - 'A');
    // With a label on both drives the order of the search alone decides, and G: must win.
    WriteBytes(dir() / "drive_E" / "vorn_cd.lbl", {0});
    WriteBytes(dir() / "drive_G" / "vorn_cd.lbl", {0});
    ASSERT_TRUE(LocateGameData());
    EXPECT_EQ(DataLocation().cdDrive, 'G' - 'A');
    // Without its label there, the scan goes on to E:.
    ResetDataLocation();
    Config().cdDrive = 'G' - 'A';
    std::filesystem::remove(dir() / "drive_G" / "vorn_cd.lbl");
    ASSERT_TRUE(LocateGameData());
    EXPECT_EQ(DataLocation().cdDrive, 'E' - 'A');
}

TEST_F(SetupDialogTest, PilotBoxListsTheNamesAtTheHeadOfPilotFiles)
{
    auto put = [&](const std::string& file, std::vector<uint8_t> bytes) { WriteBytes(dir() / "players" / file, bytes); };
    put("0000000a.plr", fixture::PilotBytes({.name = "Ace"}));
    put("0000000b.PLR", {'B', 'o', 0});                       // short, but the name ends
    put("0000000c.plr", {});                                  // empty
    put("0000000d.plr", std::vector<uint8_t>(40, 'u'));       // name without an end
    // A name counts only if its zero lies within the first 32 bytes: 31 characters and the zero
    // fit, 32 characters do not.
    std::vector<uint8_t> thirtyTwo(32, 'w');
    thirtyTwo[31] = 0;
    put("0000000e.plr", thirtyTwo);                           // 31 characters and the end
    put("0000000f.plr", std::vector<uint8_t>(32, 'v'));       // 32 bytes, no end
    std::vector<uint8_t> zeroFirst(100, 0);
    zeroFirst[1] = 'q';
    put("00000010.plr", zeroFirst);                           // no name
    put("00000011.bak", fixture::PilotBytes({.name = "Backup"}));
    std::filesystem::create_directories(dir() / "players" / "dir.plr");

    // The blank choice comes first. The .bak file and the directory add nothing, while the
    // extension counts in capitals too.
    EXPECT_EQ(ListPilots(), (std::vector<std::string>{"   ", "Ace", "Bo", std::string(31, 'w')}));

    // The empty choice saves no name.
    OpenDialog();
    EXPECT_EQ(view.choices[kIdPilotBox].size(), 4u);
    view.texts[kIdPilotBox] = "   ";
    Leave();
    EXPECT_EQ(ConfigFile()[96], 0);
}

TEST_F(SetupDialogTest, StartingTheGamePassesTheNameAsOneArgumentOrLeavesItOut)
{
    fixture::WritePilotFile(dir(), fixture::PilotBytes({.name = "Ace"}));
    // Names are left out here for a space, a control character, 0x7F, quotes or an @ in front; an
    // @ further in and bytes above 0x7F pass. Only the name goes: -login stays.
    struct Case { std::string typed; std::vector<std::string> argv; } cases[] = {
        {"Ace", {"/opt/vorn/vorngame", "-login", "Ace"}},
        {"Nobody", {"/opt/vorn/vorngame", "-login", "Nobody"}},  // no file: still passed
        {"   ", {"/opt/vorn/vorngame", "-login"}},
        {"", {"/opt/vorn/vorngame", "-login"}},
        {"a b", {"/opt/vorn/vorngame", "-login"}},
        {"x -bonus", {"/opt/vorn/vorngame", "-login"}},
        {"@f", {"/opt/vorn/vorngame", "-login"}},
        {"a@f", {"/opt/vorn/vorngame", "-login", "a@f"}},
        {"\"q\"", {"/opt/vorn/vorngame", "-login"}},
        {"tab\tx", {"/opt/vorn/vorngame", "-login"}},
        {"del\x7f", {"/opt/vorn/vorngame", "-login"}},
        {"\x8f\xa8\xab\xae\xe2", {"/opt/vorn/vorngame", "-login", "\x8f\xa8\xab\xae\xe2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        view = RecordingView{};
        devices = RecordingDevices{};
        OpenDialog();
        view.texts[kIdPilotBox] = c.typed;
        dialog().Command(kIdStartGame);
        // Start only posts a leave command; the launch happens when that command runs, after the
        // files have been written.
        ASSERT_EQ(view.posted, std::vector<int>{kIdLeave});
        EXPECT_TRUE(devices.launches.empty());  // not before the leave command runs
        dialog().Command(kIdLeave);
        ASSERT_EQ(devices.launches.size(), 1u);
        EXPECT_EQ(devices.launches[0], c.argv);
        EXPECT_EQ(devices.launchDirs[0], "/opt/vorn");
        EXPECT_EQ(view.ended, std::vector<int>{1});
    }
}

TEST_F(SetupDialogTest, CancelWritesNothingStartsNothingAndCleansUp)
{
    OpenDialog();
    dialog().Command(kIdTestCd);
    dialog().Command(kIdStartGame);
    dialog().Command(kIdCancel);
    EXPECT_FALSE(std::filesystem::exists(dir() / "r" / "vorn.cfg"));
    EXPECT_FALSE(std::filesystem::exists(dir() / "r" / "vorn.opt"));
    EXPECT_TRUE(devices.launches.empty());
    EXPECT_EQ(view.ended, std::vector<int>{2});
    // The CD test was still running when the dialog was cancelled, so PauseCd comes before
    // CloseCd. The clean-up stops the sound first.
    EXPECT_EQ(devices.log, (std::vector<std::string>{"StartSound 22050 16", "ReadTestSample", "OpenCd", "PlayCd 1",
                                                     "StopSound", "PauseCd", "CloseCd"}));
    // The posted leave comes too late: the dialog has ended.
    dialog().Command(kIdLeave);
    EXPECT_TRUE(devices.launches.empty());
}

TEST_F(SetupDialogTest, CdTestTogglesItsButtonEvenWhenThePlayFails)
{
    devices.playOk = false;
    OpenDialog();
    EXPECT_EQ(view.texts.count(kIdTestCd), 0u);
    dialog().Command(kIdTestCd);
    EXPECT_EQ(view.texts[kIdTestCd], "Stop C&D");
    dialog().Command(kIdTestCd);
    EXPECT_EQ(view.texts[kIdTestCd], "Test C&D");
    Leave();
    // The PauseCd is from the second press. The clean-up finds the CD test already off and only
    // closes the device.
    EXPECT_EQ(devices.log, (std::vector<std::string>{"StartSound 22050 16", "ReadTestSample", "OpenCd", "PlayCd 1",
                                                     "PauseCd", "StopSound", "CloseCd"}));
}

TEST_F(SetupDialogTest, FailedDevicesDisableTheirTests)
{
    // Clean-up undoes what was started, not what can be tested: without a sample the effects
    // button is disabled, yet the sound device was opened and has to be stopped. A CD that did not
    // open is neither paused nor closed.
    struct Case { bool sound, sample, cd; std::set<int> disabled; std::vector<std::string> cleanUp; } cases[] = {
        {false, true, true, {kIdTestFx}, {"PauseCd", "CloseCd"}},
        {true, false, true, {kIdTestFx}, {"StopSound", "PauseCd", "CloseCd"}},
        {true, true, false, {kIdTestCd}, {"StopSound"}},
    };
    for (const Case& c : cases) {
        view = RecordingView{};
        devices = RecordingDevices{};
        devices.soundOk = c.sound;
        devices.cdOk = c.cd;
        if (!c.sample) devices.sample.reset();
        OpenDialog();
        EXPECT_EQ(view.disabled, c.disabled);
        // The commands are sent for disabled buttons as well; a disabled effects test must not
        // run.
        dialog().Command(kIdTestFx);
        dialog().Command(kIdTestCd);
        EXPECT_EQ(view.testFxRuns.size(), c.sound && c.sample ? 1u : 0u);
        const size_t before = devices.log.size();
        dialog().Command(kIdCancel);
        std::vector<std::string> tail(devices.log.begin() + static_cast<std::ptrdiff_t>(before), devices.log.end());
        EXPECT_EQ(tail, c.cleanUp);
    }
}

TEST_F(SetupDialogTest, TestFxGetsTheSampleAndTheSwapBoxAsItIsNow)
{
    OpenDialog();
    // Ticked after the dialog has opened: the test takes the box as it stands at the press, not as
    // the file had it.
    view.checked[kIdSwapChannels] = true;
    dialog().Command(kIdTestFx);
    ASSERT_EQ(view.testFxRuns.size(), 1u);
    EXPECT_EQ(view.testFxRuns[0], std::make_pair(size_t{64}, true));
}

TEST_F(SetupDialogTest, AFileThatCannotBeWrittenIsNamedAndTheGameIsNotStarted)
{
    // Without the directory neither file can be written; both failures go into one message, and
    // the start asked for is given up.
    std::filesystem::remove_all(dir() / "r");
    OpenDialog();
    dialog().Command(kIdStartGame);
    dialog().Command(kIdLeave);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].find(".\\r\\vorn.cfg"), std::string::npos);
    EXPECT_NE(view.messages[0].find(".\\r\\vorn.opt"), std::string::npos);
    EXPECT_TRUE(devices.launches.empty());
    EXPECT_EQ(view.ended, std::vector<int>{1});
}

TEST_F(SetupDialogTest, AGameThatCannotStartIsReported)
{
    devices.launchOk = false;
    OpenDialog();
    dialog().Command(kIdStartGame);
    dialog().Command(kIdLeave);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].find("/opt/vorn/vorngame"), std::string::npos);
    EXPECT_EQ(view.ended, std::vector<int>{1});
}

TEST(SetupLayout, DialogUnitsBecomePixelsRoundedToTheNearest)
{
    // A unit is 1.5 pixels wide and 1.625 high, and halves go up: 83 units across make 124.5 and
    // so 125, and 134 down make 217.75 and so 218.
    EXPECT_EQ(DialogUnitsToPixelsX(kSetupDialogWidthUnits), 399);
    EXPECT_EQ(DialogUnitsToPixelsY(kSetupDialogHeightUnits), 319);
    EXPECT_EQ(DialogRectToPixels({1, 1, 3, 5}), (DialogRect{2, 2, 5, 8}));  // 1.5, 1.625, 4.5, 8.125
    EXPECT_EQ(DialogRectToPixels({162, 134, 83, 27}), (DialogRect{243, 218, 125, 44}));
    for (const SetupControl& c : SetupControls()) {
        const DialogRect p = DialogRectToPixels(c.units);
        EXPECT_LE(p.x + p.w, 399) << c.id;
        // The full height of a drop-down is not used; only its closed field has to fit into the
        // dialog.
        EXPECT_LE(p.y + (c.kind == ControlKind::DriveList || c.kind == ControlKind::PilotCombo
                             ? DialogUnitsToPixelsY(kDropDownFieldHeightUnits) : p.h), 319) << c.id;
    }
}

} // namespace

namespace {

TEST_F(SetupDialogTest, TheTestSampleIsReadFromWhereTheArchivesTrailerSaysAndOnlyThere)
{
    const auto sample = fixture::ConstantSample(1234, 50);
    WriteBytes(dir() / "r" / "sound.rta", fixture::SoundArchiveWithSample(std::vector<uint8_t>(40, 7), sample));
    EXPECT_EQ(ReadTestSample(), sample);

    const std::vector<uint8_t> head(40, 7);
    // Puts a trailer with the given offset and size behind the 40 bytes of head, whether or not
    // they fit it.
    auto withTrailer = [&](uint32_t offset, uint32_t size) {
        auto bytes = head;
        const auto t = fixture::SampleTrailer(offset, size);
        bytes.insert(bytes.end(), t.begin(), t.end());
        return bytes;
    };
    // Offset and size together must stay within the 40 bytes: 30 + 12 is 42. In the two far cases
    // the sum wraps to 0 in 32 bits and the size is even, so neither a plain 32-bit sum nor the
    // odd-size check would catch them.
    struct Case { const char* what; std::vector<uint8_t> file; } cases[] = {
        {"size 0", withTrailer(0, 0)},
        {"odd size", withTrailer(0, 7)},
        {"reaching into the trailer", withTrailer(30, 12)},
        {"offset far out", withTrailer(0xFFFFFFF0u, 16)},
        {"size far out", withTrailer(2, 0xFFFFFFFEu)},
        {"shorter than a trailer", std::vector<uint8_t>(15, 0)},
    };
    for (const Case& c : cases) {
        WriteBytes(dir() / "r" / "sound.rta", c.file);
        EXPECT_FALSE(ReadTestSample().has_value()) << c.what;
    }
    EXPECT_EQ(ReadTestSample().has_value(), false);
    WriteBytes(dir() / "r" / "sound.rta", withTrailer(0, 40));  // the whole head: the largest that fits
    EXPECT_EQ(ReadTestSample(), head);
    std::filesystem::remove(dir() / "r" / "sound.rta");
    EXPECT_FALSE(ReadTestSample().has_value());
}

} // namespace
