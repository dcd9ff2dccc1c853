#include "engine/system/fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

void (*g_cleanupHooks[static_cast<int>(FatalCleanupStep::Count)])() = {};
std::atomic<FatalHandler> g_handler{nullptr};

} // namespace

void SetFatalCleanupHook(FatalCleanupStep step, void (*hook)())
{
    g_cleanupHooks[static_cast<int>(step)] = hook;
}

FatalHandler SetFatalHandler(FatalHandler handler)
{
    return g_handler.exchange(handler);
}

void ThrowingFatalHandler(const std::string& formattedText)
{
    throw FatalErrorException(formattedText);
}

void FatalError(const char* message, const char* sourceFile, int line)
{
    char text[384];
    std::snprintf(text, sizeof text, "%s\nFile: %s, Line: %i", message ? message : " ",
                  sourceFile ? sourceFile : "", line);
    if (FatalHandler h = g_handler.load()) {
        h(text);
    }
    std::fprintf(stderr, "!GPF!: %s\n", text);
    FatalCleanup(text);
}

void FatalCleanup(const char* text)
{
    for (auto hook : g_cleanupHooks) {
        if (hook) hook();
    }
    FatalExit(text);
}

void FatalExit(const char* text)
{
    std::printf("FATAL ERROR: %s\n", text);
    std::fflush(stdout);
    std::_Exit(1);
}
