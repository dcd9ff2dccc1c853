// The whole game on the virtual X display: vorngame in its real window on a
// fixture installation, driven by xdotool. Each stage is known by the
// colours of its picture (no fixed waits): the intro's movies (a click skips
// each), the login screen, the hub, the pilot desk, the exit picture; a
// screenshot of each is kept in the test output folder.
#include "engine/shell/shell.h"
#include "support/fixture_install.h"
#include "game/film_file.h"
#include "game/frame_packet.h"
#include "game/pilot_file.h"
#include "support/game_files_writer.h"
#include "support/hub_golden.h"
#include "support/png_dump.h"
#include "support/temp_dir.h"
#include "support/x_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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
// The mission's view leaves room for the cockpit.
constexpr int kMissionView = 60000;

class ClosingRun : public ::testing::Test {
protected:
    ClosingRun() { fs::create_directories(testsupport::TestOutputDir()); }

    void Start(std::vector<std::string> args)
    {
        fixture::FixtureOptions o;
        o.configDesc.pilotName = "ace";
        o.pilots = {{.name = "ace", .grade = 1, .currentDay = 0, .totalScore = 900, .won = {0}}};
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
        ADD_FAILURE() << "no " << stage << "; the game wrote:\n" << Output() << Threads();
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
    // Sends the keys, then waits for the stage. A screen empties the input
    // queue as it starts, so keys that came too early are lost: when the
    // stage has not come after a while, the keys are sent again (only keys
    // that do no harm twice).
    bool KeysFor(const std::string& stage, const std::vector<std::string>& keys,
                 const std::function<bool(const Screenshot&)>& done)
    {
        Keys(keys);
        int idle = 0;
        return WaitFor(stage, done, [&](const Screenshot&) {
            if (++idle < 40) return;
            idle = 0;
            Keys(keys);
        });
    }
    // Sends the keys and waits until the screen shows something else: the
    // screen they open has started (and emptied the input queue).
    bool KeysChangeScreen(const std::string& stage, const std::vector<std::string>& keys)
    {
        Screenshot before;
        const std::string file = testsupport::TestOutputDir() + "/closing_run_" + stage + ".ppm";
        for (int tries = 0; tries < 20 && !testsupport::TakeScreenshot(file, before); ++tries) {}
        return KeysFor(stage, keys, [&](const Screenshot& s) { return s.rgb != before.rgb; });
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
    // A mission's view (and a film's): the grey ramp of the mission's
    // palette over much of the frame.
    static bool ShowsMission(const Screenshot& s)
    {
        return Count(s, [](const uint8_t* p) { return p[0] >= 20 && p[0] == p[1] && p[1] == p[2]; }) > kMissionView;
    }
    // Screenshots for the given seconds, each one showing; tick is called
    // once a second with the seconds passed.
    bool Watch(const std::string& stage, int seconds, const std::function<bool(const Screenshot&)>& shows,
               const std::function<void(int)>& tick)
    {
        const std::string file = testsupport::TestOutputDir() + "/closing_run_" + stage + ".ppm";
        const auto start = std::chrono::steady_clock::now();
        for (int passed = 0, ticked = 0; passed < seconds;) {
            if (game_->Ended()) {
                ADD_FAILURE() << "the game ended during " << stage;
                return false;
            }
            Screenshot s;
            if (testsupport::TakeScreenshot(file, s) && !shows(s)) {
                ADD_FAILURE() << stage << " stopped showing after " << passed << " s";
                return false;
            }
            passed = static_cast<int>(
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
            for (; ticked < passed && ticked < seconds; ++ticked) tick(ticked + 1);
        }
        return true;
    }
    static bool Shows(const Screenshot& s, uint8_t r, uint8_t g, uint8_t b)
    {
        return Count(s, [&](const uint8_t* p) { return p[0] == r && p[1] == g && p[2] == b; }) > 1000;
    }
    // Where the game's threads stand, when gdb is there to say it.
    std::string Threads() const
    {
        const std::string command = "gdb -p " + std::to_string(game_->Pid()) +
                                    " -batch -ex 'thread apply all bt 25' 2>/dev/null";
        std::string text;
        if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
            ::pclose(pipe);
        }
        return text.empty() ? std::string() : "\nits threads:\n" + text;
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

TEST_F(ClosingRun, TheWholeGameFromTheIntroToTheExitPicture)
{
    Start({});
    // The intro's movies (the maker's red, the game's green, the closing
    // blue picture): a click skips each, until the login screen shows.
    // One click per stage: a second one could reach the next.
    // A click that came before a movie took input is lost: when nothing of
    // a stage shows for a while, another click moves it on.
    std::vector<int> clicked;
    int idle = 0;
    const bool login = WaitFor("login", ShowsHub, [&](const Screenshot& s) {
        const int stage = Shows(s, 255, 0, 0) ? 1 : Shows(s, 0, 255, 0) ? 2 : Shows(s, 0, 0, 255) ? 3 : 0;
        idle = stage == 0 ? idle + 1 : 0;
        if ((stage != 0 && (clicked.empty() || clicked.back() != stage)) || (!clicked.empty() && idle >= 25)) {
            clicked.push_back(stage);
            idle = 0;
            Keys({"click", "1"});
        }
    });
    std::string stages;
    for (int c : clicked) stages += " " + std::to_string(c);
    ASSERT_TRUE(login) << "clicked at the stages" << stages;
    EXPECT_FALSE(clicked.empty());
    // The fixture pilot is shown: Enter logs in; the login fades out and the
    // hub fades in, to the hub's golden frame (the login's picture has the
    // same colours: only the whole frame tells them apart).
    const testsupport::HubGoldenFrames golden = testsupport::RenderHubGoldenFrames();
    EXPECT_EQ(golden.fadedIn.checksum, testsupport::kHubFadedInChecksum);
    ASSERT_TRUE(KeysFor("hub", {"key", "Return"}, [&](const Screenshot& s) {
        return testsupport::CompareScreen(s, golden.fadedIn.pixels, 640, 480, golden.fadedIn.palette.data()).empty();
    }));

    // From the middle, Tab reaches the intercom's door; three more the
    // Options door. C opens the page of more options, whose fourth button
    // starts the default mission.
    Keys({"key", "--delay", "150", "Tab", "Tab", "Tab", "Tab", "Return"});
    ASSERT_TRUE(WaitFor("options", [](const Screenshot& s) { return ShowsRoom(s, 1); }));
    ASSERT_TRUE(KeysChangeScreen("more_options", {"key", "c"}));
    ASSERT_TRUE(KeysFor("default_mission", {"key", "--delay", "150", "Down", "Down", "Down", "Return"}, ShowsMission));
    ASSERT_TRUE(Watch("default_mission_flown", 10, ShowsMission, [](int second) {
        // Ahead and turning, then firing.
        if (second == 1) Keys({"keydown", "Up", "keydown", "Right"});
        if (second == 4) Keys({"keyup", "Right", "keydown", "ctrl"});
        if (second == 7) Keys({"keyup", "ctrl", "keyup", "Up"});
    }));
    // The in-game menu of the default mission: S, then R ends it; the hub
    // comes back in the Options room, on its page of more options.
    ASSERT_TRUE(KeysFor("options_again", {"key", "--delay", "500", "Escape", "s", "r"},
                        [](const Screenshot& s) { return ShowsRoom(s, 1); }));
    ASSERT_TRUE(KeysFor("hub_after_options", {"key", "--delay", "500", "Escape", "Escape"}, ShowsHub));
    EXPECT_FALSE(fs::exists(install_.gameDir / "r" / "lastmiss.d")) << "the default mission is not recorded";

    // After a mission the hub's cursor is in the middle again: Tab reaches
    // the intercom's door, another the quick-play door (a mission won). The
    // hub mission is recorded; E, then R ends it.
    Keys({"key", "--delay", "150", "Tab", "Tab", "Return"});
    ASSERT_TRUE(WaitFor("quick_play", ShowsMission));
    ASSERT_TRUE(Watch("quick_play_flown", 15, ShowsMission, [](int second) {
        if (second == 1) Keys({"keydown", "Up"});
        if (second == 5) Keys({"keydown", "Left"});
        if (second == 8) Keys({"keyup", "Left", "keydown", "ctrl"});
        if (second == 12) Keys({"keyup", "ctrl", "keyup", "Up"});
    }));
    ASSERT_TRUE(KeysFor("hub_after_quick_play", {"key", "--delay", "500", "Escape", "e", "r"}, ShowsHub));
    ASSERT_TRUE(fs::exists(install_.gameDir / "r" / "lastmiss.d"));

    // The data room (two doors before the intercom's), L its film library;
    // Enter plays the last mission's film, which ends by itself.
    Keys({"key", "--delay", "150", "Tab", "shift+Tab", "shift+Tab", "Return"});
    ASSERT_TRUE(WaitFor("data_room", [](const Screenshot& s) { return ShowsRoom(s, 2); }));
    ASSERT_TRUE(KeysChangeScreen("film_library", {"key", "l"}));
    ASSERT_TRUE(KeysFor("film", {"key", "Return"}, ShowsMission));
    // At its end the hub opens the film library again, in the data room:
    // Esc leaves the library, Esc the data room.
    ASSERT_TRUE(WaitFor("library_again", [](const Screenshot& s) { return ShowsRoom(s, 2); }));
    ASSERT_TRUE(KeysFor("hub_after_film", {"key", "--delay", "600", "Escape", "Escape"}, ShowsHub));

    // The cursor is in the middle again: the pilot desk's door is the one
    // before the intercom's. Leave the game, confirmed.
    Keys({"key", "--delay", "150", "Tab", "shift+Tab", "Return"});
    ASSERT_TRUE(WaitFor("pilot_desk", [](const Screenshot& s) { return ShowsRoom(s, 0); }));
    // E opens the confirmation and R confirms, sent once: a second key
    // would end the exit picture.
    ASSERT_TRUE(KeysChangeScreen("leave_confirmation", {"key", "e"}));
    Keys({"key", "r"});
    ASSERT_TRUE(WaitFor("exit_picture", ShowsExitPicture));
    Keys({"key", "space"});
    EXPECT_EQ(game_->Wait(), 0) << Output();

    EXPECT_EQ(fixture::ReadBytes(install_.gameDir / "r" / "vorn.cfg").size(), 128u);
    const std::string pilotName = PilotFileName("ace");
    const std::vector<uint8_t> pilot =
        fixture::ReadBytes(install_.gameDir / "players" / pilotName.substr(pilotName.rfind('\\') + 1));
    ASSERT_EQ(pilot.size(), fixture::kPilotBytes);
    // The first mission was played once more, still won; the default
    // mission counts nowhere.
    const size_t progress = fixture::kCampaignOffset;
    EXPECT_EQ(fixture::GetI32(pilot, progress + 336), 2 | 1 << 16) << "plays and the won bit";
    EXPECT_EQ(fixture::GetI32(pilot, progress + 496), 1) << "missions won";
    EXPECT_GT(fixture::GetI32(pilot, progress + 500), 0) << "time played";
    EXPECT_EQ(fixture::ReadBytes(install_.gameDir / "r" / "topgun.000").empty(), false);
    // The recorded quick play is the last film: its header names the
    // mission and the pilot.
    const std::vector<uint8_t> film = fixture::ReadBytes(install_.gameDir / "r" / "lastmiss.d");
    GameSetup head;
    ASSERT_GT(film.size(), kFilmSignatureSize + kGameSetupSize);
    ASSERT_TRUE(ReadGameSetup(film.data() + kFilmSignatureSize, kGameSetupSize, head));
    EXPECT_EQ(head.missionId, 0);
    EXPECT_STREQ(head.pilotName.data(), "ace");
    EXPECT_GT(head.steps, 0);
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
