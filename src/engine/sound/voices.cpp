/*
 * Plays up to 16 sounds at once through the sound device, with all state in one layer guarded by a
 * recursive lock. StartVoice takes the first free voice and either copies a short sound whole or
 * cuts the data into head, loop and tail and starts filling a ring. VoiceTimerTick then tops the
 * rings up through RefillVoice and FillVoiceData, and ends voices whose sound has played out. When
 * a ring's data is used up, the owner's callback runs inside that fill and may pass more through
 * SubmitVoiceData. InitDirectSound must succeed before a voice can start.
 */
#include "engine/sound/voices.h"

#include "engine/system/fatal.h"
#include "platform/audio_device.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kModule = ".\\SOUND\\WIN\\snd";

// State shared between the callers and the timer thread. The device is null before InitDirectSound
// and after ShutdownDirectSound, and both StartVoice and the timer tick give up when it is.
struct VoiceLayer {
    // Recursive because StartVoice calls the locking setters while holding it, and callbacks run
    // under it call locking functions such as SubmitVoiceData.
    std::recursive_mutex lock;
    // Atomic so that DirectSoundRunning can read it without the lock.
    std::atomic<bool> running{false};
    platform::AudioDevice* device = nullptr;
    int rate = 22050;
    int bits = 16;
    SoundSample voices[kVoiceCount];
};

VoiceLayer& layer()
{
    static VoiceLayer l;
    return l;
}

bool ValidVoice(int voice) { return voice >= 0 && voice < kVoiceCount; }

// Sends the last events and frees the voice. A ring voice skips VOICE_DATA_USED here, since
// FillVoiceData sends it when the data runs out. The voice is freed only after the callbacks, so
// an owner called from EndVoice can still ask for its handle.
void FinishVoice(SoundSample& v)
{
    VoiceCallback cb = v.request.callback;
    if (cb) {
        if (!v.ringMode) cb(VOICE_DATA_USED, v.index);
        cb(VOICE_FINISHED, v.index);
    }
    v.free = 1;
    v.state = SEG_ENDED;
}

// Gives the device buffer back before FinishVoice runs the callbacks. In those callbacks the voice
// is still busy but has buffer -1, which is why the setters test the buffer too. Ending a free
// voice is fatal, so callers check first.
void EndVoice(SoundSample& v)
{
    if (v.free) FatalError("BUG!!!", kModule, __LINE__);
    VoiceLayer& l = layer();
    if (l.device && v.buffer >= 0) {
        l.device->StopBuffer(v.buffer);
        l.device->ReleaseBuffer(v.buffer);
    }
    v.buffer = -1;
    v.bufferSize = 0;
    FinishVoice(v);
}

// The count includes the first pass: 3 plays the loop three times, and both 0 and 1 play it once,
// because FillVoiceData counts down after a pass.
int32_t LoopsFromCount(int32_t count) { return count == -1 ? kLoopsEndless : count; }

// Sets the segments of a ring voice from its request (StartVoice and
// SubmitVoiceData). Loop regions that reach past the data are cut to it.
void SetRingSegments(SoundSample& v)
{
    const VoiceRequest& r = v.request;
    v.position = 0;
    v.loopsRemaining = 0;
    const uint32_t align = static_cast<uint32_t>(v.blockAlign);
    if (r.flags & VRF_LOOP_REGION) {
        // Both values are cut to whole sample frames so the loop cannot start between channels or
        // bytes. With length 1000, start 402, loop length 900 and a 4-byte frame, start becomes
        // 400, the loop 600 and the tail 0.
        uint32_t start = std::min(r.loopStart, r.length) / align * align;
        uint32_t length = std::min(r.loopLength, r.length - start) / align * align;
        v.head = start;
        v.loop = length;
        v.tail = r.length - start - length;
        v.loopsRemaining = LoopsFromCount(r.loopCount);
        v.state = SEG_HEAD;
    } else if (r.flags & VRF_LOOPING) {
        v.head = 0;
        v.loop = r.length;
        v.tail = 0;
        v.state = SEG_LOOP;
        v.loopsRemaining = LoopsFromCount(r.loopCount);
    } else {
        v.head = 0;
        v.loop = 0;
        v.tail = r.length;
        v.state = SEG_TAIL;
    }
}

