/*
 * Writes a shell script that records how it was started, and splits its record back into strings.
 * The zero byte after each part lets arguments hold spaces or newlines.
 */
#include "recording_program.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Single quotes for the shell, for a path that the script names.
std::string Quoted(const std::string& s)
{
    // A quote inside closes the string, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

void WriteRecordingProgram(const std::string& path, const std::string& recordPath)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    // The record is written under a .part name and then renamed, so a waiting test never sees half
    // of it. printf repeats its format for each argument.
    out << "#!/bin/sh\n"
        << "tmp=" << Quoted(recordPath + ".part") << "\n"
        << "printf '%s\\0' \"$PWD\" \"$@\" > \"$tmp\"\n"
        << "mv \"$tmp\" " << Quoted(recordPath) << "\n";
    // Closed first, so the script is complete on disk and no longer open for writing when it is
    // started.
    out.close();
    chmod(path.c_str(), 0755);
}

std::vector<std::string> ReadRecording(const std::string& recordPath)
{
    std::ifstream in(recordPath, std::ios::binary);
    if (!in)
        return {};
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> parts;
    size_t start = 0;
    // An empty argument is kept as an empty string; bytes after the last zero are dropped.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '\0') {
            parts.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}
