// Keyboard input layer: key state, key chords and the action mask.
#pragma once

#include <atomic>
#include <cstdint>

// Set by the input initialisation; while it is not 1 the shell swallows keys.
extern std::atomic<int32_t> KeyboardReady;

// A key went down (pressed = 1) or up (0), as a PC set-1 scan code with the
// extended keys folded. Returns non-zero when the input layer took the key.
int OnKeyEvent(int pressed, int scanCode);