// Copies the voice's next bytes into dest, following head, loop and tail;
// returns the bytes written (fewer than count only once the voice has ended).
uint32_t FillVoiceData(SoundSample& v, uint8_t* dest, uint32_t count)
{
    uint32_t written = 0;
    // A callback that keeps handing empty data must not hold the timer here.
    int emptyHandOvers = 0;
    while (written < count) {
        // Read again on each round because a callback in the tail case may have replaced the
        // request.
        const uint8_t* data = v.request.data;
        switch (v.state) {
        case SEG_HEAD: {
            uint32_t n = static_cast<uint32_t>(std::min<int64_t>(v.head - v.position, count - written));
            if (n) std::memcpy(dest + written, data + v.position, n);
            v.position += n;
            written += n;
            if (v.position >= v.head) {
                v.state = SEG_LOOP;
                v.position = 0;
            }
            break;
        }
        case SEG_LOOP: {
            // An empty loop must go straight to the tail; even an endless one would otherwise spin
            // here without writing a byte.
            if (v.loop == 0) {
                v.state = SEG_TAIL;
                v.position = 0;
                break;
            }
            uint32_t n = static_cast<uint32_t>(std::min<int64_t>(v.loop - v.position, count - written));
            if (n) std::memcpy(dest + written, data + v.head + v.position, n);
            v.position += n;
            written += n;
            if (v.position >= v.loop) {
                bool done = false;
                if (v.loopsRemaining != kLoopsEndless) {
                    --v.loopsRemaining;
                    done = v.loopsRemaining <= 0;
                }
                v.position = 0;
                if (done) v.state = SEG_TAIL;
            }
            break;
        }
        case SEG_TAIL: {
            uint32_t n = static_cast<uint32_t>(std::min<int64_t>(v.tail - v.position, count - written));
            if (n) std::memcpy(dest + written, data + v.head + v.loop + v.position, n);
            v.position += n;
            written += n;
            if (v.position >= v.tail) {
                v.position = -1;
                // The owner may call SubmitVoiceData here, which resets position to 0 and picks a
                // new segment, so the same chunk goes on with the new data without a gap.
                if (v.request.callback) v.request.callback(VOICE_DATA_USED, v.index);
                // Position still at -1 means that nothing was handed over. Empty data is accepted
                // twice within one fill; the third time ends the voice.
                if (v.position == -1) {
                    v.state = SEG_ENDED;
                } else if (v.head + v.loop + v.tail == 0 && ++emptyHandOvers > 2) {
                    v.state = SEG_ENDED;
                }
            }
            break;
        }
        default:
            return written;
        }
    }
    return written;
}

// Writes one chunk into the ring at the write position. When the data is
// over, the rest of the ring that is not waiting to play is silenced, and the
// voice ends once the silence has begun to play.
void RefillVoice(SoundSample& v)
{
    VoiceLayer& l = layer();
    v.scratch.resize(v.chunk);
    uint32_t written = FillVoiceData(v, v.scratch.data(), v.chunk);
    l.device->WriteBuffer(v.buffer, v.writePosition, v.scratch.data(), written);
    if (v.state == SEG_ENDED) {
        uint64_t end = v.bytesWritten + written;
        // Bytes not yet played must survive the silencing. With a 12,288-byte ring and 3,000 bytes
        // waiting, the 9,288 bytes after the data are silenced; without this the looping buffer
        // would repeat old sound until the timer ends the voice.
        uint64_t played = l.device->BufferPlayedBytes(v.buffer);
        uint64_t waiting = end > played ? end - played : 0;
        uint32_t silence = waiting < v.bufferSize ? static_cast<uint32_t>(v.bufferSize - waiting) : 0;
        l.device->SilenceBuffer(v.buffer, (v.writePosition + written) % v.bufferSize, silence);
        v.ending = true;
        v.silenceStart = end;
        v.bytesWritten = end;
        v.writePosition = (v.writePosition + written) % v.bufferSize;
    } else {
        v.writePosition = (v.writePosition + written) % v.bufferSize;
        v.bytesWritten += written;
    }
}

// A value takes effect only if its flag is set. The setters ignore free voices, so the voice must
// be marked busy first.
void ApplyStartSettings(SoundSample& v)
{
    const VoiceRequest& r = v.request;
    if (r.flags & VRF_SET_VOLUME) SetVoiceVolume(v.index, r.volume);
    if (r.flags & VRF_SET_PAN) SetVoicePan(v.index, static_cast<int32_t>(r.pan));
    if (r.flags & VRF_SET_FREQUENCY) SetVoiceFrequency(v.index, static_cast<int32_t>(r.frequency));
}

