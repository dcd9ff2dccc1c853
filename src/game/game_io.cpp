/*
 * Gives the game string_view access to the engine's file layer, whose calls take zero-terminated
 * names, so each wrapper makes a temporary std::string first. Whole-file replacement and directory
 * listing work on the host path instead, and both take an empty host path as a missing folder. The
 * message box passes through a hook that can be swapped while the program runs; the pool switch
 * and checksum are plain forwards.
 */
#include "game/game_io.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <filesystem>

#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/name_checksum.h"
#include "engine/system/file_layer.h"
#include "engine/system/system.h"
#include "platform/dos_path.h"
#include "platform/file_replace.h"

namespace game_io {
namespace {

std::atomic<MessageBoxHook> g_messageBoxHook{nullptr};

bool EndsWithNoCase(std::string_view s, std::string_view suffix)
{
    // Without this test the start position computed below would lie before the beginning of a
    // short name.
    if (s.size() < suffix.size()) return false;
    // Folds only the ASCII letters; any other byte must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return std::equal(suffix.begin(), suffix.end(), s.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

} // namespace

bool Exists(std::string_view dosPath) { return FileExists(std::string(dosPath).c_str()) == 1; }

std::optional<std::vector<uint8_t>> ReadFile(std::string_view dosPath, size_t maxBytes)
{
    const int handle = FileOpen(std::string(dosPath).c_str(), kFileRead);
    if (handle < 0) return std::nullopt;
    const int32_t length = FileLength(handle);
    if (length < 0) {
        FileClose(handle);
        return std::nullopt;
    }
    // A 100-byte file read with maxBytes 16 gives 16 bytes; an empty file gives an empty vector,
    // not nullopt.
    std::vector<uint8_t> out(std::min(maxBytes, static_cast<size_t>(length)));
    size_t got = 0;
    while (got < out.size()) {
        // FileRead takes a signed 32-bit count, so larger reads are split.
        const size_t want = std::min<size_t>(out.size() - got, INT32_MAX);
        const int32_t n = FileRead(handle, out.data() + got, static_cast<int32_t>(want));
        if (n < 0) {
            FileClose(handle);
            return std::nullopt;  // not a readable file (a directory, say)
        }
        // The file ended before its reported length; the resize below trims the buffer to what
        // arrived.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    FileClose(handle);
    out.resize(got);
    return out;
}

bool WriteFileReplacing(std::string_view dosPath, std::span<const uint8_t> bytes)
{
    const std::string host = platform::HostPath(dosPath);
    if (host.empty()) {
        std::fprintf(stderr, "cannot write \"%.*s\": no such folder\n", static_cast<int>(dosPath.size()),
                     dosPath.data());
        return false;
    }
    return platform::WriteFileReplacing(host, bytes);
}

int Delete(std::string_view dosPath) { return FileDelete(std::string(dosPath).c_str()); }

int Rename(std::string_view oldDosPath, std::string_view newDosPath)
{
    return FileRename(std::string(oldDosPath).c_str(), std::string(newDosPath).c_str());
}

std::vector<std::string> ListFiles(std::string_view dosDirectory, std::string_view suffix)
{
    std::vector<std::string> names;
    const std::string host = platform::HostPath(dosDirectory);
    if (host.empty()) return names;
    std::error_code ec;
    // The error_code forms keep this loop from throwing on a directory error: a failed step ends
    // the listing with the names found so far.
    for (std::filesystem::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        if (EndsWithNoCase(name, suffix)) names.push_back(std::move(name));
    }
    return names;
}

void ShowMessageBox(const char* caption, const char* text)
{
    // Loaded once into a local, so a hook cleared by another thread between the test and the call
    // cannot lead to a null call.
    if (MessageBoxHook hook = g_messageBoxHook.load()) {
        hook(caption, text);
        return;
    }
    ::ShowMessageBox(caption, text);
}

// Returns the previous hook, so the caller can put it back.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return g_messageBoxHook.exchange(hook); }

void SetMemoryPool(bool on) { SetMemPoolSwitch(on); }

uint32_t Crc32Buffer(const void* data, size_t length, uint32_t start) { return ::Crc32Buffer(data, length, start); }

} // namespace game_io
