/*
 * Generates 16-bit sample values, stores them as audio files, or turns them into raw bytes. The
 * generators return interleaved values that either the file writer or the byte converters can
 * take, and no state is kept between calls.
 */
#include "support/sound_fixtures.h"

#include <sndfile.h>

#include <cmath>

namespace fixtures {

std::vector<int16_t> ConstantFrames(int frames, int channels, int16_t value)
{
    return std::vector<int16_t>(static_cast<size_t>(frames) * channels, value);
}

std::vector<int16_t> ToneFrames(int frames, int channels, int rate, double hz, double amplitude)
{
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        // The phase comes from the frame index, and each channel gets the same value. The
        // amplitude is in sample units and must fit 16 bits.
        auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c) out.push_back(v);
    }
    return out;
}

bool WriteSoundFile(const std::string& path, TrackFormat format, int rate, int channels,
                    const std::vector<int16_t>& frames)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    switch (format) {
    case TrackFormat::Wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case TrackFormat::Flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    case TrackFormat::Ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    }
    if (!sf_format_check(&info)) return false;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    // libsndfile counts frames, not values: six values in two channels are three frames.
    sf_count_t count = static_cast<sf_count_t>(frames.size() / channels);
    bool ok = sf_writef_short(file, frames.data(), count) == count;
    // Closing comes first so that the file is closed even after a short write.
    return sf_close(file) == 0 && ok;
}

std::vector<uint8_t> Pcm16Bytes(const std::vector<int16_t>& values)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(values.size() * 2);
    for (int16_t v : values) {
        // Low byte first: -2 is 0xFFFE and becomes FE FF.
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
}

std::vector<uint8_t> Pcm8Bytes(const std::vector<int16_t>& values)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(values.size());
    // Keeps the high byte and shifts it to unsigned: -32768 gives 0, 0 gives 128 and 32767 gives
    // 255.
    for (int16_t v : values) bytes.push_back(static_cast<uint8_t>((v >> 8) + 128));
    return bytes;
}

} // namespace fixtures