// Treats an index out of range like a free voice. The caller must hold the lock for as long as it
// uses the pointer.
SoundSample* BusyVoice(int voice)
{
    if (!ValidVoice(voice)) return nullptr;
    SoundSample& v = layer().voices[voice];
    return v.free ? nullptr : &v;
}

} // namespace

int32_t MasterVolumeAttenuation(int32_t volume)
{
    // Linear from -3000 at volume 0 to 0 at 32,767.
    return static_cast<int32_t>((static_cast<int64_t>(volume) - 32767) * 3000 / 32767);
}

int32_t VoiceVolumeAttenuation(int32_t volume)
{
    int64_t v = volume;
    // Above 0x6000 (24,576) the slope is a third as steep: 24,576 gives -749, 24,577 gives -249
    // and 32,767 gives 0.
    return static_cast<int32_t>(v > 0x6000 ? (v - 32767) * 1000 / 32767 : (v - 32767) * 3000 / 32767);
}

int32_t VoicePanValue(int32_t pan)
{
    // Maps 0 to -3000, 0x8000 to 0 and 0xFFFF to 3000.
    return static_cast<int32_t>(static_cast<int64_t>(pan) * 6000 / 65535 - 3000);
}

int32_t VoiceFrequencyHz(int32_t factor, int rate)
{
    // Multiplied in 64 bits before the shift. A factor of 0x8000 at rate 22,050 gives 11,025 Hz.
    int64_t hz = (static_cast<int64_t>(factor) * rate) >> 16;
    return static_cast<int32_t>(std::clamp<int64_t>(hz, 100, 100000));
}

uint32_t VoiceChunkBytes(int channels, int bits, int rate)
{
    uint32_t bytesPerSecond = static_cast<uint32_t>(rate) * channels * (bits / 8);
    // Rounds up to a multiple of 4, which holds whole frames in each of the four formats. 16-bit
    // mono at 22,050 Hz has 44,100 bytes a second, so 2,205 becomes 2,208.
    return (bytesPerSecond / 20 + 4) & ~3u;
}

// At least four chunks, rounded up to 4,096 bytes: a chunk of 2,208 gives 12,288. The timer writes
// less than three chunks ahead, so a refill does not run over unplayed data.
uint32_t VoiceRingBytes(uint32_t chunk) { return (4 * chunk + 4095) / 4096 * 4096; }

void EnterVoiceLock() { layer().lock.lock(); }
void LeaveVoiceLock() { layer().lock.unlock(); }

int InitDirectSound(int rate, int bits)
{
    VoiceLayer& l = layer();
    // A second call succeeds but keeps the rate and bits of the first.
    if (l.running.load()) return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(l.lock);
        l.rate = rate;
        l.bits = bits;
        l.device = platform::OpenAudioDevice();
        if (!l.device) return -1;
        for (int i = 0; i < kVoiceCount; ++i) {
            l.voices[i] = SoundSample();
            l.voices[i].index = i;
        }
        l.running.store(true);
    }
    // Started last, so that the first tick finds the device and the voices set up.
    platform::StartAudioTimer(50, VoiceTimerTick);
    return 0;
}

void ShutdownDirectSound()
{
    VoiceLayer& l = layer();
    if (!l.running.load()) return;
    // Without the lock: the tick that may be running needs it to finish.
    platform::StopAudioTimer();
    {
        std::lock_guard<std::recursive_mutex> lock(l.lock);
        // Stopped while the device is still set, because EndVoice needs it to release the buffers;
        // the owners get their callbacks here.
        for (int i = 0; i < kVoiceCount; ++i) StopVoice(i);
        l.running.store(false);
        l.device = nullptr;
    }
    platform::CloseAudioDevice();
}

bool DirectSoundRunning() { return layer().running.load(); }

