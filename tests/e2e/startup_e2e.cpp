// vorngame's start-up as a whole program, in fixture installations.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture_install.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error
};

// Runs vorngame in gameDir, headless, with the fixture CD (if any) as VORN_CD.
RunResult RunGame(const std::filesystem::path& gameDir, const std::filesystem::path& cdDir,
                  std::vector<std::string> args, const std::filesystem::path& outFile)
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
        if (v.starts_with("VORN_CD=") || v.starts_with("VORN_HEADLESS=")) continue;
        envStore.push_back(v);
    }
    envStore.push_back("VORN_HEADLESS=1");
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
        install_ = fixture::BuildFixtureInstallation(std::filesystem::path(tmp_.Path()), options);
        return RunGame(install_.gameDir, options.cd ? install_.cdDir : std::filesystem::path(), std::move(args),
                       std::filesystem::path(tmp_.Path()) / "output.txt");
    }
    const std::string& Text(int n) { return fixture::FixtureTexts()[static_cast<size_t>(n)]; }

    TempDir tmp_;
    fixture::FixtureInstall install_;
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

} // namespace
