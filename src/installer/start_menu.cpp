/*
 * Turns one menu entry into three freedesktop files: the text builders make the contents and
 * WriteMenuEntry stores them below the two given base directories. Encoded group and title names
 * tie the files together, since the menu refers to the others by file name. No state is kept
 * between calls; the entries on disk are the record of a group, so its menu is rebuilt from a
 * directory scan each time.
 */
#include "installer/start_menu.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <system_error>

#include "platform/file_replace.h"

namespace installer {
namespace fs = std::filesystem;
namespace {

bool WriteText(const fs::path& file, const std::string& text)
{
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return platform::WriteFileReplacing(
        file.string(), std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// One pass over the input, so the "&" of an entity just written is not escaped again.
std::string XmlEscape(std::string_view s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Only an absolute path counts: a relative or empty variable falls back to HOME, and an unusable
// HOME gives an empty string, which WriteMenuEntry refuses.
std::string XdgHome(const char* variable, const char* fallback)
{
    const char* v = std::getenv(variable);
    if (v && v[0] == '/') return v;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/" + fallback;
}

} // namespace

// The underscore is encoded too, so different names never share an encoded form: "A B" gives
// "A_20B", while "A_20B" gives "A_5F20B".
std::string MenuFileName(std::string_view name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += ch;
        } else {
            out += '_';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string EscapeDesktopValue(std::string_view value)
{
    std::string out;
    // The index is kept because only a blank at the very start is escaped; desktop file readers
    // skip blanks after "=".
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == ' ' && i == 0) out += "\\s";
        else out += c;
    }
    return out;
}

std::string QuoteExecArgument(std::string_view argument)
{
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    std::string out;
    if (quote) out += '"';
    for (char c : argument) {
        if (c == '%') out += "%%";
        else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) (out += '\\') += c;
        else out += c;
    }
    if (quote) out += '"';
    return out;
}

std::string DesktopEntryText(const MenuEntry& e)
{
    // Two layers of escaping, in this order: a\b is first quoted as "a\\b", then the value
    // escaping below doubles its backslashes again to four.
    std::string exec;
    for (const std::string& word : e.exec) {
        if (!exec.empty()) exec += ' ';
        exec += QuoteExecArgument(word);
    }
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + EscapeDesktopValue(e.title.empty() ? e.group : e.title) + "\n";
    text += "Exec=" + EscapeDesktopValue(exec) + "\n";
    if (!e.workingDirectory.empty()) text += "Path=" + EscapeDesktopValue(e.workingDirectory) + "\n";
    if (!e.icon.empty()) text += "Icon=" + EscapeDesktopValue(e.icon) + "\n";
    text += "Terminal=false\n";
    return text;
}

std::string DirectoryEntryText(std::string_view group)
{
    return "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" + EscapeDesktopValue(group) + "\n";
}

std::string MergedMenuText(std::string_view group, const std::vector<std::string>& desktopFiles)
{
    const std::string id = "dravel-" + MenuFileName(group);
    std::string text =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n";
    text += "    <Name>" + XmlEscape(id) + "</Name>\n";
    text += "    <Directory>" + XmlEscape(id) + ".directory</Directory>\n    <Include>\n";
    for (const std::string& f : desktopFiles) text += "      <Filename>" + XmlEscape(f) + "</Filename>\n";
    text += "    </Include>\n  </Menu>\n</Menu>\n";
    return text;
}

std::string XdgDataHome() { return XdgHome("XDG_DATA_HOME", ".local/share"); }
std::string XdgConfigHome() { return XdgHome("XDG_CONFIG_HOME", ".config"); }

bool WriteMenuEntry(const MenuEntry& entry, const std::string& dataHome, const std::string& configHome)
{
    if (dataHome.empty() || configHome.empty() || entry.exec.empty()) return false;
    const std::string groupId = "dravel-" + MenuFileName(entry.group);
    const fs::path applications = fs::path(dataHome) / "applications";
    const std::string fileName = groupId + "-" + MenuFileName(entry.title) + ".desktop";
    bool ok = WriteText(applications / fileName, DesktopEntryText(entry));
    // The write stands left of "&& ok" so that it runs even when an earlier one failed.
    ok = WriteText(fs::path(dataHome) / "desktop-directories" / (groupId + ".directory"),
                   DirectoryEntryText(entry.group)) && ok;

    // The menu lists every entry of the group made so far.
    std::vector<std::string> files;
    std::error_code ec;
    // The new entry must be on disk by now, as the scan finds it there along with the older ones.
    // If the directory cannot be opened, the list stays empty.
    for (fs::directory_iterator it(applications, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The hyphen ends the group part: encoded names hold none, so group "A" does not take in
        // files of group "AB" or "A-B".
        if (name.starts_with(groupId + "-") && name.ends_with(".desktop")) files.push_back(name);
    }
    // Directory order is unspecified; sorting gives the same menu text for the same files.
    std::sort(files.begin(), files.end());
    ok = WriteText(fs::path(configHome) / "menus" / "applications-merged" / (groupId + ".menu"),
                   MergedMenuText(entry.group, files)) && ok;
    return ok;
}

} // namespace installer
