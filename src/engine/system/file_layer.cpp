/*
 * Wraps POSIX file calls behind DOS-style names and integer handles. Calls that take a name turn
 * it into a host path first; calls that take a handle work directly on the descriptor and keep no
 * state of their own. Positions, lengths and byte counts are 32-bit, so a file past INT32_MAX
 * bytes cannot be measured or addressed here. Times cross between the host's clock and the packed
 * DOS form in local time.
 */
#include "engine/system/file_layer.h"

#include "platform/dos_path.h"
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// A null name becomes an empty path, which the delete, rename, move and attribute calls turn into
// -1 before reaching the host.
std::string Host(const char* name) { return name ? platform::HostPath(name) : std::string(); }

// Only regular files open: a directory opens for nothing, not even for
// reading, and a named pipe or a device is refused instead of blocking.
int OpenHost(const std::string& path, int flags) { return platform::OpenRegularFile(path, flags); }

// "Normal" attributes: the file may be written again.
void MakeWritable(const std::string& path)
{
    struct stat st;
    // The mask drops the file type and keeps the permission bits; 0444 becomes 0644. A failed stat
    // changes nothing.
    if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

} // namespace

int FileOpen(const char* name, int mode)
{
    const std::string path = Host(name);
    if (mode == kFileRead) return OpenHost(path, O_RDONLY);
    if (mode == kFileCreate) {
        int fd = OpenHost(path, O_RDWR | O_CREAT | O_TRUNC);
        if (fd < 0) {
            // A read-only file is emptied too: make it writable, then truncate.
            MakeWritable(path);
            fd = OpenHost(path, O_RDWR | O_CREAT | O_TRUNC);
            if (fd < 0) return -1;
        }
        ::close(fd);
        // The create descriptor is only a means to make and empty the file; the caller gets one
        // from a second open, which no longer truncates.
        MakeWritable(path);
        return OpenHost(path, O_RDWR);
    }
    return OpenHost(path, O_RDWR);
}

int FileClose(int handle) { return ::close(handle); }

int32_t FileRead(int handle, void* buffer, int32_t count)
{
    if (count < 0) return -1;
    // A result below count is no failure: read may return fewer bytes, and 0 at the end of the
    // file.
    ssize_t n = ::read(handle, buffer, static_cast<size_t>(count));
    return static_cast<int32_t>(n);
}

int32_t FileWrite(int handle, const void* buffer, int32_t count)
{
    if (count < 0) return -1;
    ssize_t n = ::write(handle, buffer, static_cast<size_t>(count));
    return static_cast<int32_t>(n);
}

int32_t FileSeek(int handle, int32_t offset, int origin)
{
    // An unknown origin maps to -1 and is refused before the position moves.
    int whence = origin == kSeekStart ? SEEK_SET : origin == kSeekCurrent ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : -1;
    if (whence < 0) return -1;
    off_t pos = ::lseek(handle, offset, whence);
    if (pos < 0 || pos > INT32_MAX) return -1;
    return static_cast<int32_t>(pos);
}

int32_t FileLength(int handle)
{
    struct stat st;
    if (::fstat(handle, &st) != 0 || st.st_size > INT32_MAX) return -1;
    return static_cast<int32_t>(st.st_size);
}

int FileSetSize(int handle, int32_t size)
{
    if (size < 0) return -1;
    // The seek comes first, so the position has moved even if the resize then fails. Bytes added
    // by an extension read as zero.
    if (::lseek(handle, size, SEEK_SET) < 0) return -1;
    return ::ftruncate(handle, size) == 0 ? 0 : -1;
}

int FileDelete(const char* name)
{
    const std::string path = Host(name);
    if (path.empty()) return -1;
    return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

int FileRename(const char* oldName, const char* newName)
{
    const std::string from = Host(oldName);
    const std::string to = Host(newName);
    if (from.empty() || to.empty()) return -1;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

int MoveFile(const char* oldName, const char* newName)
{
    const std::string from = Host(oldName);
    const std::string to = Host(newName);
    if (from.empty() || to.empty()) return -1;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two errors mean the flag or the call is unsupported, so the link fallback is tried;
    // others, such as an existing target, are final.
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the no-replace rename: a new link fails on an
    // existing target just as well.
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    // If the old name cannot be removed, the new link is taken back, so the file does not stay
    // under both names.
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return -1;
    }
    return 0;
}

uint32_t FileGetTime(int handle)
{
    struct stat st;
    if (::fstat(handle, &st) != 0) return 0;
    time_t t = st.st_mtime;
    struct tm tm;
    if (!::localtime_r(&t, &tm)) return 0;
    int year = tm.tm_year + 1900 - 1980;
    if (year < 0) return (1u << 5 | 1u) << 16; // 1980-01-01, the first DOS date
    if (year > 127) year = 127;
    // Seven bits of year since 1980, four of month, five of day: 2000-03-15 gives 0x286F. With
    // 13:45:30 as 0x6DAF the result is 0x286F6DAF.
    uint32_t date = static_cast<uint32_t>(year) << 9 | static_cast<uint32_t>(tm.tm_mon + 1) << 5 |
                    static_cast<uint32_t>(tm.tm_mday);
    uint32_t time = static_cast<uint32_t>(tm.tm_hour) << 11 | static_cast<uint32_t>(tm.tm_min) << 5 |
                    static_cast<uint32_t>(tm.tm_sec / 2);
    return date << 16 | time;
}

int FileSetTime(int handle, uint32_t value)
{
    uint32_t date = value >> 16;
    uint32_t time = value & 0xFFFF;
    struct tm tm = {};
    tm.tm_year = static_cast<int>(date >> 9) + 1980 - 1900;
    // mktime normalises fields out of range: a zero date has month -1 and day 0 and becomes
    // 1979-11-30.
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>(time >> 11);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    // DOS time counts in two-second steps, so an odd second does not survive a round trip.
    tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
    // A negative value lets mktime decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    time_t t = ::mktime(&tm);
    if (t == static_cast<time_t>(-1)) return -1;
    struct timespec times[2];
    times[0].tv_sec = t;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return ::futimens(handle, times) == 0 ? 0 : -1;
}

int32_t FileGetAttributes(const char* name)
{
    const std::string path = Host(name);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    if (S_ISDIR(st.st_mode)) return kAttrDirectory;
    // The archive bit is set for everything but directories, so a file without owner write
    // permission reports 0x21.
    int32_t attributes = kAttrArchive;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    return attributes;
}

int FileExists(const char* name) { return FileGetAttributes(name) != -1 ? 1 : 0; }
