// The sound device: sound buffers mixed in software into one 16-bit stereo
// output at the mixing rate, plus one music stream (the CD's tracks). The
// SDL backend plays the mix through an SDL audio device; the headless backend
// renders it into a buffer that tests read.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

constexpr int kAudioMixRate = 22050;
constexpr int kAudioMaxBuffers = 32;

// Attenuation in hundredths of a decibel (0 = full level) as an amplitude.
double AttenuationToAmplitude(int32_t hundredthsDb);

// A source of 16-bit interleaved frames at its own rate, pulled by the mixer
// on the device's thread.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual int Channels() const = 0;
    virtual int Rate() const = 0;
    // Reads up to frames frames into out (frames x Channels() values);
    // returns the frames read, fewer (0) once the stream is over.
    virtual int Read(int16_t* out, int frames) = 0;
};

class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Buffers. channels 1 or 2, bits 8 (unsigned) or 16 (signed), bytes a
    // whole number of frames. Returns the buffer's id, -1 when none is free
    // or the format is not supported. A new buffer holds silence, plays at
    // the mixing rate, at full volume and centred.
    int CreateBuffer(int channels, int bits, uint32_t bytes);
    void ReleaseBuffer(int id);
    // Copies count bytes into the buffer from offset on, wrapping at its end.
    void WriteBuffer(int id, uint32_t offset, const uint8_t* data, uint32_t count);
    // Writes count bytes of silence from offset on, wrapping at its end.
    void SilenceBuffer(int id, uint32_t offset, uint32_t count);
    // Plays from the current position: once to the end, or round and round.
    void PlayBuffer(int id, bool looping);
    void StopBuffer(int id);
    bool IsBufferPlaying(int id);
    // The byte offset the mixer reads next, and the bytes played since the
    // buffer was made (never wrapping).
    uint32_t BufferPlayPosition(int id);
    uint64_t BufferPlayedBytes(int id);
    uint32_t BufferSize(int id);
    // Attenuation in hundredths of a decibel, -10,000 to 0.
    void SetBufferVolume(int id, int32_t hundredthsDb);
    // Hundredths of a decibel, -10,000 (left only) to 10,000 (right only):
    // a positive pan attenuates the left side, a negative one the right.
    void SetBufferPan(int id, int32_t hundredthsDb);
    // Playback rate in Hz (100 to 100,000).
    void SetBufferFrequency(int id, uint32_t hz);
    // Attenuation of every buffer, in hundredths of a decibel.
    void SetMasterVolume(int32_t hundredthsDb);

    // The music stream, mixed at full level beside the buffers; null stops it.
    void SetMusicStream(std::shared_ptr<AudioStream> stream);
    // True while a music stream is set and has not run out.
    bool IsMusicPlaying();

    // Mixes the next frames into out (frames x 2 values, left then right) and
    // advances every playing buffer. Called by the backend.
    void Render(int16_t* out, int frames);

private:
    struct Buffer;
    struct Music;
    template <int Bits, int Channels>
    void MixBuffer(Buffer& b, int32_t* acc, int frames);
    void MixMusic(Music& m, int32_t* acc, int frames);
    void UpdateGains(Buffer& b);
    Buffer* Find(int id);

    std::mutex mutex_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    int32_t masterDb_ = 0;
    std::vector<int32_t> acc_;
    std::mutex musicMutex_;
    std::unique_ptr<Music> music_;
};

using AudioTickFunction = void (*)();

// Opens the sound device of the running backend (headless when IsHeadless()):
// the mix of AudioDevice at kAudioMixRate, 16-bit stereo. Returns null when no
// device can be opened. The device is shared: each successful open is matched
// by one close.
AudioDevice* OpenAudioDevice();
// Gives one open back; the last one stops the refill timer and closes the
// device, and its buffers are gone.
void CloseAudioDevice();
AudioDevice* GetAudioDevice();

// The device's periodic refill timer: tick runs every periodMs on a thread
// of its own (headless: when the test advances the audio clock).
void StartAudioTimer(int periodMs, AudioTickFunction tick);
// Stops it and waits until no tick is running.
void StopAudioTimer();

// What a backend provides (sdl/sdl_audio.cpp, headless/headless_audio.cpp).
struct AudioBackend {
    // Starts pulling device->Render; false when no output can be opened.
    bool (*open)(AudioDevice* device);
    // Stops pulling; Render is not running any more when it returns.
    void (*close)();
    void (*startTimer)(int periodMs, AudioTickFunction tick);
    void (*stopTimer)();
};
const AudioBackend& SdlAudioBackend();
const AudioBackend& HeadlessAudioBackend();

// A timer thread for backends that run in real time.
void StartThreadedAudioTimer(int periodMs, AudioTickFunction tick);
void StopThreadedAudioTimer();

} // namespace platform
