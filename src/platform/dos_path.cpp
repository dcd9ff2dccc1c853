/*
 * Turns DOS paths into host paths through a map from drive index to directory, which one mutex
 * guards. LockMap fills the map with defaults on first use, from the VORN_CD setting and the mount
 * table, so lookups find it ready. HostPath gets the drive's directory, reduces the rest to a list
 * of names and looks them up on disk in turn, so its answer depends on what exists at the time of
 * the call.
 */
#include "platform/dos_path.h"

#include "platform/settings.h"

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace platform {
namespace {

constexpr int kDriveC = 2;
constexpr int kDriveD = 3;
constexpr int kLastDrive = 25;

struct Drive {
    std::string dir;
    bool cd = false;
};

struct DriveMap {
    std::mutex mutex;
    // Tells a map emptied by ClearDriveMap from one not built yet.
    bool built = false;
    std::map<int, Drive> drives;
};

DriveMap& driveMap()
{
    static DriveMap m;
    return m;
}

std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Callers hold the mutex. With VORN_CD set and two other discs mounted, they become D:, E: and F:.
void BuildDefaults(DriveMap& m)
{
    m.drives.clear();
    m.drives[kDriveC] = Drive{".", false};
    int next = kDriveD;
    std::string cd = SettingText("VORN_CD");
    if (!cd.empty()) m.drives[next++] = Drive{cd, true};
    std::string table = ReadFile("/proc/mounts");
    if (table.empty()) table = ReadFile("/etc/mtab");
    for (const std::string& point : CdMountPoints(table)) {
        if (next > kLastDrive) break;
        // The VORN_CD directory already has its drive and is not listed twice.
        if (point == cd) continue;
        m.drives[next++] = Drive{point, true};
    }
    m.built = true;
}

// Locks the map, building the defaults on first use.
std::unique_lock<std::mutex> LockMap(DriveMap& m)
{
    std::unique_lock<std::mutex> lock(m.mutex);
    if (!m.built) BuildDefaults(m);
    return lock;
}

// ASCII only, whatever the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The entry of dir that matches name case-insensitively: an exact match
// first, else the first of the matches in byte order. Empty when none.
std::string MatchName(const std::string& dir, const std::string& name)
{
    std::string exact = dir.empty() ? name : dir + "/" + name;
    struct stat st;
    // lstat does not follow links, so a link whose target is missing still counts as an exact
    // match.
    if (lstat(exact.c_str(), &st) == 0) return name;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string best;
    while (dirent* e = readdir(d)) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        // readdir gives no fixed order, so the smallest name is kept: for "maps", "MAPS" wins over
        // "Maps".
        if (SameName(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    closedir(d);
    return best;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Unescape(std::string_view field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '7' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            // Three octal digits make one byte: \040 is 0 + 32 + 0, a space.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

std::vector<std::string> CdMountPoints(std::string_view table)
{
    std::vector<std::string> points;
    while (!table.empty()) {
        size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        std::string_view fields[3];
        int n = 0;
        size_t pos = 0;
        while (n < 3) {
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
            if (pos >= line.size()) break;
            size_t start = pos;
            while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
            fields[n++] = line.substr(start, pos - start);
        }
        if (n < 3) continue;
        // Unescaped only now, after the split, so an escaped space does not end the field.
        if (fields[2] == "iso9660" || fields[2] == "udf") points.push_back(Unescape(fields[1]));
    }
    return points;
}

std::string HostPath(std::string_view dos)
{
    // A view over a fixed-size buffer may carry bytes after its terminator.
    if (size_t nul = dos.find('\0'); nul != std::string_view::npos) dos = dos.substr(0, nul);

    std::string base; // empty: the working directory
    if (dos.size() >= 2 && dos[1] == ':' && Lower(dos[0]) >= 'a' && Lower(dos[0]) <= 'z') {
        base = DriveDirectory(Lower(dos[0]) - 'a');
        if (base.empty()) return {};
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        dos.remove_prefix(2);
    } else if (!dos.empty() && dos[0] == '/') {
        base = "/"; // a host path
    }
    bool trailing = !dos.empty() && IsSeparator(dos.back());

    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < dos.size()) {
        while (pos < dos.size() && IsSeparator(dos[pos])) ++pos;
        size_t start = pos;
        while (pos < dos.size() && !IsSeparator(dos[pos])) ++pos;
        std::string_view name = dos.substr(start, pos - start);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (names.empty()) return {};
            // Steps back are taken on the names alone, before any lookup: "X:\maps\..\a.rta" looks
            // up just a.rta, so maps need not exist.
            names.pop_back();
            continue;
        }
        names.emplace_back(name);
    }

    std::string out = base;
    bool matching = true;
    for (const std::string& name : names) {
        std::string found = matching ? MatchName(out, name) : std::string();
        // Nothing can exist below a missing name, so the names after it are not searched for.
        if (found.empty()) matching = false;
        if (!out.empty() && out.back() != '/') out += '/';
        out += found.empty() ? name : found;
    }
    if (out.empty()) return std::string(1, '.'); // no drive and no names
    if (trailing && !names.empty()) out += '/';
    return out;
}

void SetDriveDirectory(int idx, const std::string& dir, bool isCd)
{
    DriveMap& m = driveMap();
    // LockMap builds the defaults first; built later, they would wipe out this entry.
    auto lock = LockMap(m);
    if (dir.empty()) m.drives.erase(idx);
    else m.drives[idx] = Drive{dir, isCd};
}

// Returns a copy, as the entry may change once the lock is gone.
std::string DriveDirectory(int idx)
{
    DriveMap& m = driveMap();
    auto lock = LockMap(m);
    auto it = m.drives.find(idx);
    return it == m.drives.end() ? std::string() : it->second.dir;
}

bool IsCdDrive(int idx)
{
    DriveMap& m = driveMap();
    auto lock = LockMap(m);
    auto it = m.drives.find(idx);
    return it != m.drives.end() && it->second.cd;
}

void ClearDriveMap()
{
    DriveMap& m = driveMap();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.drives.clear();
    // Marked as built so that the next LockMap does not bring the defaults back.
    m.built = true;
}

void ResetDriveMap()
{
    DriveMap& m = driveMap();
    std::lock_guard<std::mutex> lock(m.mutex);
    // BuildDefaults clears first, so drives set by hand go too. Going through LockMap could build
    // the map twice.
    BuildDefaults(m);
}

} // namespace platform
