/*
 * Starts programs with posix_spawn and builds paths beside the running executable. SpawnProgram
 * prepares the argument array, the change of directory and the signal attributes, spawns, then
 * releases what it prepared. Failures come back as return values with an optional text, not as
 * exceptions of its own.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace platform {

namespace {

void SetError(std::string* error, const std::string& what, int code)
{
    // The posix_spawn functions return their error code instead of setting errno, so the code is
    // passed in.
    if (error)
        *error = what + ": " + std::strerror(code);
}

} // namespace

int SpawnProgram(const std::vector<std::string>& argv, const std::string& workingDirectory,
                  std::string* error)
{
    if (argv.empty() || argv[0].empty()) {
        if (error)
            *error = "no program named";
        return -1;
    }
    // The pointers lead into the caller's strings, which outlive the call. The array must end with
    // a null pointer, hence the one extra element reserved.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
        SetError(error, "cannot start " + argv[0], rc);
        return -1;
    }
    if (!workingDirectory.empty()) {
        // The directory changes in the child only; this program's own working directory stays as
        // it is.
        if (int rc = posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str()); rc != 0) {
            posix_spawn_file_actions_destroy(&actions);
            SetError(error, "cannot start " + argv[0], rc);
            return -1;
        }
    }
    // The started program gets the default signal dispositions and an empty
    // signal mask, whatever this program set for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        SetError(error, "cannot start " + argv[0], rc);
        return -1;
    }
    return static_cast<int>(pid);
}

std::string OwnProgramPath(const std::string& name)
{
    std::error_code ec;
    // On Linux this link names the running executable, so the result depends neither on argv[0]
    // nor on the working directory.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty())
        return {};
    // The program is not checked for existence, and an absolute name would replace the directory
    // altogether.
    return (self.parent_path() / name).string();
}

} // namespace platform
