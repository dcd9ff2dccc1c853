/*
 * Opens a path without blocking, accepts the descriptor only if it is a regular file, and reads a
 * bounded part of it. The type is checked on the open descriptor, not on the path, so the file
 * checked is the file used. ReadRegularFile relies on OpenRegularFile for this and turns errno
 * into a text.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

int OpenRegularFile(const std::string& hostPath, int flags)
{
    if (hostPath.empty()) {
        errno = ENOENT;
        return -1;
    }
    // Not blocking while it is open: a pipe with no writer would wait for ever.
    const int fd = ::open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else if ((flags & O_NONBLOCK) == 0) {
        // The flag was needed only for the opening; it stays if the caller asked for it.
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl == -1 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == -1) error = errno;
    }
    if (error != 0) {
        ::close(fd);
        // close may change errno, so the saved error is put back after it.
        errno = error;
        return -1;
    }
    return fd;
}

std::optional<std::vector<uint8_t>> ReadRegularFile(const std::string& hostPath, size_t maxBytes,
                                                    std::string* whyNot)
{
    auto fail = [&](int error) -> std::optional<std::vector<uint8_t>> {
        if (whyNot) *whyNot = error == EINVAL ? "not a regular file" : std::strerror(error);
        return std::nullopt;
    };
    const int fd = OpenRegularFile(hostPath, O_RDONLY);
    if (fd < 0) return fail(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    // The size at this moment is the upper bound: 10000 bytes with maxBytes 4096 give 4096. Growth
    // after this is ignored, and a file that shrank ends the loop early and the result is cut to
    // what was read.
    std::vector<uint8_t> out(std::min(maxBytes, static_cast<size_t>(st.st_size)));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        // A signal interrupted the read before any data came, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return fail(error);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

} // namespace platform
