// Small pictures and gun descriptions for the units of the world's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace worldtest {

// A square run-time picture of `frames` frames, frame f drawn from seed
// colour + stride x f.
std::vector<uint8_t> SquarePicture(uint32_t size, int frames, int colour, int stride = 3);
// A gun description of `guns` guns flashing the named picture (one frame
// in, one out), one position per gun and matrix cell.
std::vector<uint8_t> FlashGuns(const std::string& flash, int guns, int cells);

} // namespace worldtest
