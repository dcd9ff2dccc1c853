// mendrel as a whole program under the virtual X display: a copy of it beside
// a recording stand-in for the game, in a fixture installation, driven with
// xdotool.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "setup/setup_layout.h"
#include "support/fixture_install.h"
#include "support/png_dump.h"
#include "support/recording_program.h"
#include "support/setup_files_writer.h"
#include "support/temp_dir.h"
#include "support/x_screen.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs a program found on PATH and gives back its standard output.
std::string Output(std::vector<std::string> args, const std::string& outFile)
{
    std::vector<char*> argv;
    // The pointers lead into args, this function's own copy, which stays alive and unchanged until
    // the spawn has used them.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed start gives the same empty string as a program that printed nothing, which the
    // callers take as no window found.
    if (rc != 0) return {};
    int status = 0;
    // The file is read only after the program has ended, so its output is complete. The exit
    // status itself is ignored.
    waitpid(pid, &status, 0);
    std::ifstream in(outFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Pixels; a value missing from the parsed text stays 0.
struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
};

// "X=..", "Y=..", "WIDTH=..", "HEIGHT=.." of xdotool's shell output.
Geometry ParseGeometry(const std::string& text)
{
    Geometry g;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        // For "WIDTH=399" eq is 5, so the number is read from offset 6. Keys other than the four
        // below are parsed and dropped.
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") g.x = value;
        if (key == "Y") g.y = value;
        if (key == "WIDTH") g.w = value;
        if (key == "HEIGHT") g.h = value;
    }
    return g;
}

