// The whole game on the virtual X display: vorngame in its real window on a
// fixture installation, driven by xdotool. Each stage is known by the
// colours of its picture (no fixed waits): the intro's movies (a click skips
// each), the login screen, the hub, the pilot desk, the exit picture; a
// screenshot of each is kept in the test output folder.
#include "engine/shell/shell.h"
#include "support/fixture_install.h"
#include "game/pilot_file.h"
#include "support/game_files_writer.h"
#include "support/png_dump.h"
#include "support/temp_dir.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::Screenshot;

// The fixture's hub palette: colour c is (c / 4, 3c / 4 % 64, 63 - c / 4).
bool HubColour(const uint8_t* p, int c) { return p[0] == c / 4 && p[1] == (3 * c / 4) % 64 && p[2] == 63 - c / 4; }

// Pixels of the hub's (and the login's) picture: colours 64 to 127.
bool HubPicture(const uint8_t* p) { return p[0] >= 16 && p[0] <= 31 && p[2] == 63 - p[0]; }

int Count(const Screenshot& s, const std::function<bool(const uint8_t*)>& match)
{
    int n = 0;
    for (size_t i = 0; i + 2 < s.rgb.size(); i += 3) n += match(&s.rgb[i]) ? 1 : 0;
    return n;
}

// A picture covers the 640 x 480 frame when it fills most of it, at any scale.
constexpr int kCovered = 200000;

class ClosingRun : public ::testing::Test {
protected:
    ClosingRun() { fs::create_directories(testsupport::TestOutputDir()); }

    void Start(std::vector<std::string> args)
    {
        fixture::FixtureOptions o;
        o.configDesc.pilotName = "ace";
        o.pilots = {{.name = "ace", .grade = 1, .currentDay = 0, .totalScore = 900}};
        install_ = fixture::BuildFixtureInstallation(dir_.Path(), o);
        args.insert(args.begin(), std::string(VORN_BINARY_DIR) + "/src/programs/vorngame");
        game_ = std::make_unique<testsupport::BackgroundProgram>(
            args, std::vector<std::string>{"VORN_HEADLESS=0", "VORN_CD=" + install_.cdDir.string()},
            install_.gameDir.string(), dir_.Path() + "/output.txt");
        ASSERT_TRUE(game_->Started());
    }
    // Takes screenshots until one satisfies done (then kept as <stage>.ppm),
    // calling between them; false when the game ended first or after many.
    bool WaitFor(const std::string& stage, const std::function<bool(const Screenshot&)>& done,
                 const std::function<void(const Screenshot&)>& between = {})
    {
        const std::string file = testsupport::TestOutputDir() + "/closing_run_" + stage + ".ppm";
        for (int tries = 0; tries < 600; ++tries) {
            if (game_->Ended()) {
                ADD_FAILURE() << "the game ended before " << stage;
                return false;
            }
            Screenshot s;
            if (!testsupport::TakeScreenshot(file, s)) continue;
            if (done(s)) return true;
            if (between) between(s);
        }
        ADD_FAILURE() << "no " << stage;
        return false;
    }
    // Keys (or a click) to the game's window, found anew each time: the game
    // may make it again when it sets its mode.
    static void Keys(std::vector<std::string> keys)
    {
        keys.insert(keys.begin(), {"xdotool", "search", "--sync", "--name", kMainWindowTitle, "windowfocus", "%1"});
        for (int tries = 0; tries < 5; ++tries)
            if (testsupport::RunProgram(keys) == 0) return;
        ADD_FAILURE() << "xdotool failed";
    }
    static bool Covered(const Screenshot& s, const std::function<bool(const uint8_t*)>& match)
    {
        return Count(s, match) > kCovered;
    }
    static bool ShowsHub(const Screenshot& s) { return Covered(s, HubPicture); }
    static bool ShowsRoom(const Screenshot& s, int room)
    {
        return Covered(s, [room](const uint8_t* p) { return HubColour(p, 200 + room); });
    }
    static bool ShowsExitPicture(const Screenshot& s)
    {
        return Covered(s, [](const uint8_t* p) {
            for (int c = 230; c < 238; ++c)
                if (HubColour(p, c)) return true;
            return false;
        });
    }
    static bool Shows(const Screenshot& s, uint8_t r, uint8_t g, uint8_t b)
    {
        return Count(s, [&](const uint8_t* p) { return p[0] == r && p[1] == g && p[2] == b; }) > 1000;
    }
    std::string Output() const
    {
        const std::vector<uint8_t> b = fixture::ReadBytes(fs::path(dir_.Path()) / "output.txt");
        return std::string(b.begin(), b.end());
    }

