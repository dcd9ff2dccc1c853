// The start-up shell: the program's main path on the main thread, the game
// thread, the window procedure and the mouse drain.
#pragma once

#include "engine/shell/shell_state.h"

#include <cstdint>
#include <string>

// The title of the main window and the caption of the shell's own messages.
inline constexpr const char* kMainWindowTitle = "VORN for Windows 95";

// Opens the main window and the display (640 x 480), sets up the mouse,
// builds the argument vector from commandLine, runs GameMain on the game
// thread and pumps the window's events until GameMain has returned; then
// waits for the game thread and releases the display, the mouse and the
// window. Returns GameMain's result, the exit code. When the window or the
// display mode cannot be made it shows a message and ends the process with
// exit code 1.
int WinMain(const char* commandLine);

// The game thread's entry: GameMain with the argument vector, then the quit
// flag and a wake-up for the main thread. The parameter is ignored.
int GameThreadMain(void* parameter);

// The window procedure (main thread).
intptr_t MainWindowProc(platform::WindowMessage message, uintptr_t wParam, intptr_t lParam);

// Drains the mouse device into the input layer: every button record at once,
// then the movement of the whole drain as one event.
void ReadMouseBuffer();

// Splits commandLine into words at the bytes 1 to 32 (no quoting) behind the
// entry "VORN_WIN"; at most 32 entries.
void BuildArgumentVector(const char* commandLine, ArgumentVector& out);

// The command line a host program was given: its arguments behind the
// program name, joined by single blanks.
std::string CommandLineFromArguments(int argc, char** argv);

ShellState& Shell();