int StartVoice(const VoiceRequest& request)
{
    VoiceLayer& l = layer();
    std::lock_guard<std::recursive_mutex> lock(l.lock);
    if (!l.device) return -1;
    int index = -1;
    for (int i = 0; i < kVoiceCount; ++i) {
        if (l.voices[i].free) { index = i; break; }
    }
    if (index < 0) return -1;
    SoundSample& v = l.voices[index];
    v.request = request;
    // A multiple of 4 is a whole number of frames in each format, so chunks and hand-overs stay
    // aligned.
    v.request.length &= ~3u;
    if (!v.request.data) v.request.length = 0;
    v.channels = (request.flags & VRF_STEREO) ? 2 : 1;
    v.bits = (request.flags & VRF_8BIT) ? 8 : 16;
    v.blockAlign = v.bits == 8 ? v.channels : 2 * v.channels;
    v.rate = l.rate;
    v.bytesPerSecond = v.rate * v.blockAlign;
    v.chunk = VoiceChunkBytes(v.channels, v.bits, v.rate);
    v.state = SEG_HEAD;
    v.position = 0;
    v.writePosition = 0;
    v.bytesWritten = 0;
    v.silenceStart = 0;
    v.ending = false;
    v.loopsRemaining = 0;
    // VRF_LOOP_REGION alone does not make a ring: the region is then ignored and the sound plays
    // once from start to end.
    v.ringMode = (request.flags & (VRF_LOOPING | VRF_STREAMED)) != 0;
    if (v.ringMode) {
        v.bufferSize = VoiceRingBytes(v.chunk);
        SetRingSegments(v);
    } else {
        v.bufferSize = v.request.length;
        v.head = v.request.length;
        v.loop = 0;
        v.tail = 0;
    }
    v.buffer = l.device->CreateBuffer(v.channels, v.bits, v.bufferSize);
    if (v.buffer < 0) {
        v.bufferSize = 0;
        // EndVoice would be fatal here, as the voice is not yet marked busy. For the same reason
        // SubmitVoiceData does nothing if called from these callbacks.
        FinishVoice(v);
        return -1;
    }
    // Set before ApplyStartSettings, so that a frequency in the request has the last word.
    if (v.rate != platform::kAudioMixRate) l.device->SetBufferFrequency(v.buffer, static_cast<uint32_t>(v.rate));
    // Must come before the settings and the first fill: the setters and SubmitVoiceData ignore a
    // voice that is free.
    v.free = 0;
    ApplyStartSettings(v);
    if (v.ringMode) {
        // Two chunks ahead from the start, as the timer keeps it.
        RefillVoice(v);
        // If the data ran out in the first chunk, the silence after it is already written.
        if (!v.ending) RefillVoice(v);
        l.device->PlayBuffer(v.buffer, true);
    } else {
        v.scratch.resize(v.bufferSize);
        // The head is exactly as long as the buffer, so the fill stops before the tail case and
        // VOICE_DATA_USED waits until the sound has played.
        uint32_t n = FillVoiceData(v, v.scratch.data(), v.bufferSize);
        l.device->WriteBuffer(v.buffer, 0, v.scratch.data(), n);
        v.scratch.clear();
        v.scratch.shrink_to_fit();
        l.device->PlayBuffer(v.buffer, false);
    }
    return index;
}

// Replaces the whole request, so the handle and callback must be carried over in it. The wave
// format stays as StartVoice set it, and the volume, pan and frequency flags are not acted on.
// Bytes already in the ring still play, but a voice that is ending no longer reads new data.
void SubmitVoiceData(int voice, const VoiceRequest& request)
{
    VoiceLayer& l = layer();
    std::lock_guard<std::recursive_mutex> lock(l.lock);
    SoundSample* v = BusyVoice(voice);
    if (!v) return;
    v->request = request;
    v->request.length &= ~3u;
    if (!v->request.data) v->request.length = 0;
    SetRingSegments(*v);
}

void StopVoice(int voice)
{
    VoiceLayer& l = layer();
    std::lock_guard<std::recursive_mutex> lock(l.lock);
    if (SoundSample* v = BusyVoice(voice)) EndVoice(*v);
}

int IsVoiceFree(int voice)
{
    std::lock_guard<std::recursive_mutex> lock(layer().lock);
    return ValidVoice(voice) ? layer().voices[voice].free : 1;
}

int FindVoice(int32_t handle)
{
    std::lock_guard<std::recursive_mutex> lock(layer().lock);
    for (int i = 0; i < kVoiceCount; ++i) {
        const SoundSample& v = layer().voices[i];
        // A freed voice keeps its last request, so its old handle must not match.
        if (!v.free && v.request.handle == handle) return i;
    }
    return -1;
}

