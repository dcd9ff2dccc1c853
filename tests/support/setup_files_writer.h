// Files the setup utility reads besides the game's own: a sound archive whose
// last 16 bytes place the sound test's sample.
#pragma once

#include <cstdint>
#include <vector>

namespace fixture {

// head, then the sample, then the 16-byte trailer (offset of the sample, its
// size, 8 bytes not read).
std::vector<uint8_t> SoundArchiveWithSample(const std::vector<uint8_t>& head, const std::vector<uint8_t>& sample);
// Only the trailer, with any offset and size.
std::vector<uint8_t> SampleTrailer(uint32_t offset, uint32_t size);
// Mono 16-bit samples, each a constant level for count samples.
std::vector<uint8_t> ConstantSample(int16_t level, int count);

} // namespace fixture
