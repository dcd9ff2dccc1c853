// What the full-screen shows share: reading a resource whole, and the input
// that ends a show.
#pragma once

#include <cstdint>
#include <vector>

// The named resource read whole (a missing one is the resource layer's fatal
// error).
std::vector<uint8_t> ReadWholeResource(const char* name);

// Takes what input waits: a command event other than a cursor move, or a key
// press other than F1, ends the show (true). F1 calls the help hook; key
// releases and cursor moves go on.
bool ShowInputEnds();
