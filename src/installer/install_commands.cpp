/*
 * Carries out the script steps that touch the machine. CopyArchive finds the archive, has its
 * directory checked and hands one entry at a time to CopyEntry, which writes a temporary file and
 * renames it into place. Relative copy targets and programs start from the process's current
 * directory, so ChangeDirectory affects the steps after it. WriteMarkerFile and CheckInstalled are
 * two ends of one record: the text written by one is read by the other on a later run as the
 * installation directory. A step that fails is left undone, at most with a line in the
 * description, and the script goes on.
 */
#include "installer/install_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <span>
#include <system_error>

#include "installer/install_archive.h"
#include "installer/program_words.h"
#include "installer/start_menu.h"
#include "platform/dos_path.h"
#include "platform/file_replace.h"
#include "platform/process.h"

namespace installer {
namespace fs = std::filesystem;
namespace {

// Empty when the current directory cannot be read, for instance because it was removed.
std::string CurrentDirectory()
{
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? std::string() : p.string();
}

// Splits an absolute "/"-separated path into names, stepping back over "..";
// false when it would leave "/".
bool Normalize(const std::string& path, std::vector<std::string>& names)
{
    // The result holds no empty name, "." or "..": "/a//b/../c" gives a and c. A ".." with nothing
    // left to step back over is a failure; it does not stay at "/".
    names.clear();
    size_t pos = 0;
    while (pos < path.size()) {
        while (pos < path.size() && path[pos] == '/') ++pos;
        const size_t start = pos;
        while (pos < path.size() && path[pos] != '/') ++pos;
        const std::string name = path.substr(start, pos - start);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (names.empty()) return false;
            names.pop_back();
            continue;
        }
        names.push_back(name);
    }
    return true;
}

// Turns names back into a path with a leading "/"; an empty list gives "/" itself.
std::string Join(const std::vector<std::string>& names, size_t from = 0)
{
    std::string out;
    for (size_t i = from; i < names.size(); ++i) out += "/" + names[i];
    return out.empty() ? "/" : out;
}

// A host path from the current directory (or from base when it is relative).
std::string Absolute(const std::string& path, const std::string& base)
{
    std::string p = SlashPath(path);
    if (!p.empty() && p[0] == '/') return p;
    return AppendPath(base, p);
}

// Reads exactly n bytes or fails; an early end of the file counts as a failure. pread takes its
// own offset, so the descriptor's position is neither used nor moved and entries may lie in the
// archive in whatever order.
bool ReadFully(int fd, uint8_t* buffer, size_t n, off_t offset)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, buffer + got, n - got, offset + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// write may take fewer bytes than offered, so the rest is offered again from where it stopped; a
// call broken off by a signal is repeated.
bool WriteFully(int fd, const uint8_t* buffer, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, buffer + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// The DOS time and date as local time; false when they name no valid time.
bool DosToLocal(uint16_t time, uint16_t date, std::time_t& out)
{
    // Time 0x7D1C is hour 15, minute 40 and 28 two-second units, so 15:40:56. Date 0x2A6F is year
    // 21 after 1980, month 3, day 15, so 15 March 2001. tm counts months from 0 and years from
    // 1900, hence the -1 and the +80.
    std::tm tm{};
    tm.tm_sec = (time & 31) * 2;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_hour = time >> 11;
    tm.tm_mday = date & 31;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_year = (date >> 9) + 80;
    tm.tm_isdst = -1;
    // mktime rewrites tm into a valid date, so the requested fields are kept to compare with
    // afterwards.
    const std::tm asked = tm;
    if (asked.tm_sec > 59 || asked.tm_min > 59 || asked.tm_hour > 23 || asked.tm_mday < 1 || asked.tm_mon < 0 ||
        asked.tm_mon > 11)
        return false;
    out = std::mktime(&tm);
    if (out == static_cast<std::time_t>(-1)) return false;
    // A day past its month's end, or an hour the clock skipped, comes back moved.
    return tm.tm_mday == asked.tm_mday && tm.tm_mon == asked.tm_mon && tm.tm_hour == asked.tm_hour &&
           tm.tm_min == asked.tm_min;
}

// A view into s, not a copy: s must stay alive and unchanged while the span is used.
std::span<const uint8_t> Bytes(const std::string& s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// One file of the archive into target, through a temporary name beside it.
bool CopyEntry(int archive, const ArchiveEntry& e, const std::string& target, std::vector<uint8_t>& buffer,
               WizardView& view)
{
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    const std::string temp = target + ".dravel-part";
    // O_TRUNC empties a part file left behind by a run that was cut off.
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return false;
    // The progress added per block: a file of 655360 bytes gets 655360000 / 655360 = 1000 for each
    // of its ten blocks. An empty file has no blocks, and the test keeps it from dividing by zero.
    const uint32_t step = e.size > 0 ? kProgressPerBlock / static_cast<uint32_t>(e.size) : 0;
    uint32_t position = 0;
    bool ok = true;
    // The cast relies on ReadArchiveDirectory having refused negative sizes; one would turn into a
    // huge count here.
    uint64_t left = static_cast<uint64_t>(e.size);
    off_t offset = static_cast<off_t>(e.dataOffset);
    while (ok && left > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kCopyBlock));
        ok = ReadFully(archive, buffer.data(), n, offset) && WriteFully(out, buffer.data(), n);
        if (!ok) break;
        position = std::min<uint32_t>(position + step, kProgressMax);
        view.SetProgress(static_cast<int>(position));
        view.Flush();
        left -= n;
        offset += static_cast<off_t>(n);
    }
    std::time_t when = 0;
    // Set after the last write, which would otherwise renew the time. An invalid stored time is no
    // reason to fail: the file then keeps the time of copying.
    if (ok && DosToLocal(e.dosTime, e.dosDate, when)) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        ::futimens(out, times);
    }
    // The data goes to disk before the rename, so target does not come to name a file whose bytes
    // could still be lost in a crash.
    ok = ok && ::fsync(out) == 0;
    // close stands first so that it runs even after a failure; with ok in front the descriptor
    // would leak.
    ok = ::close(out) == 0 && ok;
    // Both names are in one directory, so the rename replaces an existing target in a single step.
    // Until then the old file stays whole.
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace

bool SpawnLauncher::Start(const std::vector<std::string>& argv, const std::string& directory)
{
    return platform::SpawnProgram(argv, directory) > 0;
}

std::string FindCdDrives()
{
    std::string letters;
    for (int d = 0; d < 26; ++d)
        if (platform::IsCdDrive(d)) letters += static_cast<char>('A' + d);
    return letters;
}

std::string AppendPath(std::string dir, std::string_view name)
{
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    dir += name;
    return dir;
}

// Keeps only what follows the last "\", "/" or ":", so "C:\WIN\abc.ini" gives "abc.ini". A path
// ending in a separator has no name, and "." or ".." would name a directory instead of a file in
// it; these give an empty result.
std::string MarkerHostPath(const std::string& markerPath)
{
    const size_t cut = markerPath.find_last_of("\\/:");
    const std::string name = cut == std::string::npos ? markerPath : markerPath.substr(cut + 1);
    const std::string config = XdgConfigHome();
    if (name.empty() || name == "." || name == ".." || config.empty()) return {};
    return platform::HostPath(config + "/dravel/" + name);
}

std::string ResolveCopyTarget(const std::string& installDir, const std::string& target)
{
    if (installDir.empty() || target.empty()) return {};
    const std::string cwd = CurrentDirectory();
    std::vector<std::string> base, names;
    // Both paths are normalized before they are compared, so a ".." in target is resolved first
    // and cannot hide a step out of the installation directory.
    if (!Normalize(Absolute(installDir, cwd), base) || !Normalize(Absolute(target, cwd), names)) return {};
    // Compares whole names, not characters: "/games/ab" is not inside "/games/a". The installation
    // directory itself is refused too, as it leaves no file name.
    if (names.size() <= base.size() || !std::equal(base.begin(), base.end(), names.begin())) return {};
    // Only names below the installation directory change: with "/games/x", the target
    // "/games/x/maps/a.dat" becomes "/games/x/MAPS/A.DAT". Bytes outside a to z, such as those of
    // UTF-8 letters, stay as they are.
    for (size_t i = base.size(); i < names.size(); ++i)
        for (char& c : names[i])
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return platform::HostPath(Join(names));
}

// launcher is held by reference and must outlive this object.
HostInstallCommands::HostInstallCommands(ProgramLauncher& launcher,
                                         std::function<std::string(const std::string&)> ownProgram,
                                         std::string startDirectory)
    : launcher_(launcher), ownProgram_(std::move(ownProgram)), startDirectory_(std::move(startDirectory))
{
}

// An empty result means that there is nothing to run, either because the line has no words or
// because its program has no host path. Callers need only test for that.
std::vector<std::string> HostInstallCommands::ProgramArguments(const std::string& commandLine,
                                                               const std::string& base) const
{
    std::vector<std::string> words = SplitWords(commandLine);
    if (words.empty()) return words;
    if (std::optional<std::string> ours = OurProgramName(words[0])) {
        words[0] = ownProgram_(*ours);
    } else {
        words[0] = platform::HostPath(Absolute(words[0], base));
    }
    if (words[0].empty()) words.clear();
    return words;
}

// True means that the marker names an existing directory and the program is a file there; the
// wizard then ends without offering anything. The result does not depend on whether the program
// could be started.
bool HostInstallCommands::CheckInstalled(const std::string& markerPath, const std::string& programPath,
                                         uint8_t flags)
{
    const std::string marker = MarkerHostPath(markerPath);
    if (marker.empty()) return false;
    const int fd = ::open(marker.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false; // none, or unreadable: the installation goes on
    std::string text;
    // One byte more than the limit, so a text that is too long shows itself by its size.
    char buffer[kExpandLimit + 1];
    bool readable = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readable = false;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kExpandLimit) break;
    }
    ::close(fd);
    // A read error says nothing about the installation, so the marker is left in place, unlike
    // below.
    if (!readable) return false;

