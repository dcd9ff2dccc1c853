// dravel as a whole program on the virtual X display: a fixture CD with its
// script and archive, a temporary home, xdotool pressing the wizard's
// buttons, a screenshot of each page kept in the test output folder; then a
// second start that only runs the installed program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "installer/install_wizard.h"
#include "installer_view/fltk_wizard_view.h"
#include "support/install_script_writer.h"
#include "support/png_dump.h"
#include "support/temp_dir.h"
#include "support/x_screen.h"

// Runs the installer as a child process against a temporary CD and home, and drives it from
// outside with xdotool. The fixture writes the CD and a small script that plays the game, and
// gives its children an environment that points at them. The test must find the window first,
// because clicks need its id and the screenshot checks need its position. It then alternates
// between checking a page and clicking a button, compares the installed files with the fixture's
// data, and starts the installer again to see the game script run.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace installer;
using installer_view::UnitX;
using installer_view::UnitY;
using vorn::test::AskDirectory;
using vorn::test::Command;

// A control's place in pixels, relative to the window's top left corner; screenshot lookups add
// originX_ and originY_.
struct Rect {
    int x, y, w, h;
};

// Each panel control's rectangle in the window, from the dialog template.
const std::map<int, Rect>& Rects()
{
    static const std::map<int, Rect> rects = [] {
        std::map<int, Rect> r;
        // Callers give dialog units and the map holds pixels. Option n starts at row 15 + 10 * n,
        // so option 3 is at row 45.
        auto put = [&](int id, int x, int y, int w, int h) { r[id] = {UnitX(x), UnitY(y), UnitX(w), UnitY(h)}; };
        put(kIdBack, 32, 150, 50, 14);
        put(kIdNext, 92, 150, 50, 14);
        put(kIdFinish, 152, 150, 50, 14);
        put(kIdCancel, 212, 150, 50, 14);
        put(kIdMessage, 140, 20, 150, 40);
        put(kIdDirectoryLabel, 140, 40, 55, 8);
        put(kIdDirectoryEdit, 140, 50, 105, 12);
        put(kIdBrowse, 250, 49, 40, 14);
        put(kIdCopyingLabel, 140, 80, 145, 8);
        put(kIdProgress, 140, 90, 150, 9);
        put(kIdDescription, 140, 105, 150, 30);
        put(kIdGroupBox, 140, 5, 150, 85);
        for (int n = 0; n < kOptionCount; ++n) put(kIdOption0 + n, 145, 15 + 10 * n, 135, 10);
        put(kIdDirectX, 142, 60, 100, 10);
        return r;
    }();
    return rects;
}

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap: with spans
// 0 to 10 and 10 to 20, 10 < 10 is false.
bool Overlap(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& dir,
            const std::string& outFile)
{
    std::vector<char*> argv, envp;
    // The spawn call wants writable char pointers, so the strings are copied. The copies must stay
    // unchanged and alive until the call returns, since argv and envp point into them.
    std::vector<std::string> a = args, e = env;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Error output joins standard output in the same file. This has to come after the open,
        // because the actions run in the order they were added.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // Runs after the open, so a relative outFile would be resolved against the caller's folder,
    // not dir.
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    // A name without a slash, such as xdotool, is looked up in PATH; a path such as the one to
    // dravel is used as it is.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the child ends, with no time limit. Returns its exit code, or -1 if waiting failed
// or a signal ended it.
int Wait(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives an empty string, just like an empty file, so callers can poll
// for a file that does not exist yet.
std::string ReadAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class DravelE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = tmp_.Join("home");
        cd_ = tmp_.Join("cd");
        bin_ = tmp_.Join("bin");
        fs::create_directories(home_);
        fs::create_directories(bin_);
        // dravel and a stand-in for the game beside it: the stand-in notes
        // where and with what it ran.
        fs::copy_file(std::string(VORN_BINARY_DIR) + "/src/programs/dravel", bin_ + "/dravel");
        // The temporary stream closes the file at the end of this statement; a script still open
        // for writing could not be executed. It writes the working folder on one line and the
        // arguments on the next.
        std::ofstream(bin_ + "/vorngame") << "#!/bin/sh\npwd > \"$HOME/ran.txt\"\necho \"$@\" >> \"$HOME/ran.txt\"\n";
        fs::permissions(bin_ + "/vorngame", fs::perms::owner_all);

        // Three sizes are covered: 70000 bytes, exactly 65536, and empty. The list is kept in the
        // fixture so that the test can compare the installed files with it.
        files_ = {{"@0\\r\\vorn.rta", "Resources", "", Pattern(70000, 1), vorn::test::DosTime(12, 0, 0),
                   vorn::test::DosDate(1998, 3, 1)},
                  {"@0\\maps\\day1.rta", "Maps", "", Pattern(65536, 2), 0, 0},
                  {"@0\\readme.txt", "", "", {}, 0, 0}};
        tmp_.Write("cd/DATA.D00", vorn::test::WriteInstallArchive(files_).bytes);
        vorn::test::InstallScriptDesc d;
        // The same path as in the marker command below: the first start writes the marker, and the
        // second finds the installation through it.
        d.markerPath = "C:\\WINDOWS\\VORN.MRK";
        d.programPath = "vorngame.exe -fast";
        d.flags = 1;
        d.items = {{"Full installation", "Copies everything|to your disk.",
                    {AskDirectory("Directory:", "Choose where#the game goes.", "C:\\VORN", 0),
                     Command(6, "Ready to copy the game."),
                     Command(3, "Vorn", "Vorn", "@0\\vorn.ico", "@0\\vorngame.exe"),
                     Command(10, "C:\\WINDOWS\\VORN.MRK", "@0"), Command(7, "@DATA")}},
                   {"Minimal installation", "Only what must be on disk.", {Command(9)}}};
        tmp_.Write("cd/install.dat", vorn::test::WriteInstallScript(d));
    }

    // The i / 97 term keeps the bytes from repeating every 256, so a misplaced block shows up in a
    // comparison. With seed 1, byte 0 is 1 and byte 97 is 193, where it would be 192 without the
    // term.
    static std::vector<uint8_t> Pattern(size_t n, int seed)
    {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + seed + i / 97);
        return v;
    }

    std::vector<std::string> Environment()
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            // Dropped so that the caller's own home, XDG folders or settings cannot lead the
            // installer out of the temporary folder. The rest, such as DISPLAY and PATH, is passed
            // on.
            if (v.starts_with("HOME=") || v.starts_with("XDG_") || v.starts_with("VORN_")) continue;
            env.push_back(v);
        }
        env.push_back("HOME=" + home_);
        env.push_back("VORN_CD=" + cd_);
        return env;
    }

    // xdotool's standard output.
    std::string Xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        const std::string out = tmp_.Join("xdotool.txt");
        const pid_t pid = Spawn(args, Environment(), "", out);
        // A failed run gives an empty string, which FindWindow takes as "no window yet".
        if (pid < 0 || Wait(pid) != 0) return {};
        return ReadAll(out);
    }

    bool FindWindow()
    {
        // Waits up to about 20 seconds, 200 tries 100 ms apart, plus the time xdotool itself
        // takes. If several windows match, the first id is used.
        for (int tries = 0; tries < 200 && window_.empty(); ++tries) {
            std::string id = Xdotool({"search", "--onlyvisible", "--name", "^Install$"});
            if (!id.empty()) window_ = id.substr(0, id.find('\n'));
            else std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (window_.empty()) return false;
        // The answer is lines of the form NAME=value. If the query fails, the sizes stay 0 and the
        // test's size checks report it.
        std::istringstream geometry(Xdotool({"getwindowgeometry", "--shell", window_}));
        std::string line;
        while (std::getline(geometry, line)) {
            if (line.starts_with("X=")) originX_ = std::stoi(line.substr(2));
            if (line.starts_with("Y=")) originY_ = std::stoi(line.substr(2));
            if (line.starts_with("WIDTH=")) width_ = std::stoi(line.substr(6));
            if (line.starts_with("HEIGHT=")) height_ = std::stoi(line.substr(7));
        }
        return true;
    }

    // Presses the left button at the control's centre. The result is not checked here; a click
    // that had no effect shows up when the next page is compared.
    void Click(int id)
    {
        const Rect r = Rects().at(id);
        Xdotool({"mousemove", "--window", window_, std::to_string(r.x + r.w / 2), std::to_string(r.y + r.h / 2),
                 "click", "1"});
    }

    // Takes screenshots until the shown controls have something drawn in
    // their rectangles and the hidden ones (where no shown one lies) only the
    // window's background; keeps the last one as <name>.png.
    void ExpectPage(const std::string& name, std::set<int> shown)
    {
        // The four buttons are expected on every page, so callers list only what differs.
        for (int id : {kIdBack, kIdNext, kIdFinish, kIdCancel}) shown.insert(id);
        std::string problem = "no screenshot";
        testsupport::Screenshot s;
        // Repeats because the page needs time to redraw after a click; 40 tries make about 4
        // seconds of pauses. The starting text gets the loop going and is what is reported if no
        // screenshot ever succeeds.
        for (int tries = 0; tries < 40 && !problem.empty(); ++tries) {
            if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!testsupport::TakeScreenshot(tmp_.Join("screen.ppm"), s)) continue;
            problem = CheckPage(s, shown);
        }
        EXPECT_EQ(problem, "") << name;
        // Kept after a failure too, so the picture can be looked at.
        Keep(name, s);
    }

    // Returns the first problem found, or an empty string when the page matches.
    std::string CheckPage(const testsupport::Screenshot& s, const std::set<int>& shown)
    {
        // Samples the plain background at a spot no control reaches: row 140 lies between the
        // description, which ends at 135, and the buttons, which start at 150.
        const platform::PaletteEntry bg = s.At(originX_ + 2, originY_ + UnitY(140));
        auto same = [&](platform::PaletteEntry a) { return a.r == bg.r && a.g == bg.g && a.b == bg.b; };
        for (const auto& [id, r] : Rects()) {
            bool drawn = false;
            for (int y = r.y; y < r.y + r.h && !drawn; ++y)
                for (int x = r.x; x < r.x + r.w && !drawn; ++x) drawn = !same(s.At(originX_ + x, originY_ + y));
            if (shown.count(id)) {
                if (!drawn) return "control " + std::to_string(id) + " is not drawn";
            } else {
                // Pixels under a shown control say nothing about a hidden one. On the choice page
                // the group box, rows 5 to 90, lies over the hidden message, rows 20 to 60, so the
                // message is not judged there.
                bool covered = false;
                for (int other : shown) covered = covered || Overlap(r, Rects().at(other));
                if (!covered && drawn) return "control " + std::to_string(id) + " is drawn but should be hidden";
            }
        }
        return "";
    }

    void Keep(const std::string& name, const testsupport::Screenshot& s)
    {
        // Nothing to save without a screenshot or a known window size.
        if (s.rgb.empty() || width_ <= 0) return;
        std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_);
        platform::PaletteEntry palette[256] = {};
        // The window in 256 grey levels is enough to look at.
        for (int i = 0; i < 256; ++i) palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                // The weights add up to 10, so white stays 255 and the result fits in a byte; pure
                // red becomes 76.
                const platform::PaletteEntry p = s.At(originX_ + x, originY_ + y);
                pixels[static_cast<size_t>(y) * width_ + x] = static_cast<uint8_t>((p.r * 3 + p.g * 6 + p.b) / 10);
            }
        testsupport::DumpIndexedPng("dravel_" + name + ".png", pixels.data(), width_, height_, width_, palette);
    }

    TempDir tmp_;
    std::string home_, cd_, bin_;
    std::vector<vorn::test::InstallArchiveFile> files_;
    std::string window_;
    // The window's position on the screen and its size, as FindWindow read them; they are not
    // updated if the window moves.
    int originX_ = 0, originY_ = 0, width_ = 0, height_ = 0;
};