bool SameColour(const platform::PaletteEntry& a, const platform::PaletteEntry& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// "" when every control is drawn at its rectangle: a framed control's left
// edge differs from the dialog's background just outside it, a label has
// text inside its rectangle.
std::string CheckControls(const testsupport::Screenshot& s, const Geometry& win)
{
    // Sampled three pixels in from the bottom right corner, which must stay free of controls:
    // every comparison below is made against this colour.
    const platform::PaletteEntry background = s.At(win.x + win.w - 3, win.y + win.h - 3);
    for (const SetupControl& c : SetupControls()) {
        DialogRect r = DialogRectToPixels(c.units);
        // Only the closed field of a drop-down is on screen, so its height replaces the one in the
        // table; otherwise the middle used below would be wrong.
        if (c.kind == ControlKind::PilotCombo || c.kind == ControlKind::DriveList)
            r.h = DialogUnitsToPixelsY(kDropDownFieldHeightUnits);
        const int x = win.x + r.x, y = win.y + r.y;
        const std::string what = "control " + std::to_string(c.id) + " at " + std::to_string(r.x) + "," +
                                 std::to_string(r.y);
        if (c.kind == ControlKind::Static || c.kind == ControlKind::CentredStatic) {
            // One pixel that differs from the background is enough, and it ends both loops.
            bool ink = false;
            for (int yy = y; yy < y + r.h && !ink; ++yy)
                for (int xx = x; xx < x + r.w && !ink; ++xx) ink = !SameColour(s.At(xx, yy), background);
            if (!ink) return what + ": no text";
            continue;
        }
        if (!SameColour(s.At(x - 2, y + r.h / 2), background)) return what + ": not clear left of it";
        // Either of the first two columns may carry the frame, so a frame whose outermost line has
        // the background's colour still passes. The top edge is treated alike.
        if (SameColour(s.At(x, y + r.h / 2), background) && SameColour(s.At(x + 1, y + r.h / 2), background))
            return what + ": no frame at its left edge";
        if (SameColour(s.At(x + r.w / 2, y), background) && SameColour(s.At(x + r.w / 2, y + 1), background))
            return what + ": no frame at its top edge";
    }
    return "";
}

class SetupE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stand-in the copy starts is orphaned when the copy ends; as the
        // subreaper this test can wait for it.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        fixture::FixtureOptions options;
        options.configDesc.flags = 0xEF;  // SVGA, as a new record has it
        install_ = fixture::BuildFixtureInstallation(fs::path(tmp_.Path()), options);
        bin_ = fs::path(tmp_.Path()) / "bin";
        fs::create_directories(bin_);
        fs::copy_file(fs::path(VORN_BINARY_DIR) / "src" / "programs" / "mendrel", bin_ / "mendrel");
        fs::permissions(bin_ / "mendrel", fs::perms::owner_all, fs::perm_options::add);
        record_ = (fs::path(tmp_.Path()) / "argv.rec").string();
        WriteRecordingProgram((bin_ / "vorngame").string(), record_);
    }

    // Returns without waiting, so the caller has to reap the process. A failed start gives -1,
    // which the tests' check for a pid above 0 catches.
    pid_t StartSetup()
    {
        const std::string program = (bin_ / "mendrel").string();
        std::vector<std::string> argStore = {program};
        std::vector<char*> argv = {argStore[0].data(), nullptr};
        std::vector<std::string> envStore;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            // An inherited headless setting would keep the real window away, and an inherited CD
            // folder would compete with the fixture's, added below.
            if (v.starts_with("VORN_HEADLESS=") || v.starts_with("VORN_CD=")) continue;
            envStore.push_back(v);
        }
        envStore.push_back("VORN_CD=" + install_.cdDir.string());
        envStore.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        // Pointers are taken only once envStore is complete, since a later push_back could move
        // the strings.
        for (std::string& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string log = (fs::path(tmp_.Path()) / "mendrel.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // This must follow the redirection of descriptor 1: standard error copies whatever 1 is at
        // that moment, so both end up in the log.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, install_.gameDir.c_str());
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    std::string Xdotool(std::vector<std::string> args)
    {
        // Each call overwrites the same output file and returns after xdotool has ended, so calls
        // must not overlap.
        args.insert(args.begin(), "xdotool");
        return Output(args, (fs::path(tmp_.Path()) / "xdotool.out").string());
    }

    // Clicks the middle of a control (of a drop-down's closed field).
    void Click(const Geometry& win, int id)
    {
        for (const SetupControl& c : SetupControls()) {
            if (c.id != id) continue;
            DialogRect r = DialogRectToPixels(c.units);
            if (c.kind == ControlKind::PilotCombo || c.kind == ControlKind::DriveList)
                r.h = DialogUnitsToPixelsY(kDropDownFieldHeightUnits);
            // Left of the middle: a combo's button sits at its right end.
            Xdotool({"mousemove", "--sync", std::to_string(win.x + r.x + r.w / 3), std::to_string(win.y + r.y + r.h / 2)});
            // The click carries no position; it lands where the synchronised move before it left
            // the pointer.
            Xdotool({"click", "1"});
        }
    }

    // The dialog's window id and place, once it shows.
    std::string WaitForWindow(const std::string& title)
    {
        // The anchors demand the whole title, and --sync blocks until such a window shows.
        const std::string id = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
        // Of several matches the first is kept; empty output stays empty.
        return id.substr(0, id.find('\n'));
    }

    TempDir tmp_;
    fixture::FixtureInstall install_;
    fs::path bin_;
    std::string record_;
};

TEST_F(SetupE2e, TheDialogIsCentredAndStartsTheGameWithWhatWasChosen)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    const pid_t pid = StartSetup();
    ASSERT_GT(pid, 0);
    const std::string id = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^VORN Setup$"});
    const std::string window = id.substr(0, id.find('\n'));
    ASSERT_FALSE(window.empty());
    const Geometry win = ParseGeometry(Xdotool({"getwindowgeometry", "--shell", window}));
    // Display output such as "1024 768" becomes "WIDTH=1024" and "HEIGHT=768" on two lines, the
    // form ParseGeometry reads.
    const Geometry screen = ParseGeometry("WIDTH=" + [&] {
        std::string d = Xdotool({"getdisplaygeometry"});
        return d.substr(0, d.find(' ')) + "\nHEIGHT=" + d.substr(d.find(' ') + 1);
    }());
    EXPECT_EQ(win.w, 399);
    EXPECT_EQ(win.h, 319);
    // Halves round down: on a screen 1024 wide, 625 / 2 gives 312.
    EXPECT_EQ(win.x, (screen.w - 399) / 2);
    EXPECT_EQ(win.y, (screen.h - 319) / 2);

    // The window draws in its own time: screenshots until every control shows.
    const std::string ppm = (fs::path(tmp_.Path()) / "setup.ppm").string();
    // Not empty at first, so the loop runs and a screenshot that never succeeds fails the test.
    std::string problem = "no screenshot";
    for (int attempt = 0; attempt < 40 && !problem.empty(); ++attempt) {
        testsupport::Screenshot shot;
        if (testsupport::TakeScreenshot(ppm, shot)) problem = CheckControls(shot, win);
    }
    EXPECT_EQ(problem, "");
    testsupport::RunProgram({"convert", ppm, testsupport::TestOutputDir() + "/setup_dialog.png"});

    Click(win, kIdVga);
    // This click gives the pilot box the focus, without which the typed name would go elsewhere.
    Click(win, kIdPilotBox);
    Xdotool({"type", "--delay", "20", "Ace"});
    Click(win, kIdStartGame);

    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The stand-in, orphaned by now or about to be, comes to this process.
    while (ReadRecording(record_).empty() && waitpid(-1, &status, 0) > 0) {
    }
    const std::vector<std::string> expected = {fs::canonical(install_.gameDir).string(), "-login", "Ace"};
    EXPECT_EQ(ReadRecording(record_), expected);

    const auto cfg = fixture::ReadBytes(install_.gameDir / "r" / "vorn.cfg");
    ASSERT_EQ(cfg.size(), 128u);
    // The fixture's flags, 0xEF, have bit 0x10 clear, so finding it set shows that the click on
    // VGA was saved.
    EXPECT_NE(cfg[93] & 0x10, 0);  // VGA
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cfg.data() + 96)), "Ace");
    EXPECT_TRUE(fs::exists(install_.gameDir / "r" / "vorn.opt"));
}