    const std::string directory = SlashPath(text);
    bool present = false;
    std::vector<std::string> argv;
    std::error_code ec;
    if (directory.size() <= kExpandLimit && !directory.empty() && directory[0] == '/' &&
        fs::is_directory(directory, ec)) {
        argv = ProgramArguments(programPath, directory);
        present = !argv.empty() && fs::is_regular_file(argv[0], ec);
    }
    // The directory or the program is gone: the stale marker is removed and the installation goes
    // on.
    if (!present) {
        ::unlink(marker.c_str());
        return false;
    }
    if (flags & 1) launcher_.Start(argv, directory);
    return true;
}

// The page is shown and flushed first so that it is visible while the entry is written. Only the
// icon and the command line are expanded; group and title are used as stored. If either expansion
// is too long, no entry is made.
void HostInstallCommands::CreateStartMenuGroup(CInstallDlg& dlg, const COMMAND& c)
{
    dlg.ShowMessagePage(texts::kMenuEntries);
    dlg.View().Flush();
    std::string icon, commandLine;
    if (!dlg.ExpandVariables(c.s3, icon) || !dlg.ExpandVariables(c.s4, commandLine)) return;
    MenuEntry entry;
    entry.group = c.s1;
    entry.title = c.s2;
    entry.workingDirectory = dlg.InstallationDirectory();
    // Without an installation directory, paths are taken from the current one, while the entry's
    // own working directory stays empty.
    const std::string base = entry.workingDirectory.empty() ? CurrentDirectory() : entry.workingDirectory;
    entry.exec = ProgramArguments(commandLine, base);
    if (!icon.empty()) entry.icon = platform::HostPath(Absolute(icon, base));
    WriteMenuEntry(entry, XdgDataHome(), XdgConfigHome());
}

