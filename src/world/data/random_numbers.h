// The world's two random sources. SyncRandom draws nothing: it is a function
// of the frame counter and the game seed, the same on every machine and in a
// film's replay, for everything that changes the simulation (within one step
// a range always gives the same number). FreeRandom runs on the local clock
// and a call counter, for what only this machine shows or plays.
#pragma once

#include <cstdint>

// lo + ((frame counter + seed) mod (hi - lo + 1)), unsigned 32-bit; a range
// that wraps to 0 (hi = lo - 1) gives lo.
int32_t SyncRandom(int32_t lo, int32_t hi);
// lo + ((GetTimeMs() + calls) mod (hi - lo + 1)); the program's call
// counter then grows by one.
int32_t FreeRandom(int32_t lo, int32_t hi);