    TempDir dir_;
    fixture::FixtureInstall install_;
    std::unique_ptr<testsupport::BackgroundProgram> game_;
};

TEST_F(ClosingRun, IntroLoginHubPilotDeskAndTheExitPicture)
{
    Start({});
    // The intro's movies (the maker's red, the game's green, the closing
    // blue picture): a click skips each, until the login screen shows.
    // One click per stage: a second one could reach the next.
    // A click that came before a movie took input is lost: when nothing of
    // a stage shows for a while, another click moves it on.
    std::vector<int> clicked;
    int idle = 0;
    ASSERT_TRUE(WaitFor("login", ShowsHub, [&](const Screenshot& s) {
        const int stage = Shows(s, 255, 0, 0) ? 1 : Shows(s, 0, 255, 0) ? 2 : Shows(s, 0, 0, 255) ? 3 : 0;
        idle = stage == 0 ? idle + 1 : 0;
        if ((stage != 0 && (clicked.empty() || clicked.back() != stage)) || (!clicked.empty() && idle >= 25)) {
            clicked.push_back(stage);
            idle = 0;
            Keys({"click", "1"});
        }
    }));
    EXPECT_FALSE(clicked.empty());
    // The fixture pilot is shown: Enter logs in; the login fades out and the
    // hub fades in.
    Keys({"key", "Return"});
    ASSERT_TRUE(WaitFor("login_left", [](const Screenshot& s) { return !ShowsHub(s); }));
    ASSERT_TRUE(WaitFor("hub", ShowsHub));
    // From the middle, Tab reaches the intercom's door, Shift+Tab the pilot
    // desk's before it; Enter opens it.
    Keys({"key", "--delay", "100", "Tab", "shift+Tab", "Return"});
    ASSERT_TRUE(WaitFor("pilot_desk", [](const Screenshot& s) { return ShowsRoom(s, 0); }));
    // Leave the game, confirmed.
    Keys({"key", "--delay", "100", "e", "r"});
    ASSERT_TRUE(WaitFor("exit_picture", ShowsExitPicture));
    Keys({"key", "space"});
    EXPECT_EQ(game_->Wait(), 0) << Output();
    EXPECT_EQ(fixture::ReadBytes(install_.gameDir / "r" / "vorn.cfg").size(), 128u);
    const std::string pilot = PilotFileName("ace");
    EXPECT_EQ(fixture::ReadBytes(install_.gameDir / "players" / pilot.substr(pilot.rfind('\\') + 1)).size(),
              fixture::kPilotBytes);
}

TEST_F(ClosingRun, AFastStartShowsTheShortCreditsAndEscLeavesTheLogin)
{
    Start({"-fast"});
    // The short credits' yellow picture; a key ends it.
    bool sawCredits = false;
    ASSERT_TRUE(WaitFor("fast_login", ShowsHub, [&](const Screenshot& s) {
        if (!sawCredits && Shows(s, 255, 255, 0)) {
            sawCredits = true;
            Keys({"key", "Escape"});
        }
    }));
    EXPECT_TRUE(sawCredits);
    Keys({"key", "Escape"});
    ASSERT_TRUE(WaitFor("fast_exit_picture", ShowsExitPicture));
    Keys({"key", "Return"});
    EXPECT_EQ(game_->Wait(), 0) << Output();
}

} // namespace
