// Reads the input as the directory of a ".d00" install archive. Every entry
// that comes back must have a size and data that lie inside the file.
#include "fuzz_common.h"
#include "installer/install_archive.h"

#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    installer::ArchiveDirectory dir;
    std::string error;
    const bool ok = installer::ReadArchiveDirectory(std::span<const uint8_t>(data, size), size, dir, error);
    vorn::fuzz::Check(ok == error.empty() || ok);
    for (const installer::ArchiveEntry& e : dir.entries) {
        vorn::fuzz::Check(e.size >= 0);
        vorn::fuzz::Check(e.dataOffset <= size && static_cast<uint64_t>(e.size) <= size - e.dataOffset);
    }
    if (!ok) vorn::fuzz::Check(dir.entries.empty() && !error.empty());
    return 0;
}
