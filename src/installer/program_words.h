// Command lines of the install script: the words of a line, and whether its
// first word names one of the three programs that are installed beside dravel.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// Words split at blanks; a double quote starts or ends a part in which
// blanks belong to the word (the quotes themselves are dropped).
std::vector<std::string> SplitWords(std::string_view line);

// "vorngame", "mendrel" or "dravel" when the word's last name is one of them,
// with or without ".exe", in any letter case; nullopt otherwise.
std::optional<std::string> OurProgramName(std::string_view word);

// A DOS or host path as a host path: "\" becomes "/".
std::string SlashPath(std::string_view path);

} // namespace installer
