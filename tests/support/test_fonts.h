// Fonts for the text tests and the text benchmark, built with the font
// writer.
#pragma once

#include "support/font_writer.h"

#include <string>

namespace testsupport {

// "TEST": 128 glyphs, line height 5, line gap 2. Every glyph is 2 wide with
// spacing 1 in colour 7, except:
//   'A' 4 wide, spacing 1, colour 10 with a transparent pixel at (1, 1)
//   'B' 6 wide, spacing 2, colour 11
//   'C' 3 wide, spacing 1, colour 12
//   'Z' 0 wide, spacing 3
//   ' ' 3 wide, spacing 1, colour 5
vorn::test::FontDesc MakeTestFont();
// "TINY": 20 glyphs (no space glyph), glyph c is 1 wide with spacing 1 in
// colour c + 1, line height 3.
vorn::test::FontDesc MakeTinyFont();
// A font like a game's: 256 glyphs of widths 3 to 7 with shaded pixels and
// holes, line height 12, line gap 2.
vorn::test::FontDesc MakeBodyFont();

// A page of text for the body font: lines of words, some centred, with gaps.
std::string PageOfText(int lines);

} // namespace testsupport
