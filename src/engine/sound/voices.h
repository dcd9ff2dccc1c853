// The 16 voices of digital sound. A short sound is copied whole into a
// buffer of the sound device and played once; a looping sound and every
// stream is fed through a small ring buffer that a 50 ms timer keeps filled
// from a head, a loop region played a number of times (or endlessly) and a
// tail. A voice that has used up its data calls its owner back, who may hand
// it more. One lock guards the voices; callbacks run with it held.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kVoiceCount = 16;

// VoiceRequest::flags
constexpr uint16_t VRF_STEREO = 0x0010;
constexpr uint16_t VRF_8BIT = 0x0020;
constexpr uint16_t VRF_LOOP_REGION = 0x0040;
constexpr uint16_t VRF_SET_VOLUME = 0x0100;
constexpr uint16_t VRF_SET_PAN = 0x0200;
constexpr uint16_t VRF_SET_FREQUENCY = 0x0400;
constexpr uint16_t VRF_STREAMED = 0x2000;
constexpr uint16_t VRF_LOOPING = 0x4000;

// Callback events.
constexpr int VOICE_DATA_USED = 0; // the callback may SubmitVoiceData before returning
constexpr int VOICE_FINISHED = 2;

using VoiceCallback = void (*)(int event, int voice);

struct VoiceRequest {
    const uint8_t* data = nullptr;
    uint32_t length = 0;     // bytes; the voice rounds it down to a multiple of 4
    int32_t loopCount = 0;   // passes of the loop region, -1 endless
    int32_t panMode = 2;
    int32_t volume = 32767;
    int32_t handle = -1;
    VoiceCallback callback = nullptr;
    uint16_t flags = 0;
    uint32_t loopStart = 0;  // bytes
    uint32_t loopLength = 0; // bytes
    uint32_t frequency = 0x10000; // 16.16 factor of the mixing rate
    uint32_t pan = 0x8000;
};

// Segment states of a voice.
enum VoiceSegment : int { SEG_HEAD = 0, SEG_LOOP = 1, SEG_TAIL = 2, SEG_ENDED = 3 };
constexpr int32_t kLoopsEndless = -4096;

// One voice.
class SoundSample {
public:
    SoundSample() = default;
    virtual ~SoundSample() = default;

    VoiceRequest request;
    int state = SEG_ENDED;
    uint32_t head = 0;
    uint32_t loop = 0;
    uint32_t tail = 0;
    int64_t position = 0; // within the current segment; -1 once the data is used up
    int32_t loopsRemaining = 0;
    int free = 1;
    // wave format of the buffer
    int channels = 1;
    int bits = 16;
    int blockAlign = 2;
    int rate = 22050;
    int bytesPerSecond = 44100;
    int buffer = -1; // the sound device's buffer
    int index = 0;
    uint32_t bufferSize = 0;
    uint32_t chunk = 0;
    uint32_t writePosition = 0;
    bool ending = false;
    bool ringMode = false;
    uint64_t bytesWritten = 0;  // into the ring since the start
    uint64_t silenceStart = 0;  // the byte count at which the silence after the data begins
    std::vector<uint8_t> scratch;
};

// Returns 0, or -1 when no sound device can be opened.
int InitDirectSound(int rate, int bits);
void ShutdownDirectSound();
bool DirectSoundRunning();

// Voice index 0 to 15, or -1 (no free voice, or no buffer for it; the
// callback of a failed start still gets its events).
int StartVoice(const VoiceRequest& request);
void SubmitVoiceData(int voice, const VoiceRequest& request);
void StopVoice(int voice);
int IsVoiceFree(int voice);
int FindVoice(int32_t handle);
int32_t GetVoiceHandle(int voice);

void SetMasterVolume(int32_t volume);
void SetVoiceVolume(int voice, int32_t volume);
void SetVoicePan(int voice, int32_t pan);
void SetVoiceFrequency(int voice, int32_t factor);
void SetVoiceLoops(int voice, int32_t count);

// The refill timer's tick (every 50 ms on the device's timer thread).
void VoiceTimerTick();

// The one lock over the voices (recursive). Owners take it around work that
// must not interleave with the timer's callbacks.
void EnterVoiceLock();
void LeaveVoiceLock();
class VoiceLockGuard {
public:
    VoiceLockGuard() { EnterVoiceLock(); }
    ~VoiceLockGuard() { LeaveVoiceLock(); }
    VoiceLockGuard(const VoiceLockGuard&) = delete;
    VoiceLockGuard& operator=(const VoiceLockGuard&) = delete;
};

// The device values the setters give, in hundredths of a decibel and Hz.
int32_t MasterVolumeAttenuation(int32_t volume);
int32_t VoiceVolumeAttenuation(int32_t volume);
int32_t VoicePanValue(int32_t pan);
int32_t VoiceFrequencyHz(int32_t factor, int rate);
// Bytes per twentieth of a second of a format, and the ring buffer it gets.
uint32_t VoiceChunkBytes(int channels, int bits, int rate);
uint32_t VoiceRingBytes(uint32_t chunk);

// Inspection for tests: the voice's buffer size (0 when free), whether it
// plays through a ring, and the volume last set (-1 when free).
uint32_t GetVoiceBufferSize(int voice);
bool IsVoiceRing(int voice);
int32_t GetVoiceVolume(int voice);
