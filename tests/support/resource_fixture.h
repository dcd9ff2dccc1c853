// Test scaffolding for the resource side of the engine: a temporary
// directory, and a scope that starts the resource file system and the shared
// data with the engine's six managers and stops them again, with archives
// written by ArchiveWriter opened in it.
#pragma once

#include "engine/mem_res/resource_archive.h"
#include "engine/mem_res/shared_data.h"
#include "engine/system/fatal.h"
#include "support/archive_writer.h"
#include "support/temp_dir.h"

#include <string>
#include <vector>

namespace vorn::test {

using ::TempDir;

// Turns fatal errors into FatalErrorException for the scope.
class ScopedFatalThrow {
public:
    ScopedFatalThrow() : previous_(SetFatalHandler(ThrowingFatalHandler)) {}
    ~ScopedFatalThrow() { SetFatalHandler(previous_); }

private:
    FatalHandler previous_;
};

// The resource file system, the shared-data registry (with the given
// budget) and the engine's six managers, for the scope; fatal errors throw.
class ResourceEngine {
public:
    explicit ResourceEngine(int32_t budget = kSharedDefaultBudget);
    ~ResourceEngine();
    ResourceEngine(const ResourceEngine&) = delete;
    ResourceEngine& operator=(const ResourceEngine&) = delete;

    ResourceFileSystem& fs() { return *fs_; }
    TempDir& dir() { return dir_; }
    // Writes the archive into the directory and opens it; returns its handle.
    int32_t Open(const ArchiveWriter& archive, const std::string& fileName = "test.rta");
    int32_t OpenImage(const ArchiveImage& image, const std::string& fileName = "test.rta");

private:
    ScopedFatalThrow fatal_;
    TempDir dir_;
    ResourceFileSystem* fs_ = nullptr;
};

} // namespace vorn::test
