/*
 * Checks how a fatal error is worded, what runs before the program ends, and in which order. Tests
 * that only need the text install a throwing handler, so FatalError comes back as an exception
 * that Text() catches. Tests of the real ending clear that handler inside EXPECT_EXIT, whose
 * statement runs in a child process, so hooks and handlers changed there do not reach the parent.
 * A fake set of engine services stands in for the mission and film side, and its callbacks are
 * used to observe or to disturb the fatal path.
 */
#include "engine/shell/shell.h"
#include "engine/system/engine_context.h"
#include "engine/system/fatal.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "platform/headless/headless_window.h"
#include "platform/periodic_timer.h"
#include "support/fake_engine_services.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Made-up addresses that are compared but not dereferenced here; they differ so that swapped
// arguments would be noticed.
struct MissionParams* const kParams = reinterpret_cast<MissionParams*>(0x1000);
struct MissionResult* const kResult = reinterpret_cast<MissionResult*>(0x2000);

class FatalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        // The fixture's context already exists at this point and outlives TearDown, so the handler
        // is both installed and put back while that context is alive.
        previous_ = SetFatalHandler(ThrowingFatalHandler);
    }
    void TearDown() override { SetFatalHandler(previous_); }

    // Gives the complete fatal text. Should FatalError come back without throwing, the marker
    // string makes the comparison fail with a readable value.
    std::string Text(const char* message, const char* file, int line)
    {
        try {
            FatalError(message, file, line);
        } catch (const FatalErrorException& e) {
            return e.what();
        }
        return "(returned)";
    }

    ScopedEngineContext context_;
    FatalHandler previous_ = nullptr;
};

TEST_F(FatalTest, TextNamesMessageModuleAndLine)
{
    EXPECT_EQ(Text("Stack underflow!", ".\\system\\stack_m", 57), "Stack underflow!\nFile: .\\system\\stack_m, Line: 57");
    // A null message turns into one space and a null file into nothing, while the line number
    // keeps its sign.
    EXPECT_EQ(Text(nullptr, "vscr_win", -3), " \nFile: vscr_win, Line: -3");
    // Percent signs must come out unchanged: the message is text, not a format string.
    EXPECT_EQ(Text("%s%n%d", nullptr, 0), "%s%n%d\nFile: , Line: 0");
    std::string longMessage(500, 'm');
    std::string text = Text(longMessage.c_str(), "x", 1);
    // The limit of 383 bytes applies to the whole text, so a message of 500 letters pushes out the
    // file and line part altogether.
    EXPECT_EQ(text.size(), 383u);
    EXPECT_EQ(text, std::string(383, 'm'));
}

// Death tests end in a fresh process; their standard output is sent to
// standard error, where the death test can see it.
void ToStderr() { ::dup2(2, 1); }

TEST_F(FatalTest, FatalErrorShowsTheBoxAndEndsWithExitCodeOne)
{
    // The box text comes first, then the line on standard output. The expected text is a regular
    // expression, so four backslashes in the source match a single one, and the closing $ allows
    // nothing after the line.
    EXPECT_EXIT(
        {
            ToStderr();
            SetFatalHandler(nullptr);
            InitSystem(0, 9, 0xFF);
            FatalError("Resource/file GAME.Pal not found!", "mem_res\\fileres", 233);
        },
        ::testing::ExitedWithCode(1),
        "!GPF!: Resource/file GAME.Pal not found!\nFile: mem_res\\\\fileres, Line: 233\n"
        "FATAL ERROR: Resource/file GAME.Pal not found!\nFile: mem_res\\\\fileres, Line: 233\n$");
}

TEST_F(FatalTest, TheLineOnTheStandardOutputIsUtf8LikeTheBox)
{
    // "\x8f\xe0\xa8" is three Cyrillic letters in the game's code page.
    EXPECT_EXIT(
        {
            ToStderr();
            SetFatalHandler(nullptr);
            InitSystem(0, 9, 0xFF);
            FatalError("\x8f\xe0\xa8!", "vornmisc", 7);
        },
        ::testing::ExitedWithCode(1),
        "!GPF!: \xd0\x9f\xd1\x80\xd0\xb8!\nFile: vornmisc, Line: 7\n"
        "FATAL ERROR: \xd0\x9f\xd1\x80\xd0\xb8!\nFile: vornmisc, Line: 7\n$");
}

