// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the scope; and helpers to fill it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // path relative to the directory, "/" separated.
    std::string Join(const std::string& relative) const { return path_ + "/" + relative; }
    // Creates the file (and its directories) with the given contents.
    void WriteFile(const std::string& relative, const std::string& contents) const;
    // Creates the file with the given bytes; returns its path.
    std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    void MakeDir(const std::string& relative) const;
    std::string ReadFile(const std::string& relative) const;

private:
    std::string path_;
};

// Makes a directory the working directory for the scope's lifetime.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::string& dir);
    ~ScopedWorkingDir();
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
    std::string previous_;
};