int32_t GetVoiceHandle(int voice)
{
    std::lock_guard<std::recursive_mutex> lock(layer().lock);
    SoundSample* v = BusyVoice(voice);
    return v ? v->request.handle : -1;
}

void SetMasterVolume(int32_t volume)
{
    VoiceLayer& l = layer();
    std::lock_guard<std::recursive_mutex> lock(l.lock);
    // The volume is not stored: a call made without a device has no effect later.
    if (l.device) l.device->SetMasterVolume(MasterVolumeAttenuation(volume));
}

void SetVoiceVolume(int voice, int32_t volume)
{
    VoiceLayer& l = layer();
    std::lock_guard<std::recursive_mutex> lock(l.lock);
    SoundSample* v = BusyVoice(voice);
    if (!v || v->buffer < 0) return;
    v->request.volume = volume;
    l.device->SetBufferVolume(v->buffer, VoiceVolumeAttenuation(volume));
}

void SetVoicePan(int voice, int32_t pan)
{
    VoiceLayer& l = layer();
    std::lock_guard<std::recursive_mutex> lock(l.lock);
    SoundSample* v = BusyVoice(voice);
    if (!v || v->buffer < 0) return;
    v->request.pan = static_cast<uint32_t>(pan);
    l.device->SetBufferPan(v->buffer, VoicePanValue(pan));
}

void SetVoiceFrequency(int voice, int32_t factor)
{
    VoiceLayer& l = layer();
    std::lock_guard<std::recursive_mutex> lock(l.lock);
    SoundSample* v = BusyVoice(voice);
    if (!v || v->buffer < 0) return;
    v->request.frequency = static_cast<uint32_t>(factor);
    l.device->SetBufferFrequency(v->buffer, static_cast<uint32_t>(VoiceFrequencyHz(factor, v->rate)));
}

// Takes effect in the middle of a loop, and the current pass counts: 2 finishes it and plays one
// more, while 0 or 1 goes on to the tail after it. -1 makes the loop endless.
void SetVoiceLoops(int voice, int32_t count)
{
    std::lock_guard<std::recursive_mutex> lock(layer().lock);
    SoundSample* v = BusyVoice(voice);
    if (!v) return;
    v->request.loopCount = count;
    v->loopsRemaining = LoopsFromCount(count);
}

void VoiceTimerTick()
{
    VoiceLayer& l = layer();
    std::lock_guard<std::recursive_mutex> lock(l.lock);
    if (!l.device) return;
    for (int i = 0; i < kVoiceCount; ++i) {
        SoundSample& v = l.voices[i];
        if (v.free) continue;
        if (!v.ringMode) {
            // A sound copied whole needs no refill; it is over when the device stops playing its
            // buffer.
            if (!l.device->IsBufferPlaying(v.buffer)) EndVoice(v);
            continue;
        }
        uint64_t played = l.device->BufferPlayedBytes(v.buffer);
        if (v.ending) {
            if (played >= v.silenceStart) EndVoice(v);
            continue;
        }
        if (played > v.bytesWritten) {
            // The mixer caught up with the data: go on writing where it plays.
            v.writePosition = l.device->BufferPlayPosition(v.buffer);
            // Also keeps the unsigned difference below from wrapping to a huge number, which would
            // stop the refills.
            v.bytesWritten = played;
        }
        // Leaves between two and just under three chunks ahead: 4,416 to 6,623 bytes for a chunk
        // of 2,208. A late tick catches up with several refills at once.
        while (!v.free && !v.ending && v.bytesWritten - played < 2 * static_cast<uint64_t>(v.chunk)) {
            RefillVoice(v);
        }
    }
}

uint32_t GetVoiceBufferSize(int voice)
{
    std::lock_guard<std::recursive_mutex> lock(layer().lock);
    SoundSample* v = BusyVoice(voice);
    return v ? v->bufferSize : 0;
}

bool IsVoiceRing(int voice)
{
    std::lock_guard<std::recursive_mutex> lock(layer().lock);
    SoundSample* v = BusyVoice(voice);
    return v && v->ringMode;
}

int32_t GetVoiceVolume(int voice)
{
    std::lock_guard<std::recursive_mutex> lock(layer().lock);
    SoundSample* v = BusyVoice(voice);
    return v ? v->request.volume : -1;
}
