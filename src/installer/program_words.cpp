/*
 * Pure string helpers that return fresh strings, touch no file and keep no state, so they can be
 * called in any order.
 */
#include "installer/program_words.h"

namespace installer {

std::vector<std::string> SplitWords(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Even an empty pair of quotes starts a word: a "" b gives three words, the middle one
            // empty.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::optional<std::string> OurProgramName(std::string_view word)
{
    const size_t slash = word.find_last_of("\\/:");
    std::string name(slash == std::string_view::npos ? word : word.substr(slash + 1));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The size test keeps a bare ".exe" whole, and lower-casing has come first, so
    // "C:\GAMES\DRAVEL.EXE" gives "dravel".
    if (name.size() > 4 && name.ends_with(".exe")) name.resize(name.size() - 4);
    if (name == "vorngame" || name == "mendrel" || name == "dravel") return name;
    return std::nullopt;
}

std::string SlashPath(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

} // namespace installer
