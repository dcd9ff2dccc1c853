// Opens the input as a resource archive (twice, so the second copy's names
// are all shadowed) and reads every entry whole and in pieces.
#include "engine/mem_res/resource_archive.h"
#include "fuzz_common.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Path of the one temporary file: set at start-up, rewritten for each input and unlinked at exit.
std::string g_path;

// Opening with "wb" truncates, so a short input keeps no tail of a longer one before it. An empty
// input leaves an empty file.
void WriteInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Looks at no more than 64 entries, which bounds the time a large entry count can take. Streams
// are opened by name, not by index.
void ReadEntries(ResourceFileSystem& fs, uint32_t source)
{
    const ResourceSource& src = fs.sources[source];
    uint32_t n = src.entryCount < 64 ? src.entryCount : 64;
    for (uint32_t e = 0; e < n; ++e) {
        std::string name = src.EntryName(e);
        ResourceEntry entry = fs.sources[source].Entry(e);
        // Declared outside the guarded call so the stream can still be closed when a read in there
        // throws; it stays -1 if opening failed.
        int32_t s = -1;
        // A broken entry is refused when opened; the others still read.
        vorn::fuzz::Guarded([&] {
            s = OpenResourceStream(fs, name.c_str());
            uint32_t size = GetResourceStreamSize(fs, s);
            std::vector<uint8_t> buf(size);
            vorn::fuzz::Check(ReadResourceStream(fs, s, buf.data(), 0) == size);
            // The piece may run past the end: with size 10 the seek goes to 5 and 16 bytes are
            // asked for where 5 remain.
            if (!entry.Packed() && size > 2) {
                SeekResourceStream(fs, s, size / 2);
                uint8_t piece[16];
                ReadResourceStream(fs, s, piece, sizeof piece);
            }
        });
        CloseResourceStream(fs, s);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    char name[] = "/tmp/vorn-fuzz-archive-XXXXXX";
    // mkstemp fills in the X characters in place, so the name has to be a writable array.
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    g_path = name;
    std::atexit([] { unlink(g_path.c_str()); });
    CreateResourceFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteInput(data, size);
    ResourceFileSystem& fs = *GetResourceFileSystem();
    vorn::fuzz::Guarded([&] {
        OpenArchive(fs, g_path.c_str());
        OpenArchive(fs, g_path.c_str());
        ReadEntries(fs, 0);
        ReadEntries(fs, 1);
    });
    // Outside the guard, so it also runs after a fatal error halfway through; the next input then
    // starts with no open streams and its copies are sources 0 and 1 again.
    for (int32_t s = 0; s < kMaxResourceStreams; ++s) CloseResourceStream(fs, s);
    CloseAllResourceSources(fs);
    return 0;
}
