// The game's opening and closing sequences: the intro (the maker's logo
// movie, the slide show, the game's logo movie with its scripted texts and
// closing picture), the final sequence (the final logo movie, the final
// slide show and the credits roll) and the short credits picture. All are
// paced by the movie clock and read the intro archives, except the short
// credits, which use what the main flow has open.
//
// A logo script is a slide-movie script behind a preload list: resource
// names ended by zeros, closed by an empty name, at most 48; each is held as
// a shared file while the movie plays. A 49th name is the fatal error
// "Broken movie script <name>!".
#pragma once

#include <cstdint>

// The whole intro; slides 0 leaves the slide show out.
void PlayIntro(int32_t slides);
// The whole final sequence.
void PlayFinal();
// The short credits picture, until a key, a click or 30 movie ticks.
void PlayShortCredits();
// One logo movie on the screen the movie sprite system shows, its palette
// already the source: high 1 for the 640 by 480 movie, intro 1 for the
// intro's (with its closing picture). 1 when it ran to its end.
int32_t PlayLogoMovie(int32_t high, int32_t intro);
