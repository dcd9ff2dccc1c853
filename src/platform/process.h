// Starting other programs and finding the programs installed beside this one.
// Used by the setup utility (starts the game) and the installer (starts what
// its script names).
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (a path, not looked up in PATH) with the whole of argv as its
// arguments, in workingDirectory (empty: this program's working directory),
// through posix_spawn: no shell ever sees the arguments, and nothing waits for
// the program. Returns its process id when it started; otherwise -1, with a
// short English reason in *error when error is given.
int SpawnProgram(const std::vector<std::string>& argv, const std::string& workingDirectory,
                  std::string* error = nullptr);

// The host path of the program named name in the directory of this program's
// own executable ("/opt/vorn/mendrel" asks for "vorngame": "/opt/vorn/vorngame").
// Empty when this program's own path cannot be found.
std::string OwnProgramPath(const std::string& name);

} // namespace platform
