// The one fatal-error path of the game.
#pragma once

#include <stdexcept>
#include <string>

// Closes the film being recorded while a mission runs, shows "!GPF!" with
// "<message>\nFile: <sourceFile>, Line: <line>" (at most 383 characters; a
// null message reads as one blank), cleans up and ends the process with exit
// code 1. sourceFile is the module name the caller reports (for example
// ".\\system\\stack_m"). A fatal error raised while the fatal path runs
// prints its own line and ends the process at once.
[[noreturn]] void FatalError(const char* message, const char* sourceFile, int line);
// Frees what must be freed before exiting, then FatalExit.
[[noreturn]] void FatalCleanup(const char* text);
// ShutdownSystem, "FATAL ERROR: <text>\n" to standard output, exit code 1.
[[noreturn]] void FatalExit(const char* text);

// The steps FatalCleanup runs, in this order; each subsystem installs its own
// step when it starts and removes it (nullptr) when it stops.
enum class FatalCleanupStep { ColorTables, SoundSystem, SoundArchive, MemoryPool, Count };
void SetFatalCleanupHook(FatalCleanupStep step, void (*hook)());

// Tests replace what happens once the fatal text is known (the film of a
// running mission is already closed then). The default handler runs the real
// path (message box, cleanup, exit). A test handler may throw
// FatalErrorException to unwind back into the test; one that returns lets the
// real path go on.
using FatalHandler = void (*)(const std::string& formattedText);
FatalHandler SetFatalHandler(FatalHandler handler);

struct FatalErrorException : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A ready test handler: throws FatalErrorException with the formatted text.
void ThrowingFatalHandler(const std::string& formattedText);
