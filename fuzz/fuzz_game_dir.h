// For the fuzz targets of the start-up's file readers: a fresh game directory
// as the working directory for the whole run (removed at exit), the input
// written into it as a file, and message boxes kept off the screen. The
// fuzzer's own paths (corpus folders, inputs, where a crashing input goes)
// are made absolute first, so they still name what was meant.
#pragma once

#include "fuzz_common.h"
#include "game/game_io.h"
#include "platform/dos_path.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vorn::fuzz {

inline std::filesystem::path& GameDir()
{
    static std::filesystem::path dir;
    return dir;
}

namespace detail {
inline std::string Absolute(const std::filesystem::path& start, const std::string& path)
{
    return path.empty() || path[0] == '/' ? path : (start / path).string();
}
} // namespace detail

// Call from LLVMFuzzerInitialize with its arguments.
inline void EnterGameDir(int* argc, char*** argv)
{
    const std::filesystem::path start = std::filesystem::current_path();
    static std::vector<std::string> words;
    static std::vector<char*> pointers;
    bool hasPrefix = false;
    for (int i = 1; i < *argc; ++i) {
        std::string word = (*argv)[i];
        if (word.empty() || word[0] != '-') {
            word = detail::Absolute(start, word);
        } else {
            for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
                const std::string f = flag;
                if (word.rfind(f, 0) == 0) word = f + detail::Absolute(start, word.substr(f.size()));
            }
            hasPrefix = hasPrefix || word.rfind("-artifact_prefix=", 0) == 0;
        }
        words.push_back(word);
    }
    if (!hasPrefix) words.push_back("-artifact_prefix=" + start.string() + "/");
    pointers.push_back((*argv)[0]);  // the fuzzer checks that this one stays
    for (std::string& w : words) pointers.push_back(w.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(pointers.size() - 1);
    *argv = pointers.data();

    ThrowOnFatal();
    game_io::SetMessageBoxHook([](const char*, const char*) {});
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    GameDir() = pattern;
    std::filesystem::create_directories(GameDir() / "r");
    std::filesystem::create_directories(GameDir() / "players");
    std::filesystem::current_path(GameDir());
    platform::ClearDriveMap();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(GameDir(), ec);
    });
}

// Writes the input to a file of the game directory ("r/vorn.cfg").
inline std::string PutFile(const std::string& relative, const uint8_t* data, size_t size)
{
    const std::filesystem::path file = GameDir() / relative;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
    return file.string();
}

} // namespace vorn::fuzz

// The fuzzer's start-up for such a target: the game directory entered once.
#define VORN_FUZZ_IN_GAME_DIR()                                  \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) \
    {                                                            \
        ::vorn::fuzz::EnterGameDir(argc, argv);                  \
        return 0;                                                \
    }
