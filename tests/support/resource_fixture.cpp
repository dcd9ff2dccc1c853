#include "support/resource_fixture.h"

#include "engine/mem_res/shared_managers.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vorn::test {

TempDir::TempDir()
{
    std::string base = std::filesystem::temp_directory_path().string() + "/vorn-test-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    std::string p = File(name);
    WriteFileBytes(p, bytes);
    return p;
}

ResourceEngine::ResourceEngine(int32_t budget)
{
    fs_ = CreateResourceFileSystem();
    InitSharedData();
    SetSharedBudget(budget);
    CreateEngineSharedManagers();
}

ResourceEngine::~ResourceEngine()
{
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