TEST_F(SetupE2e, TestFxPlaysItsThreeStepsAndTheDialogLeavesWithoutStartingTheGame)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    // 0.1 s of the test sample at the end of the installation's sound archive.
    fixture::WriteBytes(install_.gameDir / "r" / "sound.rta",
                        fixture::SoundArchiveWithSample(std::vector<uint8_t>(64, 0x11), fixture::ConstantSample(6000, 2205)));
    // Started only now, so that the program finds the replaced sound archive.
    const pid_t pid = StartSetup();
    ASSERT_GT(pid, 0);
    const std::string window = WaitForWindow("VORN Setup");
    ASSERT_FALSE(window.empty());
    const Geometry win = ParseGeometry(Xdotool({"getwindowgeometry", "--shell", window}));

    Click(win, kIdTestFx);
    const std::string fx = WaitForWindow("Test FX");
    ASSERT_FALSE(fx.empty());
    const Geometry fxGeometry = ParseGeometry(Xdotool({"getwindowgeometry", "--shell", fx}));
    EXPECT_EQ(fxGeometry.w, 194);
    EXPECT_EQ(fxGeometry.h, 44);
    // The three plays end it by themselves, through the mixer's thread.
    bool gone = false;
    // Without --sync the search returns at once, and empty output means the window has closed. The
    // limit ends a test whose window stays.
    for (int attempt = 0; attempt < 3000 && !gone; ++attempt)
        gone = Xdotool({"search", "--onlyvisible", "--name", "^Test FX$"}).empty();
    EXPECT_TRUE(gone);

    Click(win, kIdLeave);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Checked after the dialog's exit, when a start of the game would already have been made.
    EXPECT_TRUE(ReadRecording(record_).empty());
    EXPECT_EQ(fixture::ReadBytes(install_.gameDir / "r" / "vorn.cfg").size(), 128u);
}

} // namespace
