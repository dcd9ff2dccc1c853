// The login screen on a fixture installation: leafing through the roster,
// typing a name, deleting a pilot, the hidden-mode name, the limits of the
// name field, its sounds, and the frame it shows.
#include "engine/mem_res/resource_archive.h"
#include "engine/system/fatal.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "frontend/frontend_context.h"
#include "frontend/menus/login_screen.h"
#include "game/command_line.h"
#include "game/data_location.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "game/text_table.h"
#include "platform/dos_path.h"
#include "platform/headless/headless_display.h"
#include "support/fixture_install.h"
#include "support/frame_checksum.h"
#include "support/game_files_writer.h"
#include "support/png_dump.h"
#include "support/frontend_screen_scope.h"
#include "support/recording_sound_system.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
// Each test builds a game directory with some pilots, queues keys and checks for the screen, and
// then lets Run work through them in one blocking call. Checks on what is shown must therefore sit
// inside the script, because the login texts are gone once the screen has closed. What remains is
// examined afterwards: the current pilot, the files in the players directory and the roster. Run
// answers 1 when somebody logged in and 0 after Esc.
constexpr int kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kCaps = 0x3A, kUp = 0x48,
              kLeft = 0x4B, kRight = 0x4D, kDown = 0x50, kDelete = 0x53, kF1 = 0x3B;
constexpr int kA = 0x1E, kB = 0x30, kO = 0x18, kK = 0x25, kU = 0x16, kV = 0x2F, kW = 0x11, kX = 0x2D;

class LoginTest : public ::testing::Test {
protected:
    // Builds the directory, makes it the current one and loads the texts from there. The order
    // matters because the text table and the archive paths below are found relative to the working
    // directory.
    void Install(const std::vector<fixture::PilotDesc>& pilots)
    {
        fixture::FixtureOptions o;
        o.localArchives = {"intro.rta", "eom.rta"};
        o.pilots = pilots;
        game_ = fixture::BuildFixtureInstallation(root_.Path(), o).gameDir;
        cwd_ = std::make_unique<ScopedWorkingDir>(game_.string());
        ResetStartupState();
        LoadTextTable(1);
        DataLocation().archivePaths[static_cast<size_t>(GameArchive::Intro)] = ".\\r\\intro.rta";
        DataLocation().archivePaths[static_cast<size_t>(GameArchive::Eom)] = ".\\r\\eom.rta";
    }
    void TearDown() override
    {
        cwd_.reset();
        ResetStartupState();
    }
    // Runs the screen on the script; the last sound stops after it, so the
    // screen's wait for it ends.
    int Run()
    {
        // Added behind whatever the test has queued, so keys must be scripted before Run is
        // called.
        drive_.Wait(3).Call([this] { sound_.playing.clear(); });
        const int r = RunLoginScreen();
        // Fails when the screen returned with part of the script unused, for example because a key
        // ended it too early.
        EXPECT_TRUE(drive_.ScriptDone());
        return r;
    }
    // Turns letters into key presses. Scan codes run on along a keyboard row, so the place in the
    // row is added to the code of its first key: 'i' is the eighth letter of the top row and gives
    // 0x10 + 7 = 0x17. Capitals are pressed with Shift. Only letters are covered.
    void Type(const std::string& word)
    {
        for (char c : word) {
            static const std::string row1 = "qwertyuiop", row2 = "asdfghjkl", row3 = "zxcvbnm";
            int scan = 0;
            // The cast is needed because std::tolower is undefined for a negative char.
            const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (auto p = row1.find(l); p != std::string::npos) scan = 0x10 + int(p);
            if (auto p = row2.find(l); p != std::string::npos) scan = 0x1E + int(p);
            if (auto p = row3.find(l); p != std::string::npos) scan = 0x2C + int(p);
            if (std::isupper(static_cast<unsigned char>(c)))
                drive_.ShiftPress(scan);
            else
                drive_.Press(scan);
        }
    }
    // Queues the comparison for this point of the script. The name is captured by value, since the
    // caller's string may be gone when the check runs, and the cursor sign is added because the
    // field is being edited.
    void Expect(const std::string& name) { drive_.Call([name] { EXPECT_EQ(LoginText(0), name + "_"); }); }
    bool PlayerFile(const std::string& dosName) const
    {
        // Keeps what follows the last backslash. Without a backslash, npos + 1 wraps to 0 and the
        // whole name is used.
        return fs::exists(game_ / "players" / dosName.substr(dosName.rfind('\\') + 1));
    }
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> names;
        for (const auto& p : sound_.plays) names.push_back(p.name);
        return names;
    }
