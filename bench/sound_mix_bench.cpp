// Mixing 16 resampled voices. The counter realtime_fraction is the CPU time
// spent per second of mixed sound (0.01 = one per cent of real time).
#include "engine/sound/voices.h"
#include "platform/audio_device.h"
#include "platform/headless/headless_audio.h"
#include "platform/periodic_timer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

std::vector<uint8_t> Tone(int frames, int channels, int bits)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < frames; ++i) {
        double s = std::sin(i * 0.05);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                // Eight-bit samples are unsigned around 128; the amplitude of 100 keeps them
                // within 28 to 228, so the cast cannot wrap.
                data.push_back(static_cast<uint8_t>(128 + 100 * s));
            } else {
                auto v = static_cast<int16_t>(20000 * s);
                // Low byte first: -20000 is 0xB1E0 and is stored as E0, B1.
                data.push_back(static_cast<uint8_t>(v & 0xFF));
                data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
            }
        }
    }
    return data;
}

// kIsRate divides the seconds of sound by the elapsed CPU time and kInvert turns the quotient
// over: 10 s of sound mixed in 0.1 s gives 0.01. Call it after the loop, when iterations() holds
// the final count.
void SetRealtimeCounter(benchmark::State& state, int framesPerIteration)
{
    double audioSeconds = static_cast<double>(state.iterations()) * framesPerIteration / platform::kAudioMixRate;
    state.counters["realtime_fraction"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The device alone: 16 looping buffers of every format at other rates.
void BM_MixSixteenBuffers(benchmark::State& state)
{
    platform::AudioDevice device;
    std::vector<int> ids;
    for (int i = 0; i < 16; ++i) {
        // Bit 0 of i picks stereo and bit 1 picks 8 bits, so four buffers in a row cover the four
        // formats: 16-bit mono, 16-bit stereo, 8-bit mono, 8-bit stereo.
        int channels = 1 + (i & 1);
        int bits = (i & 2) ? 8 : 16;
        auto data = Tone(22050, channels, bits);
        int id = device.CreateBuffer(channels, bits, static_cast<uint32_t>(data.size()));
        device.WriteBuffer(id, 0, data.data(), static_cast<uint32_t>(data.size()));
        // The rates run from 11025 to 48525, in steps of 2500.
        device.SetBufferFrequency(id, 11025 + 2500 * i);
        device.SetBufferVolume(id, -300 * (i % 5));
        device.SetBufferPan(id, -2000 + 250 * i);
        device.PlayBuffer(id, true);
        ids.push_back(id);
    }
    const int frames = static_cast<int>(state.range(0));
    // Two samples per frame, as the output is stereo: 512 frames need 1024 values.
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (auto _ : state) {
        device.Render(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    SetRealtimeCounter(state, frames);
}
BENCHMARK(BM_MixSixteenBuffers)->Arg(512)->Arg(2048);

// The whole voice layer on the headless device: 16 ring voices refilled by
// the 50 ms timer while they are mixed.
void BM_SixteenVoicesWithRefills(benchmark::State& state)
{
    // The headless switches have to be set before InitDirectSound looks for a device.
    platform::SetHeadless(true);
    platform::SetHeadlessAudioAvailable(true);
    if (InitDirectSound(22050, 16) != 0) {
        state.SkipWithError("no sound device");
        return;
    }
    // The requests below point into these vectors, so they have to stay alive and unchanged until
    // ShutdownDirectSound has run.
    std::vector<std::vector<uint8_t>> data;
    for (int i = 0; i < 16; ++i) data.push_back(Tone(44100, 1 + (i & 1), (i & 2) ? 8 : 16));
    for (int i = 0; i < 16; ++i) {
        VoiceRequest r;
        r.data = data[i].data();
        r.length = static_cast<uint32_t>(data[i].size());
        r.loopCount = -1;
        r.flags = VRF_LOOPING | VRF_SET_FREQUENCY | VRF_SET_VOLUME | VRF_SET_PAN | ((i & 1) ? VRF_STEREO : 0) |
                  ((i & 2) ? VRF_8BIT : 0);
        r.frequency = static_cast<uint32_t>(0x8000 + 0x2000 * i);
        r.volume = 20000 + 500 * i;
        r.pan = static_cast<uint32_t>(0x1000 * i);
        StartVoice(r);
    }
    for (auto _ : state) {
        platform::AdvanceHeadlessAudio(50);
        platform::ClearHeadlessAudioCapture();
    }
    // The 50 ms advanced per iteration are a twentieth of a second, hence the division by 20;
    // change the two together.
    SetRealtimeCounter(state, platform::kAudioMixRate / 20);
    ShutdownDirectSound();
}
BENCHMARK(BM_SixteenVoicesWithRefills);

} // namespace
