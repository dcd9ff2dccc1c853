/*
 * Writes a whole file by resolving links, checking what stands at the target, then taking one of
 * two routes: a temporary file renamed over it, or the old file written in place.
 * WriteFileReplacing makes the choice; the temporary route can hand back to the in-place one when
 * the folder refuses a new file. The helpers report failure through errno, and the caller turns it
 * into text only at the end, so cleanup calls must not disturb it. The folder check and the name
 * counter are shared by all callers and therefore atomic.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

bool DefaultFolderWritable(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

std::atomic<FolderWritableCheck> g_folderWritable{DefaultFolderWritable};
std::atomic<unsigned> g_tempCounter{0};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows symbolic links to the file they name (which need not exist yet).
// false on a loop or an unreadable link.
bool FollowLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        // A name that cannot be examined ends the walk as a success: it may be a file still to be
        // created, and the stat in WriteFileReplacing reports other errors.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
        // readlink cuts a long target without saying so, so a completely filled buffer is refused
        // as possibly incomplete.
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return false;
        std::string link(buffer, static_cast<size_t>(n));
        // A relative target counts from the link's own folder: /a/b naming ../c becomes /a/../c.
        path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal before any byte was written is no failure; the same range is tried again. After
        // a short write the loop goes on from done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, and the caller needs one for its message.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The old file, opened without truncating: written over, flushed, then cut.
bool WriteInPlace(const std::string& path, std::span<const uint8_t> bytes)
{
    // O_NONBLOCK keeps the open from hanging if the name has meanwhile become a pipe without a
    // reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // The cut comes last: with 100 old and 60 new bytes, the old bytes 60 to 99 stay until the new
    // ones are flushed. The second flush covers the new length.
    const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0 &&
                    ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
    const int saved = errno;
    if (::close(fd) != 0 && ok) return false;
    errno = saved;
    return ok;
}

// A fresh file beside the target; -1 with errno when none can be made.
int CreateTemp(const std::string& path, std::string& tempPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + "." + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter++) + ".tmp";
        // O_EXCL never opens an existing file, so a leftover with the same name only leads to the
        // next counter value. The umask narrows 0666, which is the final mode when no old file
        // existed.
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// kNoTemp means the folder refused the new file for lack of permission, so nothing was written and
// writing in place may still work. kFailed is not retried.
enum class TempResult { kDone, kFailed, kNoTemp };

TempResult WriteThroughTemp(const std::string& path, std::span<const uint8_t> bytes, const struct stat* old)
{
    std::string tempPath;
    const int fd = CreateTemp(path, tempPath);
    if (fd < 0) return (errno == EACCES || errno == EPERM) ? TempResult::kNoTemp : TempResult::kFailed;
    bool ok = true;
    if (old) {
        // Keep the owner where the host lets us; the permission bits always.
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) errno = 0;
        // The mode is set after the owner because changing the owner can clear the set-user-ID and
        // set-group-ID bits. The mask drops the file type: 0100644 gives 0644.
        ok = ::fchmod(fd, old->st_mode & 07777) == 0;
    }
    // The data must be on the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int saved = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        ok = ::rename(tempPath.c_str(), path.c_str()) == 0;
        saved = errno;
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        errno = saved;
        return TempResult::kFailed;
    }
    // The new name on the disk too.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failure to flush the folder is not reported, since the rename has already happened.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return TempResult::kDone;
}

bool Refuse(const std::string& hostPath, const std::string& reason, std::string* whyNot)
{
    const std::string text = "cannot write \"" + hostPath + "\": " + reason;
    std::fprintf(stderr, "%s\n", text.c_str());
    if (whyNot) *whyNot = text;
    return false;
}

} // namespace

bool WriteFileReplacing(const std::string& hostPath, std::span<const uint8_t> bytes, std::string* whyNot)
{
    if (hostPath.empty()) return Refuse(hostPath, "no such file or directory", whyNot);
    std::string path = hostPath;
    if (!FollowLinks(path)) return Refuse(hostPath, std::strerror(errno), whyNot);

    struct stat old;
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return Refuse(hostPath, std::strerror(errno), whyNot);
    if (exists && !S_ISREG(old.st_mode)) return Refuse(hostPath, "not a regular file", whyNot);
    // A rename needs write permission on the folder only, so without this test a file of mode 0444
    // would be replaced.
    if (exists && (old.st_mode & S_IWUSR) == 0) return Refuse(hostPath, "the file is read-only", whyNot);

    const bool folderWritable = g_folderWritable.load()(FolderOf(path));
    // In place where a new file beside it cannot be made or would split its links.
    if (exists && (!folderWritable || old.st_nlink > 1)) {
        if (WriteInPlace(path, bytes)) return true;
        return Refuse(hostPath, std::strerror(errno), whyNot);
    }
    if (!folderWritable) return Refuse(hostPath, "the folder may not be written", whyNot);
    switch (WriteThroughTemp(path, bytes, exists ? &old : nullptr)) {
    case TempResult::kDone:
        return true;
    case TempResult::kNoTemp:
        if (exists && WriteInPlace(path, bytes)) return true;
        break;
    case TempResult::kFailed:
        break;
    }
    return Refuse(hostPath, std::strerror(errno), whyNot);
}

FolderWritableCheck SetFolderWritableCheck(FolderWritableCheck check)
{
    // Null puts the default check back. The previous check is returned so that the caller can
    // restore it.
    return g_folderWritable.exchange(check ? check : DefaultFolderWritable);
}

} // namespace platform
