// vorngame's start-up as a whole program, in fixture installations.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/pilot_file.h"
#include "support/fixture_install.h"
#include "support/game_files_writer.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error
};

// Esc every 300 ms of the headless clock: it leaves the login screen and the
// exit picture; the limit ends a run that hangs.
constexpr const char* kEscapeScript = "limit 600000; wait 300; key 0x01; repeat";

// Runs vorngame in gameDir, headless, with the fixture CD (if any) as VORN_CD,
// driven by the input script.
RunResult RunGame(const std::filesystem::path& gameDir, const std::filesystem::path& cdDir,
                  std::vector<std::string> args, const std::filesystem::path& outFile,
                  const std::string& script = kEscapeScript)
{
    const std::string program = std::string(VORN_BINARY_DIR) + "/src/programs/vorngame";
    std::vector<std::string> argStore = {program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.starts_with("VORN_CD=") || v.starts_with("VORN_HEADLESS")) continue;
        envStore.push_back(v);
    }
    envStore.push_back("VORN_HEADLESS=1");
    envStore.push_back("VORN_HEADLESS_INPUT=" + script);
    if (!cdDir.empty()) envStore.push_back("VORN_CD=" + cdDir.string());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, gameDir.c_str());
    pid_t pid = 0;
    RunResult result;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(outFile);
    std::stringstream ss;
    ss << in.rdbuf();
    result.output = ss.str();
    return result;
}

class StartupE2e : public ::testing::Test {
protected:
    RunResult Run(const fixture::FixtureOptions& options, std::vector<std::string> args = {})
    {
        Build(options);
        return RunBuilt(std::move(args));
    }
    // Builds the installation, to be changed before RunBuilt starts the game in it.
    void Build(const fixture::FixtureOptions& options)
    {
        install_ = fixture::BuildFixtureInstallation(std::filesystem::path(tmp_.Path()), options);
        withCd_ = options.cd;
    }
    RunResult RunBuilt(std::vector<std::string> args = {})
    {
        return RunGame(install_.gameDir, withCd_ ? install_.cdDir : std::filesystem::path(), std::move(args),
                       std::filesystem::path(tmp_.Path()) / "output.txt");
    }
    std::filesystem::path Cfg() const { return install_.gameDir / "r" / "vorn.cfg"; }
    const std::string& Text(int n) { return fixture::FixtureTexts()[static_cast<size_t>(n)]; }

    TempDir tmp_;
    fixture::FixtureInstall install_;
    bool withCd_ = true;
};

TEST_F(StartupE2e, WithoutAConfigurationFileTheGameShowsStringThirtyAndExitsWithOne)
{
    RunResult r = Run({.config = false});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(Text(30)), std::string::npos) << r.output;
}

TEST_F(StartupE2e, HelpOptionShowsStringTwentyEightAndExitsWithOne)
{
    RunResult r = Run({}, {"-?"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(Text(28)), std::string::npos) << r.output;
}

TEST_F(StartupE2e, WithoutTheGameCdTheGameShowsStringSevenAndExitsWithOne)
{
    RunResult r = Run({.cd = false});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(Text(7)), std::string::npos) << r.output;
}

