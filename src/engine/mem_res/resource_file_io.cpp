/*
 * Wraps the POSIX file calls behind plain integer handles. Opening turns the DOS path into a host
 * path and gives a descriptor for a regular file alone, so a directory or device is refused. Read,
 * seek and length answer a negative handle with -1 and close ignores it, so the result of a failed
 * open can be passed on.
 */
#include "engine/mem_res/resource_file_io.h"

#include "platform/dos_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

int ResourceFileOpen(const char* name)
{
    if (!name) return -1;
    std::string host = platform::HostPath(name);
    if (host.empty()) return -1;
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void ResourceFileClose(int file)
{
    if (file >= 0) ::close(file);
}

int32_t ResourceFileRead(int file, void* buffer, uint32_t count)
{
    if (file < 0) return -1;
    uint8_t* p = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::read(file, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Bytes already read outweigh the error: a failure after 300 of 500 bytes returns 300,
            // not -1.
            return done ? static_cast<int32_t>(done) : -1;
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    return static_cast<int32_t>(done);
}

int64_t ResourceFileSeek(int file, uint32_t offset)
{
    if (file < 0) return -1;
    off_t r = ::lseek(file, static_cast<off_t>(offset), SEEK_SET);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t ResourceFileLength(int file)
{
    if (file < 0) return -1;
    struct stat st{};
    if (::fstat(file, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}