TEST_F(FatalTest, CleanupStepsRunInOrderBeforeTheExit)
{
    // The hooks are set in a different order from the one expected, which shows that the step
    // decides the order and not the registration. The leading ^ also shows that FatalCleanup
    // prints no box text first.
    EXPECT_EXIT(
        {
            ToStderr();
            SetFatalHandler(nullptr);
            SetFatalCleanupHook(FatalCleanupStep::MemoryPool, [] { std::fputs("pool ", stderr); });
            SetFatalCleanupHook(FatalCleanupStep::SoundArchive, [] { std::fputs("archive ", stderr); });
            SetFatalCleanupHook(FatalCleanupStep::ColorTables, [] { std::fputs("colours ", stderr); });
            SetFatalCleanupHook(FatalCleanupStep::SoundSystem, [] { std::fputs("sound ", stderr); });
            FatalCleanup("Could not allocate 64 bytes");
        },
        ::testing::ExitedWithCode(1), "^colours sound archive pool FATAL ERROR: Could not allocate 64 bytes\n$");
}

TEST_F(FatalTest, FatalErrorInsideTheFatalPathPrintsItsLineAndExits)
{
    // The outer error has shown its box before cleanup reaches the sound step. The inner one then
    // shows no second box: it prints its own line and exits, so the outer FATAL ERROR line does
    // not appear.
    EXPECT_EXIT(
        {
            ToStderr();
            SetFatalHandler(nullptr);
            SetFatalCleanupHook(FatalCleanupStep::SoundSystem, [] { FatalError("inner", "SOUND\\WIN\\nt_snd", 9); });
            FatalError("outer", "vornmisc", 1);
        },
        ::testing::ExitedWithCode(1),
        "!GPF!: outer\nFile: vornmisc, Line: 1\nFATAL ERROR: inner\nFile: SOUND\\\\WIN\\\\nt_snd, Line: 9\n$");

    // The film is closed before the box is shown, so an error raised there leaves only its own
    // line, with no trace of the outer one.
    EXPECT_EXIT(
        {
            ToStderr();
            SetFatalHandler(nullptr);
            FakeEngineServices services;
            services.missionRunning = 1;
            services.onCloseFilm = [] { FatalError("film", "vorn_mp", 2); };
            FatalError("outer", "vornmisc", 1);
        },
        ::testing::ExitedWithCode(1), "^FATAL ERROR: film\nFile: vorn_mp, Line: 2\n$");
}

TEST_F(FatalTest, FilmIsClosedOnlyWhileAMissionRuns)
{
    FakeEngineServices services;
    services.missionSetup = kParams;
    services.missionResult = kResult;
    // Only the value 1 counts as a running mission; 2 is as good as 0 here.
    for (int32_t running : {0, 2}) {
        services.missionRunning = running;
        Text("x", "y", 1);
        EXPECT_EQ(services.closeFilmCalls.load(), 0) << running;
    }
    // Closed before a test's handler takes over, with the run's records.
    services.missionRunning = 1;
    EXPECT_EQ(Text("x", "y", 1), "x\nFile: y, Line: 1");
    EXPECT_EQ(services.closeFilmCalls.load(), 1);
    EXPECT_EQ(services.closedParams, kParams);
    EXPECT_EQ(services.closedResult, kResult);
    // Standard output is not redirected this time, so the pattern sees just standard error: the
    // film message must come before the box.
    EXPECT_EXIT(
        {
            SetFatalHandler(nullptr);
            services.missionRunning = 1;
            services.onCloseFilm = [&] {
                if (services.closedParams == kParams && services.closedResult == kResult)
                    std::fputs("film closed\n", stderr);
            };
            FatalError("Lack of player spots!", "vorn_l", 5);
        },
        ::testing::ExitedWithCode(1), "^film closed\n!GPF!: Lack of player spots!");
}

// Has no fixture, because the throwing handler must not be in place; the context and the services
// are built inside the child instead. The pattern has no leading ^, so the box text may come
// before the line.
TEST(FatalThreaded, FatalErrorOnTheGameThreadEndsTheProgram)
{
    platform::SetHeadless(true);
    EXPECT_EXIT(
        {
            ToStderr();
            ScopedEngineContext context;
            FakeEngineServices services;
            services.gameMain = [](int, char**) {
                InitSystem(0, 9, 0xFF);
                FatalError("Max. bodies!", "VOS\\plane", 77);
                return 0;
            };
            WinMain("");
        },
        ::testing::ExitedWithCode(1), "FATAL ERROR: Max. bodies!\nFile: VOS\\\\plane, Line: 77\n$");
}

} // namespace
