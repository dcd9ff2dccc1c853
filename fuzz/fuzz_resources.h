// For the targets whose reader takes a resource by name: the input becomes
// the one entry of a small archive, opened in a resource file system of its
// own with the shared data and the engine's managers, all made anew for each
// input so that nothing read from one input is served to the next.
#pragma once

#include "engine/mem_res/resource_archive.h"
#include "engine/mem_res/shared_data.h"
#include "engine/mem_res/shared_managers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorn::fuzz {

class InputArchive {
public:
    InputArchive()
    {
        char name[] = "/tmp/vorn-fuzz-input-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        path_ = name;
    }
    ~InputArchive() { unlink(path_.c_str()); }

    // The archive: a 32-byte header, the entry's bytes, then its directory
    // record (stored unpacked, so that it can be read in pieces).
    void Open(const char* entryName, const uint8_t* data, size_t size)
    {
        std::vector<uint8_t> bytes(32 + size + 48, 0);
        Put32(bytes, 16, 1);
        Put32(bytes, 20, static_cast<uint32_t>(32 + size));
        if (size) std::memcpy(bytes.data() + 32, data, size);
        uint8_t* entry = bytes.data() + 32 + size;
        std::snprintf(reinterpret_cast<char*>(entry), 32, "%s", entryName);
        Put32(bytes, 32 + size + 32, 32);
        Put32(bytes, 32 + size + 36, static_cast<uint32_t>(size));
        FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) std::abort();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ResourceFileSystem* fs = CreateResourceFileSystem();
        InitSharedData();
        CreateEngineSharedManagers();
        OpenArchive(*fs, path_.c_str());
    }

    void Close()
    {
        DestroyEngineSharedManagers();
        ShutdownSharedData();
        DestroyResourceFileSystem();
    }

private:
    static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }

    std::string path_;
};

} // namespace vorn::fuzz
