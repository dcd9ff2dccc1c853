// Draws a sprite system's picture from scratch: every visible sprite of the
// list that belongs to the system, with a pattern, in drawing order (priority,
// then sequence), clipped to the clip rectangle, onto a frame filled with fill.
// The incremental updates must leave the screen equal to this.
#pragma once

#include "engine/vss/rect.h"

#include <cstdint>
#include <vector>

class Sprite;
class VSS_System;

namespace testsupport {

std::vector<uint8_t> RenderFromScratch(const std::vector<Sprite*>& sprites, const VSS_System* system,
                                       const RectXYWH& clip, uint8_t fill);

} // namespace testsupport
