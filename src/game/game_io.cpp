#include "game/game_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/name_checksum.h"
#include "platform/dos_path.h"

namespace game_io {
namespace {

std::atomic<MessageBoxHook> g_messageBoxHook{nullptr};

bool WriteAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix)
{
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), s.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
                          return lower(a) == lower(b);
                      });
}

} // namespace

bool Exists(std::string_view dosPath)
{
    std::string host = platform::HostPath(dosPath);
    struct stat st;
    return !host.empty() && ::stat(host.c_str(), &st) == 0;
}

std::optional<std::vector<uint8_t>> ReadFile(std::string_view dosPath, size_t maxBytes)
{
    std::string host = platform::HostPath(dosPath);
    if (host.empty()) return std::nullopt;
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    out.resize(std::min<size_t>(maxBytes, static_cast<size_t>(st.st_size)));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t r = ::read(fd, out.data() + got, out.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

bool WriteFileReplacing(std::string_view dosPath, std::span<const uint8_t> bytes)
{
    std::string host = platform::HostPath(dosPath);
    if (host.empty()) return false;
    std::string temp = host + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), host.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

int Delete(std::string_view dosPath)
{
    std::string host = platform::HostPath(dosPath);
    return !host.empty() && ::unlink(host.c_str()) == 0 ? 0 : -1;
}

int Rename(std::string_view oldDosPath, std::string_view newDosPath)
{
    std::string from = platform::HostPath(oldDosPath);
    std::string to = platform::HostPath(newDosPath);
    return !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

std::vector<std::string> ListFiles(std::string_view dosDirectory, std::string_view suffix)
{
    std::vector<std::string> names;
    std::string host = platform::HostPath(dosDirectory);
    if (host.empty()) host = ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        if (EndsWithNoCase(name, suffix)) names.push_back(std::move(name));
    }
    return names;
}

void ShowMessageBox(const char* caption, const char* text)
{
    if (MessageBoxHook hook = g_messageBoxHook.load()) {
        hook(caption, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return g_messageBoxHook.exchange(hook); }

void SetMemoryPool(bool on) { SetMemPoolSwitch(on); }

uint32_t Crc32Buffer(const void* data, size_t length, uint32_t start)
{
    return ::Crc32Buffer(data, length, start);
}

} // namespace game_io
