// The cells of the hub's one-line lists (film library, top-gun view, journal):
// `DrawListCell` renders a text into a row pattern's pixels, and
// `FormatPlayTime` writes a time in simulation steps as "mm:ss".
#pragma once

#include <cstddef>
#include <cstdint>

class MapPattern;
class TextPattern;

enum ListCellAlign : int32_t { kCellLeft = 0, kCellCentre = 1, kCellRight = 2 };

// A row pattern of width x height pixels of colour 0, its pixels from
// MemAlloc; FreeListRow gives them back with the pattern.
MapPattern* MakeListRow(int32_t width, int32_t height);
void FreeListRow(MapPattern* row);

// Sets the text pattern's text and copies it (transparently) into the row at
// column x: at most cellWidth wide, at most one line of the text's font high
// (`Font::TextHeight` of "1") and never past the text, the row or the row's
// left edge. Centred and right-aligned texts sit inside the cell by the width
// drawn; a text wider than the cell keeps its left part.
void DrawListCell(MapPattern* row, TextPattern* text, const char* s, int32_t x, int32_t cellWidth,
                  int32_t align);

// "%02i:%02i" of minutes = (t mod 388,800) / 6,480 and seconds =
// ((t mod 388,800) mod 6,480) / 108 in signed arithmetic: 108 steps to a
// second, the minutes restarting every hour; -108 reads "00:-1".
void FormatPlayTime(char* out, size_t size, int32_t steps);
