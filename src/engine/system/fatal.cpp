#include "engine/system/fatal.h"

#include "common/cp866.h"
#include "engine/services.h"
#include "engine/system/system.h"
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTextSize = 384; // 383 characters and the end

struct FatalState {
    std::atomic<FatalHandler> handler{nullptr};
    std::atomic<void (*)()> cleanupHooks[static_cast<int>(FatalCleanupStep::Count)] = {};
    // How far the path has come; a fatal error raised behind one of these
    // points is one inside the fatal path.
    std::atomic<bool> inError{false};
    std::atomic<bool> inCleanup{false};
    std::atomic<bool> inExit{false};
};

FatalState& fatalState()
{
    static FatalState s;
    return s;
}

[[noreturn]] void PrintAndExit(const char* text)
{
    // The text is the game's code page; the terminal reads UTF-8.
    std::printf("FATAL ERROR: %s\n", Cp866ToUtf8(text ? text : "").c_str());
    std::fflush(stdout);
    std::_Exit(1);
}

} // namespace

void SetFatalCleanupHook(FatalCleanupStep step, void (*hook)())
{
    fatalState().cleanupHooks[static_cast<int>(step)].store(hook);
}

FatalHandler SetFatalHandler(FatalHandler handler) { return fatalState().handler.exchange(handler); }

void ThrowingFatalHandler(const std::string& formattedText) { throw FatalErrorException(formattedText); }

void FatalError(const char* message, const char* sourceFile, int line)
{
    FatalState& s = fatalState();
    char text[kTextSize];
    std::snprintf(text, sizeof text, "%s\nFile: %s, Line: %i", message ? message : " ", sourceFile ? sourceFile : "",
                  line);
    if (s.inError.load()) PrintAndExit(text);

    // The film being recorded is closed first, whatever the handler does; a
    // fatal error while it closes is one inside the fatal path.
    if (EngineServices* services = GetEngineServices()) {
        if (services->MissionRunning() == 1) {
            s.inError.store(true);
            services->CloseFilm(services->GetMissionSetup(), services->GetMissionResult());
            s.inError.store(false);
        }
    }
    if (FatalHandler h = s.handler.load()) h(text);
    s.inError.store(true);

    platform::ShowMessageBox("!GPF!", Cp866ToUtf8(text).c_str());
    FatalCleanup(text);
}

void FatalCleanup(const char* text)
{
    FatalState& s = fatalState();
    if (s.inCleanup.exchange(true)) PrintAndExit(text);
    s.inError.store(true);
    for (auto& slot : s.cleanupHooks) {
        if (auto hook = slot.load()) hook();
    }
    FatalExit(text);
}

void FatalExit(const char* text)
{
    FatalState& s = fatalState();
    if (s.inExit.exchange(true)) PrintAndExit(text);
    s.inError.store(true);
    s.inCleanup.store(true);
    ShutdownSystem();
    PrintAndExit(text);
}
