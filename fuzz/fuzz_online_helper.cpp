// The input is cut into the help window's two resources (a little-endian
// u16 length, the description, the rest the texts); after reading them the
// window shows every topic and runs its clock without a sprite system.
#include "common/byte_io.h"
#include "engine/mem_res/resource_archive.h"
#include "frontend/cockpit/online_helper.h"
#include "fuzz_common.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Feeds the help window through real files, since it takes its resources by name. One directory
// and one resource file system serve the whole process; each input rewrites the two files,
// registers them again under the same names and builds a new window from them. Cleanup, run at
// exit, drops the file system before deleting the directory.
std::filesystem::path g_dir;

void Cleanup()
{
    DestroyResourceFileSystem();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

// Truncating keeps the tail of a longer earlier input out of this one, and the stream closes on
// return, so the bytes are written out before the file is registered.
void Write(const std::filesystem::path& file, const uint8_t* data, size_t size)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    // The process id keeps fuzzers running side by side from overwriting each other's files.
    g_dir = std::filesystem::temp_directory_path() / ("vorn_fuzz_online_helper_" + std::to_string(getpid()));
    std::filesystem::create_directories(g_dir);
    CreateResourceFileSystem();
    std::atexit(Cleanup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vorn::ByteReader r(data, size);
    const size_t split = std::min<size_t>(r.u16(), size - r.pos());
    if (!r.ok()) return 0;
    const uint8_t* description = data + 2;
    Write(g_dir / "desc", description, split);
    Write(g_dir / "texts", description + split, size - 2 - split);
    ResourceFileSystem& fs = *GetResourceFileSystem();
    // The previous input's sources stay open until here; they must go before the same two names
    // are added again.
    CloseAllResourceSources(fs);
    AddResourceFile(fs, (g_dir / "desc").c_str(), "Tips", 0, 0, -1);
    AddResourceFile(fs, (g_dir / "texts").c_str(), "Tips_TXT", 0, 0, -1);
    vorn::fuzz::Guarded([&] {
        OnlineHelper help("Tips", "Tips_TXT");
        vorn::fuzz::Check(help.topicCount >= 0 && help.topicCount <= kHelpMaxTopics);
        for (int32_t t = 0; t < help.topicCount; ++t) {
            const HelpTopic& topic = help.topics[static_cast<size_t>(t)];
            vorn::fuzz::Check(topic.itemCount >= 0 &&
                              static_cast<size_t>(topic.firstItem) + topic.itemCount <= help.items.size());
            vorn::fuzz::Check(help.ShowTopic(topic.name, 1) == 1);
            for (int i = 0; i < 40; ++i) {
                // Six of the 40 steps are long ones of 1000 and the rest are 1, so the clock is
                // tried with both jumps and small ticks.
                help.Update(i % 7 == 0 ? 1000 : 1);
                if (i == 20) help.Advance();
                // A topic without items has no valid index, so there the position only has to be
                // non-negative.
                vorn::fuzz::Check(help.currentItem >= 0 && (topic.itemCount == 0 || help.currentItem < topic.itemCount));
            }
        }
        help.ShowTopic(nullptr, 0);
    });
    return 0;
}