TEST_F(DravelE2e, InstallsFromTheCdThenASecondStartRunsTheGame)
{
    const pid_t dravel = Spawn({bin_ + "/dravel"}, Environment(), cd_, tmp_.Join("dravel.txt"));
    // Stops here on a failed spawn, because waiting on pid -1 would mean waiting for any child.
    ASSERT_GT(dravel, 0);
    ASSERT_TRUE(FindWindow()) << ReadAll(tmp_.Join("dravel.txt"));
    EXPECT_EQ(width_, 441);
    EXPECT_EQ(height_, 271);
    const int o = kIdOption0;

    // The script has two items, so two options are expected.
    ExpectPage("choice", {kIdGroupBox, o, o + 1, kIdDescription});
    Click(kIdNext);
    ExpectPage("directory", {kIdDirectoryLabel, kIdDirectoryEdit, kIdBrowse, kIdDescription});
    Click(kIdNext);
    ExpectPage("message", {kIdMessage});
    Click(kIdNext); // the menu entries, the marker, then the copy
    ExpectPage("copying", {kIdCopyingLabel, kIdProgress, kIdDescription});
    Click(kIdFinish); // nothing is left to run: the wizard stays
    ExpectPage("finish", {kIdCopyingLabel, kIdProgress, kIdDescription});
    Click(kIdCancel);
    EXPECT_EQ(Wait(dravel), 0) << ReadAll(tmp_.Join("dravel.txt"));

    // The script's suggested C:\VORN is accepted unchanged and ends up as VORN in the temporary
    // home.
    const std::string install = home_ + "/VORN";
    EXPECT_EQ(ReadAll(install + "/r/VORN.RTA"), std::string(files_[0].data.begin(), files_[0].data.end()));
    EXPECT_EQ(ReadAll(install + "/MAPS/DAY1.RTA"), std::string(files_[1].data.begin(), files_[1].data.end()));
    // Checked by existence, since ReadAll cannot tell this empty file from a missing one.
    EXPECT_TRUE(fs::is_regular_file(install + "/README.TXT"));
    // One full path per line, in the order of the archive.
    EXPECT_EQ(ReadAll(install + "/r/Install.lst"),
              install + "/r/VORN.RTA\n" + install + "/MAPS/DAY1.RTA\n" + install + "/README.TXT\n");
    EXPECT_EQ(ReadAll(home_ + "/.config/dravel/VORN.MRK"), install);
    EXPECT_TRUE(fs::exists(home_ + "/.local/share/applications/dravel-Vorn-Vorn.desktop"));
    EXPECT_TRUE(fs::exists(home_ + "/.config/menus/applications-merged/dravel-Vorn.menu"));

    // Started again: the marker names the installation, so the game starts
    // there and no window opens.
    const pid_t again = Spawn({bin_ + "/dravel"}, Environment(), cd_, tmp_.Join("again.txt"));
    ASSERT_GT(again, 0);
    EXPECT_EQ(Wait(again), 0) << ReadAll(tmp_.Join("again.txt"));
    std::string ran;
    // Goes on while the text has no line break or just one, as the first and last break are then
    // at the same position. The script writes its two lines separately, and dravel may have exited
    // before they are there, so this waits up to about 5 seconds for both.
    for (int tries = 0; tries < 100 && ran.find('\n') == ran.rfind('\n'); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ran = ReadAll(home_ + "/ran.txt");
    }
    EXPECT_EQ(ran, install + "\n-fast\n");
}

} // namespace
