// The applications-menu group that the install script's Start Menu command
// makes: freedesktop "dravel-<group>-<title>.desktop" entries, the group's
// "dravel-<group>.directory" and a merged "dravel-<group>.menu" that lists
// every entry of the group.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace installer {

struct MenuEntry {
    std::string group;            // the group's name as shown
    std::string title;            // the entry's name as shown
    std::vector<std::string> exec; // program path, then its arguments
    std::string icon;             // a file, or empty
    std::string workingDirectory;
};

// A name made safe for a file name: ASCII letters and digits stay, every
// other byte becomes "_" and its two hex digits.
std::string MenuFileName(std::string_view name);
// A string value of a desktop file: backslash, line feed, tab, carriage
// return and a leading blank escaped.
std::string EscapeDesktopValue(std::string_view value);
// One argument of an Exec line: quoted where it holds a reserved character,
// "%" doubled (before the value's own escaping).
std::string QuoteExecArgument(std::string_view argument);

std::string DesktopEntryText(const MenuEntry& entry);
std::string DirectoryEntryText(std::string_view group);
std::string MergedMenuText(std::string_view group, const std::vector<std::string>& desktopFiles);

// Where the files go: $XDG_DATA_HOME (else ~/.local/share) and
// $XDG_CONFIG_HOME (else ~/.config); empty when neither it nor HOME is set.
std::string XdgDataHome();
std::string XdgConfigHome();

// Writes the entry, the group's directory file and its menu. false when a
// file could not be written.
bool WriteMenuEntry(const MenuEntry& entry, const std::string& dataHome, const std::string& configHome);

} // namespace installer
