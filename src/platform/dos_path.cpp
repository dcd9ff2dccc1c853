// Placeholder until the path layer lands: separators only, one drive map.
#include "platform/dos_path.h"

#include <map>

namespace platform {
namespace {
struct Drive { std::string dir; bool cd = false; };
std::map<int, Drive>& drives() { static std::map<int, Drive> d; return d; }
} // namespace

std::string HostPath(std::string_view dos)
{
    std::string out;
    if (dos.size() >= 2 && dos[1] == ':') {
        int idx = (dos[0] | 0x20) - 'a';
        auto it = drives().find(idx);
        if (it == drives().end()) return {};
        out = it->second.dir;
        dos.remove_prefix(2);
        if (!dos.empty() && (dos[0] == '\\' || dos[0] == '/')) dos.remove_prefix(1);
        if (!out.empty() && out.back() != '/') out += '/';
    } else if (dos.size() >= 2 && dos[0] == '.' && (dos[1] == '\\' || dos[1] == '/')) {
        dos.remove_prefix(2);
    }
    for (char c : dos) out += (c == '\\') ? '/' : c;
    return out;
}

void SetDriveDirectory(int idx, const std::string& dir, bool isCd)
{
    if (dir.empty()) drives().erase(idx);
    else drives()[idx] = Drive{dir, isCd};
}
std::string DriveDirectory(int idx)
{
    auto it = drives().find(idx);
    return it == drives().end() ? std::string() : it->second.dir;
}
bool IsCdDrive(int idx)
{
    auto it = drives().find(idx);
    return it != drives().end() && it->second.cd;
}
void ClearDriveMap() { drives().clear(); }

} // namespace platform
