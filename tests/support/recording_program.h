// A stand-in program for tests that start other programs: a small shell
// script that records its working directory and its arguments, so a test can
// check exactly what a program was started with.
#pragma once

#include <string>
#include <vector>

// Writes an executable script at path; when it runs, it writes its working
// directory and then each of its arguments (argv[1] on), each ended by a zero
// byte, to recordPath, and exits with 0.
void WriteRecordingProgram(const std::string& path, const std::string& recordPath);

// What the script recorded: the working directory first, then the arguments.
// Empty when it has not run.
std::vector<std::string> ReadRecording(const std::string& recordPath);
