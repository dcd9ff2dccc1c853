/*
 * Gives a test its own directory on disk and, separately, a temporary change of working directory,
 * both undone by destructors. Relative names are resolved against the created directory, and
 * writing makes missing parents first.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "vorn-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string is the real path only after this
    // call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // Errors go into ec, so that cleaning up does not throw out of the destructor.
    std::error_code ec;
    // Read-only files must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TempDir::WriteFile(const std::string& relative, const std::string& contents) const
{
    fs::path p = fs::path(path_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << contents;
}

std::string TempDir::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const
{
    WriteFile(relative, std::string(bytes.begin(), bytes.end()));
    return Join(relative);
}

void TempDir::MakeDir(const std::string& relative) const { fs::create_directories(fs::path(path_) / relative); }

std::string TempDir::ReadFile(const std::string& relative) const
{
    std::ifstream in(fs::path(path_) / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The old directory is recorded before the change; if the change throws, no destructor runs and
// nothing needs restoring.
ScopedWorkingDir::ScopedWorkingDir(const std::string& dir) : previous_(fs::current_path().string())
{
    fs::current_path(dir);
}

ScopedWorkingDir::~ScopedWorkingDir()
{
    std::error_code ec;
    fs::current_path(previous_, ec);
}