TEST_F(StartupE2e, TheFixtureInstallationGetsThroughTheStartUpAndRecordsTheCdDrive)
{
    RunResult r = Run({}, {"-nos"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find(Text(30)), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(Text(7)), std::string::npos) << r.output;
    // The configuration written back names the drive the CD was found on.
    std::vector<uint8_t> cfg = fixture::ReadBytes(install_.gameDir / "r" / "vorn.cfg");
    ASSERT_EQ(cfg.size(), 128u);
    EXPECT_LT(cfg[92], 26) << int(cfg[92]);
}

TEST_F(StartupE2e, WithoutSoundTheGameRunsToItsEndWithoutCdMusic)
{
    // The sound system writes its CD state into the configuration, which
    // goes back into vorn.cfg at the end: -2 with CD music (the fixture CD
    // is in its drive), -1 when it was made without any sound.
    struct Case {
        std::vector<std::string> args;
        int32_t cdState;
    };
    for (const Case& c : {Case{{"-nos"}, -2}, Case{{"-nos", "-nosound"}, -1}}) {
        SCOPED_TRACE(c.args.back());
        RunResult r = Run({}, c.args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        const std::vector<uint8_t> cfg = fixture::ReadBytes(Cfg());
        ASSERT_EQ(cfg.size(), 128u);
        EXPECT_EQ(static_cast<int32_t>(cfg[0] | cfg[1] << 8 | cfg[2] << 16 | uint32_t(cfg[3]) << 24), c.cdState);
    }
}

TEST_F(StartupE2e, AMissionIsFlownWithSoundRecordedAndTheGameEnds)
{
    // The headless sound device plays every sample the mission names: the
    // hero's own sound list and the cockpit's. The fixture pilot (a mission
    // won) logs in with Enter; from the middle of the hub, Tab twice and
    // Enter take the quick-play door to the first mission, which is flown
    // ahead and firing, then ended from the in-game menu (Esc, E, R).
    // Ctrl+Alt+Insert goes back to the login, Esc leaves it, Space the exit
    // picture.
    fixture::FixtureOptions o;
    o.configDesc.pilotName = "ace";
    o.pilots = {{.name = "ace", .won = {0}}};
    Build(o);
    const std::string script =
        "limit 600000; wait 2000; key 0x1C; wait 4000; key 0x0F; wait 300; key 0x0F; wait 300; key 0x1C; "
        "wait 10000; down 0x48; wait 3000; down 0x1D; wait 2000; up 0x1D; up 0x48; wait 1000; key 0x01; "
        "wait 800; key 0x12; wait 800; key 0x13; wait 8000; down 0x1D; down 0x38; key 0x52; up 0x38; up 0x1D; "
        "wait 3000; key 0x01; wait 3000; key 0x39";
    RunResult r = RunGame(install_.gameDir, install_.cdDir, {"-fast", "-nos"},
                          std::filesystem::path(tmp_.Path()) / "output.txt", script);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The mission was played: recorded, and counted in the pilot's progress.
    EXPECT_TRUE(std::filesystem::exists(install_.gameDir / "r" / "lastmiss.d")) << r.output;
    const std::string file = PilotFileName("ace");
    const std::vector<uint8_t> pilot =
        fixture::ReadBytes(install_.gameDir / "players" / file.substr(file.rfind('\\') + 1));
    ASSERT_EQ(pilot.size(), fixture::kPilotBytes);
    EXPECT_EQ(fixture::GetI32(pilot, fixture::kCampaignOffset + 336), 2 | 1 << 16) << "played twice, won";
}

TEST_F(StartupE2e, APipeInPlaceOfTheConfigurationIsAMissingConfiguration)
{
    Build({});
    std::filesystem::remove(Cfg());
    ASSERT_EQ(::mkfifo(Cfg().c_str(), 0600), 0);
    RunResult r = RunBuilt();  // returns at once: nothing waits for a writer
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(Text(30)), std::string::npos) << r.output;
}

TEST_F(StartupE2e, TheConfigurationWrittenAtTheEndKeepsItsLinkAndItsMode)
{
    Build({});
    const std::filesystem::path target = install_.gameDir / "settings" / "vorn.cfg";
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::rename(Cfg(), target);
    std::filesystem::create_symlink("../settings/vorn.cfg", Cfg());
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    RunResult r = RunBuilt({"-nos"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(std::filesystem::is_symlink(Cfg()));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_LT(fixture::ReadBytes(target)[92], 26);  // written: the CD's drive
}

TEST_F(StartupE2e, InAReadOnlyFolderTheConfigurationIsWrittenInPlace)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder (the unit tests stand in for the check)";
    Build({});
    const std::filesystem::path r = install_.gameDir / "r";
    ASSERT_EQ(::chmod(r.c_str(), 0555), 0);
    RunResult run = RunBuilt({"-nos"});
    ::chmod(r.c_str(), 0755);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_LT(fixture::ReadBytes(Cfg())[92], 26);
}

TEST_F(StartupE2e, ARefusedPilotKeepsItsNameInTheConfiguration)
{
    Build({.configDesc = {.pilotName = "carol"}});
    std::vector<uint8_t> carol = fixture::PilotBytes({.name = "carol"});
    carol.resize(300);  // damaged
    const std::filesystem::path file = fixture::WritePilotFile(install_.gameDir, carol);
    RunResult r = RunBuilt({"-nos"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::vector<uint8_t> cfg = fixture::ReadBytes(Cfg());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&cfg[96])), "carol");
    EXPECT_EQ(fixture::ReadBytes(file), carol);
    EXPECT_FALSE(std::filesystem::exists(install_.gameDir / "players" / "00000000.plr"));
}

} // namespace
