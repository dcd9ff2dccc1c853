// Modal message boxes with an OK button. Texts are UTF-8.
#pragma once

namespace platform {

// Shows the box and waits until it is closed. On the headless backend the
// caption and text go to standard error and nothing waits. A box asked for on
// another thread than the main window's is shown by the main window's pump,
// owned by the window, while the caller waits.
void ShowMessageBox(const char* caption, const char* text);

// The main window routes boxes to its own thread while it exists; the router
// returns false when it cannot show the box (the caller then shows one of its
// own without an owner).
using MessageBoxRouter = bool (*)(void* context, const char* caption, const char* text);
void SetMessageBoxRouter(MessageBoxRouter router, void* context);

} // namespace platform