void HostInstallCommands::RunProgram(CInstallDlg&, const std::string& commandLine)
{
    const std::vector<std::string> argv = ProgramArguments(commandLine, CurrentDirectory());
    if (!argv.empty()) launcher_.Start(argv, {});
}

// With a CD drive D, "@data" becomes "D:\data.d00"; with none it is data.d00 in the start
// directory, which stays the same when ChangeDirectory moves the process elsewhere.
std::string HostInstallCommands::ArchiveHostPath(const std::string& name) const
{
    if (!name.empty() && name[0] == '@') {
        const std::string drives = FindCdDrives();
        const std::string rest = name.substr(1) + ".d00";
        if (!drives.empty()) return platform::HostPath(std::string(1, drives[0]) + ":\\" + rest);
        return platform::HostPath(AppendPath(startDirectory_, SlashPath(rest)));
    }
    return platform::HostPath(name + ".d00");
}

void HostInstallCommands::CopyArchive(CInstallDlg& dlg, const std::string& name)
{
    WizardView& view = dlg.View();
    dlg.ShowCopyingPage();
    view.Flush();
    const std::string path = ArchiveHostPath(name);
    const int archive = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (archive < 0) return; // no archive: nothing is copied
    struct stat st {};
    if (::fstat(archive, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(archive);
        return;
    }
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    const std::string shownName = fs::path(path).filename().string();

    // The whole directory is read and checked before anything is written.
    uint8_t countBytes[2] = {0, 0};
    // The result is not tested: an archive too short to hold the count is refused by
    // ReadArchiveDirectory below.
    ReadFully(archive, countBytes, 2, static_cast<off_t>(kArchiveCountOffset));
    // The count is stored low byte first: 0x02, 0x01 is 258. The bound is cut to the file's size
    // because ReadFully fails at the end of the file, which a small archive reaches before the
    // bound.
    const size_t headSize =
        static_cast<size_t>(std::min<uint64_t>(fileSize, ArchiveDirectoryBound(static_cast<uint16_t>(countBytes[0] | (countBytes[1] << 8)))));
    std::vector<uint8_t> head(headSize);
    ArchiveDirectory directory;
    std::string error;
    if (!ReadFully(archive, head.data(), head.size(), 0)) head.clear();
    if (!ReadArchiveDirectory(head, fileSize, directory, error)) {
        view.SetText(kIdDescription, "Cannot copy " + shownName + ": " + error + ".");
        view.Flush();
        ::close(archive);
        return;
    }

    std::vector<uint8_t> buffer(kCopyBlock);
    // Without an installation directory ResolveCopyTarget gives no target, so every entry counts
    // as not copied and no list is written.
    const std::string install = dlg.InstallationDirectory();
    std::string logPath;
    if (!install.empty()) {
        std::error_code ec;
        const std::string installHost = platform::HostPath(Absolute(install, CurrentDirectory()));
        fs::create_directories(installHost, ec);
        const std::string r = platform::HostPath(installHost + "/r");
        fs::create_directories(r, ec);
        logPath = platform::HostPath(r + "/Install.lst");
    }
    std::string log;
    int notCopied = 0;
    // An entry that fails is counted and the loop goes on with the next one.
    for (const ArchiveEntry& e : directory.entries) {
        std::string expanded;
        const bool fits = dlg.ExpandVariables(e.target, expanded);
        view.SetProgress(0);
        const std::string target = fits ? ResolveCopyTarget(install, expanded) : std::string();
        view.SetText(kIdCopyingLabel, target.empty() ? expanded : target);
        view.SetText(kIdDescription, std::string(texts::kCopying) + ": " + e.description);
        view.Flush();
        if (!target.empty() && CopyEntry(archive, e, target, buffer, view)) {
            // Only files that were copied whole and renamed are listed, one host path per line.
            log += target + "\n";
        } else {
            ++notCopied;
        }
    }
    ::close(archive);
    if (!logPath.empty()) platform::WriteFileReplacing(logPath, Bytes(log));
    if (notCopied > 0) {
        view.SetText(kIdDescription, std::to_string(notCopied) + (notCopied == 1 ? " file" : " files") + " of " +
                                         shownName + " could not be copied.");
        view.Flush();
    }
}

void HostInstallCommands::ChangeDirectory(CInstallDlg& dlg, const std::string& directory)
{
    std::string expanded;
    if (!dlg.ExpandVariables(directory, expanded) || expanded.empty()) return;
    const std::string host = platform::HostPath(Absolute(expanded, CurrentDirectory()));
    std::error_code ec;
    if (!host.empty()) fs::current_path(host, ec); // a failure is ignored
}

void HostInstallCommands::WriteMarkerFile(CInstallDlg& dlg, const std::string& path, const std::string& text)
{
    std::string expanded;
    const std::string marker = MarkerHostPath(path);
    if (marker.empty() || !dlg.ExpandVariables(text, expanded)) return;
    std::error_code ec;
    fs::create_directories(fs::path(marker).parent_path(), ec);
    // The marker is kept read-only; it is made writable only to be replaced.
    const bool existed = fs::exists(marker, ec);
    if (existed) ::chmod(marker.c_str(), 0644);
    platform::WriteFileReplacing(marker, Bytes(expanded));
    ::chmod(marker.c_str(), 0444);
}

// Starts nothing; the wizard does not use the result.
int HostInstallCommands::RunDirectXSetup(CInstallDlg&) { return 0; }

} // namespace installer
