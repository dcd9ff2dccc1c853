/*
 * Splits a command line into an argument vector and joins one back into a line. Quotes are
 * ordinary characters in both directions, so an argument that contains a blank comes back as
 * several words.
 */
#include "engine/shell/shell.h"

#include <cstring>

namespace {
constexpr char kProgramName[] = "VORN_WIN";

bool IsSeparator(unsigned char b) { return b >= 1 && b <= 32; }
} // namespace

void BuildArgumentVector(const char* commandLine, ArgumentVector& out)
{
    if (!commandLine) commandLine = "";
    const size_t length = std::strlen(commandLine);
    // The texts take at most 9 bytes for the program name plus length + 1, so the buffer never
    // grows and the entries stay valid: "a b" needs 9 + 4 = 13.
    out.buffer.assign(length + 256, 0);
    for (char*& e : out.entries) e = nullptr;

    char* buffer = out.buffer.data();
    std::memcpy(buffer, kProgramName, sizeof kProgramName);
    out.entries[0] = buffer;
    out.count = 1;
    size_t at = sizeof kProgramName;

    size_t i = 0;
    // Words beyond entry 31 are dropped, which leaves entries[32] null.
    while (out.count < ArgumentVector::kMaxEntries) {
        while (i < length && IsSeparator(static_cast<unsigned char>(commandLine[i]))) ++i;
        if (i >= length) break;
        out.entries[out.count++] = buffer + at;
        while (i < length && !IsSeparator(static_cast<unsigned char>(commandLine[i]))) buffer[at++] = commandLine[i++];
        buffer[at++] = '\0';
    }
}

std::string CommandLineFromArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}
