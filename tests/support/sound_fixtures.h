// Sound fixtures: ripped CD tracks written through libsndfile, and raw PCM
// sample data as the game's sound resources hold it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

enum class TrackFormat { Wav, Flac, Ogg };

// Frames of 16-bit PCM, interleaved when channels is 2.
std::vector<int16_t> ConstantFrames(int frames, int channels, int16_t value);
// A sine tone of the given amplitude and frequency at the rate.
std::vector<int16_t> ToneFrames(int frames, int channels, int rate, double hz, double amplitude);

// Writes the frames as a sound file; false when libsndfile cannot.
bool WriteSoundFile(const std::string& path, TrackFormat format, int rate, int channels,
                    const std::vector<int16_t>& frames);

// Raw resource data: 16-bit little-endian PCM, and 8-bit unsigned PCM.
std::vector<uint8_t> Pcm16Bytes(const std::vector<int16_t>& values);
std::vector<uint8_t> Pcm8Bytes(const std::vector<int16_t>& values);

} // namespace fixtures
