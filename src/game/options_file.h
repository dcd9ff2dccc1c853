// ".\r\vorn.opt": one line of extra options that the setup utility writes,
// read as the first words of the argument list.
#pragma once

inline constexpr const char* kOptionsFilePath = ".\\r\\vorn.opt";

// Builds the argument list: the program name, the words of ".\r\vorn.opt"
// when it exists, then the command-line words from the second on, a word
// beginning with "@" replaced by the words of the file it names (a host path,
// opened as given).
void ReadOptionsFile(int argc, const char* const* argv);
