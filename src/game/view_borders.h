// Small services of the mission view: the solid borders and bevelled edges
// around a shrunk view, the "-dp" load meter on the view's bottom line, the
// red-tinted palettes of the damage flash. They draw on the screen layer of
// the current mission's view; the mission run and SetViewSizeLevel call them.
#pragma once

#include <cstdint>
#include <vector>

// Priorities on the screen layer.
inline constexpr int32_t kBorderEdgePriority = 0x80010;
inline constexpr int32_t kBorderSolidPriority = 0x8000F;
inline constexpr int32_t kLoadMeterPriority = 0x90000;
inline constexpr int32_t kHiddenBorderX = -2048;
inline constexpr int32_t kHiddenBorderY = -100;
inline constexpr int32_t kLoadMeterCells = 55;

void CreateViewBorders();
// The borders around a view of w x h screen pixels centred on the screen;
// all hidden when the view is as wide as the screen.
void SetViewBorders(int32_t w, int32_t h);
void DeleteViewBorders();

// The load meter exists only with "-dp"; without it these do nothing.
void CreateLoadProgress();
// n of the 55 cells lit: the share done / total rounded to the nearest
// cell, 0 for a total of 0 or less.
void SetLoadProgress(int32_t total, int32_t done);
void PlaceLoadProgress();
void DeleteLoadProgress();

// The edge pixels of a w x h view, for each side (top, bottom, left, right)
// row by row: the sizes (w + 16) x 8, (w + 16) x 8, 8 x h and 8 x h.
std::vector<uint8_t> BorderEdgePixels(int side, int32_t w, int32_t h);
// The meter's 110 pixels for n lit cells.
void FillLoadMeter(uint8_t* pixels, int32_t total, int32_t done);

// A red-tinted copy of a 768-byte palette (components 0 to 255) at a level.
void MakeTintPalette(int32_t level, const uint8_t* source, uint8_t* destination);

// What the borders and the meter show now (tests).
struct ViewBorderSprites;
const ViewBorderSprites* CurrentViewBorders();
