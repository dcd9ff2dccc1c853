// What every painter of the mission's view shares: its sprites (hidden at
// creation, centred on their hot spot, parked at (-4000, 0) until the first
// paint), the world-to-screen placement, the shadow offset of an altitude
// and bounded copies of picture names.
#pragma once

#include "common/fixed.h"

#include <cstddef>
#include <cstdint>

class CSprite;
class SattView;
class VSS_Pattern;
class VSS_System;
class VStatusBar;

// A CSprite over the pattern: show counter -1, 4 grid cells, alignment (1, 1),
// corner at (-4000, 0); shown when show is set. Not yet in a sprite system.
CSprite* MakePainterSprite(VSS_Pattern* pattern, bool show);
// Shows or hides the sprite only when that changes its visibility.
void SetSpriteVisible(CSprite* sprite, bool visible);
// Removes the sprite from its system and deletes it (null: nothing).
void DropSprite(CSprite*& sprite);

// The rounded screen pixel of a world point (16.16) on the view's rotated
// screen.
void WorldToScreenPixel(const SattView* view, Fixed x, Fixed y, int32_t* outX, int32_t* outY);

// The shadow's displacement for an altitude: x = (a cos 45) >> 16 and
// y = -((a sin 45) >> 16), the products in 64 bits.
void ShadowOffsetOf(Fixed altitude, Fixed* outX, Fixed* outY);

// Copies at most size - 1 bytes of the name and always ends the copy.
void CopyPainterName(char* destination, size_t size, const char* name);

// The local player's status bar of the running mission, or null.
VStatusBar* MissionStatusBar();

// Frame n shown by a picture of count frames: n modulo count, 0 without
// frames.
inline uint32_t WrapFrame(uint32_t n, uint32_t count) { return count ? n % count : 0; }
