// What every front-end screen waits on: palette fades paced by a tick word
// that a timer slot advances, a grey copy of the palette, and the F1 hook.
#pragma once

#include <atomic>
#include <cstdint>

// The F1 hook of the menus, rooms and screens: returns at once.
void ShowHelpScreen();

// Fades the game palette over n + 1 levels, one for each time the tick word
// (advanced by a timer slot on the timer thread) becomes non-zero; the word
// is cleared before the first and after every level. Direction 1 fades in
// (0 up to 256), any other value out. An n below 1 counts as 1; the last
// level is exactly 256 or 0. The wait reaches no poll point, so no soft timer
// runs during a fade.
void RunPaletteFade(int32_t steps, int32_t direction, std::atomic<int32_t>* tickWord);

// Writes count grey RGB triples (8-bit components) into destination from the
// game palette's source table (6-bit components): grey = (3r + 2g + b) / 6 of
// the components times 4. Stops at the end of the source table.
void MakeGreyPalette(uint8_t* destination, int32_t count);