public:
    // Static and public so that the roster test, which does not use this fixture, can call it too.
    static fixture::PilotDesc Pilot(const std::string& name, int32_t grade = 0, int32_t score = 0)
    {
        fixture::PilotDesc d;
        d.name = name;
        d.grade = grade;
        d.totalScore = score;
        return d;
    }

    TempDir root_;
    fs::path game_;
    std::unique_ptr<ScopedWorkingDir> cwd_;
    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
    // Both references point into screen_, so they have to be declared after it.
    fixtures::RecordingSoundSystem& sound_ = screen_.sound;
    platform::HeadlessDisplay& display_ = screen_.display;
};

TEST_F(LoginTest, WithoutPilotsTheNameIsEmptyAndTypingCreatesThePilotAlone)
{
    Install({});
    Expect("");
    Type("Ivan");
    drive_.Press(kEnter);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(PilotName(CurrentPilot()), "Ivan");
    EXPECT_TRUE(PlayerFile(PilotFileName("Ivan")));
    // Showing the nameless default pilot wrote no file for it.
    EXPECT_FALSE(PlayerFile(PilotFileName("")));
    EXPECT_EQ(LoadPilotRoster().size(), 1u);
    EXPECT_EQ(LoginText(0), std::string()); // the screen is gone
}

TEST_F(LoginTest, LeafingWrapsBothWaysAndEscLogsNobodyIn)
{
    Install({Pilot("Anna"), Pilot("Boris"), Pilot("Clara")});
    // The pilot loaded before the run is the one the screen shows first.
    ASSERT_EQ(LoadPilotFile("Boris"), kPilotLoaded);
    std::vector<std::string> order;
    // The order is asked of the roster instead of being assumed, since it follows the file names
    // and not the pilots' names.
    for (const PilotRecord& p : LoadPilotRoster()) order.push_back(PilotName(p));
    ASSERT_EQ(order.size(), 3u);
    Expect("Boris");
    const size_t b = std::find(order.begin(), order.end(), "Boris") - order.begin();
    drive_.Press(kDown);
    Expect(order[(b + 1) % 3]);
    // Tab and Right both leaf forward like Down. Three steps in a roster of three lead back to
    // Boris.
    drive_.Press(kTab).Press(kRight);
    Expect(order[b]);
    // Up and Left both leaf backward. Two steps back from b are the same as one step forward among
    // three.
    drive_.Press(kUp).Press(kLeft);
    Expect(order[(b + 1) % 3]);
    drive_.Press(kEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(PilotName(CurrentPilot()), order[(b + 1) % 3]); // the shown pilot is loaded
}

TEST_F(LoginTest, TypingReplacesTheShownNameAndBackspaceFirstShortensIt)
{
    Install({Pilot("Boris")});
    ASSERT_EQ(LoadPilotFile("Boris"), kPilotLoaded);
    // Two Backspaces shorten "Boris" to "Bor". Enter then logs in under a name that had no pilot
    // and creates one.
    drive_.Press(kBackspace).Press(kBackspace);
    Expect("Bor");
    drive_.Press(kEnter);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(PilotName(CurrentPilot()), "Bor");
    EXPECT_TRUE(PlayerFile(PilotFileName("Bor")));

    // The second run starts with "Bor" shown, and the first letter replaces it whole.
    Type("xy");
    Expect("xy");
    drive_.Press(kEsc);
    EXPECT_EQ(Run(), 0);
}

TEST_F(LoginTest, DeletingTheOnlyPilotLeavesTheDefaultAndItsFileStaysAside)
{
    Install({Pilot("Solo")});
    ASSERT_EQ(LoadPilotFile("Solo"), kPilotLoaded);
    // The pilot now counts as changed. A save on leaving would bring his file back, so the missing
    // file below also shows that none happened.
    MarkPilotDirty();
    drive_.Press(kDelete).Press(kEnter);
    Expect("");
    drive_.Press(kEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(PlayerFile(PilotFileName("Solo")));
    EXPECT_TRUE(PlayerFile(PilotBackupName("Solo")));
    EXPECT_FALSE(PlayerFile(PilotFileName("")));
    // With no pilot file left, the roster is not empty but holds the single default record.
    EXPECT_EQ(LoadPilotRoster(), std::vector<PilotRecord>{DefaultPilotRecord()});
}

TEST_F(LoginTest, DeleteWaitsForAPressAndOnlyEnterConfirms)
{
    Install({Pilot("Anna"), Pilot("Boris")});
    ASSERT_EQ(LoadPilotFile("Anna"), kPilotLoaded);
    drive_.Press(kDelete).Press(kEsc); // Esc answers the question: nothing deleted
    Expect("Anna");
    drive_.Press(kDelete).Up(kEnter).Wait(6).Press(kEnter); // a release is no press
    Expect("Boris");
    drive_.Press(kEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(PlayerFile(PilotFileName("Anna")));
    EXPECT_TRUE(PlayerFile(PilotFileName("Boris")));
    EXPECT_EQ(PilotName(CurrentPilot()), "Boris");
}

TEST_F(LoginTest, TheHiddenModeNameTogglesAndLoadsNobody)
{
    Install({Pilot("Anna")});
    ASSERT_EQ(LoadPilotFile("Anna"), kPilotLoaded);
    // Enter on this name switches the mode, empties the field and keeps the screen open; typing it
    // again switches back.
    Type("KUV");
    drive_.Press(kEnter);
    drive_.Call([] { EXPECT_TRUE(Options().hiddenMode); });
    Expect("");
    Type("KUV");
    drive_.Press(kEnter);
    drive_.Call([] { EXPECT_FALSE(Options().hiddenMode); });
    // In small letters it is a pilot's name like others: Enter logs him in and the mode stays off.
    Type("kuv");
    drive_.Press(kEnter);
    EXPECT_EQ(Run(), 1);
    EXPECT_FALSE(Options().hiddenMode);
    EXPECT_EQ(PilotName(CurrentPilot()), "kuv");
    EXPECT_FALSE(PlayerFile(PilotFileName("KUV")));
}

TEST_F(LoginTest, ADamagedFileLogsNobodyInAndStaysAsItWas)
{
    Install({Pilot("Anna")});
    ASSERT_EQ(LoadPilotFile("Anna"), kPilotLoaded);
    // The first ten characters of the name are its directory part, which game_ / "players"
    // replaces here.
    const fs::path bad = game_ / "players" / PilotFileName("Bad").substr(10);
    fixture::WriteBytes(bad, std::vector<uint8_t>(100, 0x42));
    Type("Bad");
    drive_.Press(kEnter);
    Expect("Anna"); // shown again, editing goes on
    drive_.Press(kEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(PilotName(CurrentPilot()), "Anna");
    // The damaged file must be neither repaired nor replaced by a fresh pilot of that name.
    EXPECT_EQ(fixture::ReadBytes(bad), std::vector<uint8_t>(100, 0x42));
}

TEST_F(LoginTest, TheNameHoldsThirtyOneCharactersAndStopsPast220Pixels)
{
    Install({});
    // The narrow letter reaches the limit on characters first: of 40 presses 31 are kept.
    for (int i = 0; i < 40; ++i) drive_.Press(kA);
    Expect(std::string(31, 'a'));
    drive_.Press(kEsc);
    EXPECT_EQ(Run(), 0);
    // 'w' advances 11 pixels, the cursor 6: the twentieth still fits (209 + 6),
    // the twenty-first does not (220 + 6).
    for (int i = 0; i < 25; ++i) drive_.Press(kW);
    Expect(std::string(20, 'w'));
    drive_.Press(kEsc);
    EXPECT_EQ(Run(), 0);
}

TEST_F(LoginTest, EachKeyPlaysItsSampleAndTheScreenWaitsForTheLast)
{
    Install({Pilot("Anna"), Pilot("Boris")});
    ASSERT_EQ(LoadPilotFile("Anna"), kPilotLoaded);
    // Six keys give five samples, so one of them makes no sound.
    drive_.Press(kA).Press(kBackspace).Press(kCaps).Press(kF1).Press(kDown).Press(kEnter);
    int passesAtEnter = 0;
    // Runs right after Enter and before the pause that Run adds. The three passes of that pause
    // are the least the screen must wait, since the sound is only taken away after them.
    drive_.Call([&] { passesAtEnter = drive_.Passes(); });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"SFX.Login_Key", "SFX.Login_Alt", "SFX.Login_Alt",
                                                  "SFX.Login_Alt", "SFX.Login_Accept"}));
    EXPECT_GE(drive_.Passes() - passesAtEnter, 3); // it waited until the sound ended
    // Leafing dropped the letter typed before it, so Enter takes the pilot shown.
    EXPECT_EQ(PilotName(CurrentPilot()), "Boris");
}

TEST_F(LoginTest, TheStatisticsAndTheFrameOfAPilot)
{
    constexpr uint32_t kLoginFrame = 0x93decd08;
    fixture::PilotDesc ace = Pilot("Ace", 2, 12345);
    ace.currentDay = 3;
    Install({ace});
    ASSERT_EQ(LoadPilotFile("Ace"), kPilotLoaded);
    uint32_t sum = 0;
    // The texts and the frame are read from inside the script, while the screen is still up.
    drive_.Call([&] {
        EXPECT_STREQ(LoginText(1), "Captain");
        EXPECT_STREQ(LoginText(2), "3");
        EXPECT_STREQ(LoginText(3), "0");
        EXPECT_STREQ(LoginText(4), "12345");
        const std::vector<uint8_t> frame = display_.Frame();
        // Inside the lambda a failed ASSERT leaves only the lambda. The sum then stays 0 and the
        // comparison at the end fails as well.
        ASSERT_EQ(frame.size(), 640u * 480u);
        sum = testsupport::FrameChecksum(frame.data(), 640, 480, 640);
        // Only a frame that differs is written out as a picture, with the palette in use at that
        // moment.
        if (sum != kLoginFrame) {
            platform::PaletteEntry pal[256];
            display_.GetPalette(pal);
            testsupport::DumpIndexedPng("login_screen.png", frame.data(), 640, 480, 640, pal);
        }
    });
    drive_.Press(kEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(testsupport::ChecksumText(sum), testsupport::ChecksumText(kLoginFrame)) << "see login_screen.png";
}

TEST(LoginRosterTest, SixtyFivePilotsGiveTheFirstSixtyFourInFileNameOrder)
{
    TempDir dir;
    // The roster is read relative to the working directory, so this must be in place before
    // LoadPilotRoster.
    ScopedWorkingDir cwd(dir.Path());
    const fs::path root = dir.Path();
    fs::create_directories(root / "players");
    std::vector<std::string> files;
    for (int i = 0; i < 65; ++i) {
        const std::string name = "Pilot" + std::to_string(i);
        fixture::WritePilotFile(root, fixture::PilotBytes(LoginTest::Pilot(name)));
        files.push_back(PilotFileName(name).substr(10));
    }
    fixture::WritePilotFile(root, fixture::PilotBytes(fixture::PilotDesc{})); // nameless: skipped
    std::vector<std::pair<std::string, std::string>> byFile;
    // Pairs sort by their first part, the file name. The expected roster is the first 64 of them,
    // and the pilot whose file comes last is left out, whatever his number.
    for (int i = 0; i < 65; ++i) byFile.emplace_back(files[size_t(i)], "Pilot" + std::to_string(i));
    std::sort(byFile.begin(), byFile.end());
    const std::vector<PilotRecord> roster = LoadPilotRoster();
    ASSERT_EQ(roster.size(), 64u);
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(PilotName(roster[i]), byFile[i].second) << i;
}

} // namespace
