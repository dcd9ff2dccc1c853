/*
 * Brings the resource side up in dependency order and takes it down in reverse, with archives
 * written to the temporary directory before being opened by path.
 */
#include "support/resource_fixture.h"

#include "engine/mem_res/shared_managers.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vorn::test {

ResourceEngine::ResourceEngine(int32_t budget)
{
    fs_ = CreateResourceFileSystem();
    InitSharedData();
    SetSharedBudget(budget);
    CreateEngineSharedManagers();
}

ResourceEngine::~ResourceEngine()
{
    // Members outlive this body, so the directory and the throwing fatal handler are still in
    // place during shutdown.
    DestroyEngineSharedManagers();
    ShutdownSharedData();
    DestroyResourceFileSystem();
}

int32_t ResourceEngine::Open(const ArchiveWriter& archive, const std::string& fileName)
{
    return OpenImage(archive.Build(), fileName);
}

int32_t ResourceEngine::OpenImage(const ArchiveImage& image, const std::string& fileName)
{
    return OpenArchive(*fs_, dir_.Write(fileName, image.bytes).c_str());
}

} // namespace vorn::test
