// The setup utility's own small voice engine: 16 voices on the platform's
// sound device, each kept filled by a mixer step every 30 milliseconds on the
// device's timer thread. The sound test (test_fx.h) plays through it.
//
// One lock guards the voices for the mixer step and every call; end callbacks
// run after it is released, on the thread that caused them (the timer thread
// for the mixer step's events).
#pragma once

#include <cstdint>
#include <functional>

// Its own namespace: the game engine's voices have functions of the same names.
namespace setup_sound {

inline constexpr int kSetupVoiceCount = 16;
inline constexpr uint32_t kStreamRingBytes = 8192;

// `SampleDesc` flag bits; the others are not read.
enum SampleFlags : uint32_t {
    kSampleStereo = 0x10,      // else mono
    kSample8Bit = 0x20,        // else 16-bit
    kSampleLoop = 0x40,
    kSampleVolume = 0x100,     // apply the volume
    kSamplePan = 0x200,        // apply the pan
    kSampleFrequency = 0x400,  // apply the frequency
    kSampleStreamed = 0x2000,  // through a ring buffer
};

// End events given to the end callback.
enum SampleEvent : int {
    kSampleDataWritten = 0,  // the last data has been written
    kSampleFinished = 2,     // the voice has finished and is free again
};

// The description of a sound; the data must stay valid while the voice plays.
struct SampleDesc {
    const uint8_t* data = nullptr;
    uint32_t size = 0;           // bytes
    int32_t loopCount = 0;       // times the loop section plays, -1 endlessly
    int32_t volume = 32767;      // 0 to 32767 (full)
    int32_t id = 0;              // the caller's
    // Called with (0, event, voice index).
    std::function<void(int, int, int)> endCallback;
    uint32_t flags = 0;
    uint32_t loopStart = 0;      // bytes, streamed looping voices
    uint32_t loopLength = 0;
    int32_t frequency = 65536;   // 16.16 factor of the engine rate
    int32_t pan = 32768;         // 0 left to 65535 right
};

// The device values the voice settings become.
// Hundredths of a decibel: -((32767 - volume) x 3000) / 32767, truncating.
int32_t VoiceVolumeToDb(int32_t volume);
// Hundredths of a decibel: pan x 6000 / 65535 - 3000.
int32_t VoicePanToDb(int32_t pan);
// Hertz: rate x factor / 65536, kept within 100 to 100,000.
uint32_t VoiceFrequencyToHz(int32_t rate, int32_t factor);

// Opens the sound device and starts the mixer step; 0, or -1 when no device
// opens. bits is the output depth asked for (the device mixes in 16 bits).
int StartSetupSound(int rate, int bits);
// Stops the mixer step and every voice and closes the device.
void StopSetupSound();
// The first free voice starts playing the description: its index, or -1 when
// all 16 are in use, the engine is not started or its buffer cannot be made.
int StartVoice(const SampleDesc& desc);
// Stops the voice and frees it (no callback).
void StopVoice(int index);
// Store the value and apply it; nothing for a free voice.
void SetVoiceVolume(int index, int32_t volume);
void SetVoicePan(int index, int32_t pan);
void SetVoiceFrequency(int index, int32_t frequency);
// True while the voice is in use.
bool VoiceInUse(int index);

// One mixer step, as the timer runs it (tests call it through the headless
// device's timer).
void SetupMixerStep();

} // namespace setup_sound
