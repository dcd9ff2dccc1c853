/*
 * Starts real child processes and looks at what reaches them. A small recording program writes
 * down its working directory and arguments, and the test reads that record only after the child
 * has ended.
 */
#include "platform/process.h"

#include "support/recording_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Gives the exit code, or -1 when the child was ended by a signal or could not be waited for, so 0
// means a normal end.
int WaitFor(int pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SpawnProgram, PassesEveryArgumentAsItStandsInTheGivenDirectory)
{
    TempDir dir;
    dir.MakeDir("work");
    std::string program = dir.Join("recorder");
    std::string record = dir.Join("record");
    WriteRecordingProgram(program, record);

    // A shell would split or run some of these, such as "a;b $(id)"; the empty last one must
    // arrive too.
    std::vector<std::string> argv = {program, "-login", "x -bonus", "a;b $(id)", "@f", "\"q\"", ""};
    std::string error;
    int pid = platform::SpawnProgram(argv, dir.Join("work"), &error);
    ASSERT_GT(pid, 0) << error;
    ASSERT_EQ(WaitFor(pid), 0);

    // The record starts with the directory, its links resolved, and leaves out argv[0].
    std::vector<std::string> expected = {std::filesystem::canonical(dir.Join("work")).string()};
    expected.insert(expected.end(), argv.begin() + 1, argv.end());
    EXPECT_EQ(ReadRecording(record), expected);
}

TEST(SpawnProgram, ReportsAProgramThatCannotStart)
{
    TempDir dir;
    struct Case { std::vector<std::string> argv; std::string workDir; } cases[] = {
        {{dir.Join("missing")}, ""},
        {{"/bin/true"}, dir.Join("no-such-dir")},
        {{}, ""},
        {{"true"}, ""},  // a bare name is not looked up in PATH
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(platform::SpawnProgram(c.argv, c.workDir, &error), -1);
        EXPECT_FALSE(error.empty());
    }
}

TEST(OwnProgramPath, NamesAProgramBesideThisOne)
{
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(platform::OwnProgramPath("vorngame"), (self.parent_path() / "vorngame").string());
}

} // namespace
