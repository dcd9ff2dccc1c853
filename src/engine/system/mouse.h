// Mouse input: cursor, buttons and the emulated keys.
#pragma once

#include <cstdint>

// Event bits: 1 movement (dx, dy summed), 2/4 left down/up, 8/16 right
// down/up, 32/64 middle down/up; a button event carries dx = dy = 0.
void OnMouseEvent(uint32_t eventBits, int dx, int dy);
