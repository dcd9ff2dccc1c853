/*
 * Plays a fixed number of voices through one audio device. StartSetupSound opens the device and
 * starts a timer; StartVoice then claims a free slot, creates its buffer and writes the first
 * data. On each timer tick SetupMixerStep refills streamed voices and frees those that have played
 * out. One mutex guards the device and the voices: the public calls take it, the internal helpers
 * expect it held. Callbacks are collected under the lock and run after its release, so they can
 * call back into this code without deadlock.
 */
#include "setup/setup_sound.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

#include "platform/audio_device.h"

namespace setup_sound {
namespace {

// Shorter than the twentieth of a second (50 ms) that a refill may write, so at the nominal rate
// refills keep ahead of playback.
constexpr int kMixerPeriodMs = 30;

// `CSample`: one voice.
struct CSample {
    // The sample bytes are not owned. A streamed voice reads them on later mixer steps, so they
    // must stay valid until its data has ended or it is stopped.
    SampleDesc desc;
    bool free = true;
    int channels = 1;
    int bits = 16;
    uint32_t bytesPerSecond = 0;
    int32_t loopCounter = 0;
    uint32_t writePos = 0;       // in the buffer
    uint32_t readPos = 0;        // in the data
    // Unlike writePos this does not wrap with the buffer, so it can be compared with the device's
    // count of played bytes.
    uint64_t written = 0;        // bytes written to the buffer since the start
    uint64_t endWritten = 0;     // `written` when the data ended
    uint32_t bufferSize = 0;
    int phase = 0;               // 0 before the loop section, 1 in it, 2 after it
    bool playing = false;
    bool dataEnded = false;
    bool streamed = false;
    int buffer = -1;
};

struct PendingEvent {
    // A copy, because the voice it came from may already be reset when the event runs.
    std::function<void(int, int, int)> callback;
    int event;
    int voice;
};

struct Engine {
    std::mutex mutex;
    // Non-null means sound is running. It is given back through platform::CloseAudioDevice, not
    // deleted here.
    platform::AudioDevice* device = nullptr;
    int rate = platform::kAudioMixRate;
    std::array<CSample, kSetupVoiceCount> voices;
};

Engine& engine()
{
    static Engine e;
    return e;
}

using Events = std::vector<PendingEvent>;

// Must be called with the mutex released: a callback that starts or stops a voice locks it again.
void RunEvents(Events& events)
{
    for (PendingEvent& e : events) {
        if (e.callback) e.callback(0, e.event, e.voice);
    }
}

void NoteEnd(CSample& v, int index, Events& events)
{
    // The end of the data is not the end of the sound: buffered bytes still have to play, and
    // kSampleFinished follows once they have.
    v.dataEnded = true;
    v.endWritten = v.written;
    events.push_back({v.desc.endCallback, kSampleDataWritten, index});
}

void Write(Engine& e, CSample& v, const uint8_t* data, uint32_t n)
{
    e.device->WriteBuffer(v.buffer, v.writePos, data, n);
    v.writePos = (v.writePos + n) % v.bufferSize;
    v.written += n;
}

// Writes up to n bytes of the data at the write position, walking the loop
// sections of a streamed looping voice; notes the end of the data.
void Fill(Engine& e, CSample& v, int index, uint32_t n, Events& events)
{
    const SampleDesc& d = v.desc;
    // A voice that is not streamed gets its whole data at once and ends its data here. Its looping
    // is left to the device, which repeats the full buffer; the loop points are not used.
    if (!v.streamed) {
        Write(e, v, d.data, std::min(n, d.size));
        NoteEnd(v, index, events);
        return;
    }
    const bool looping = (d.flags & kSampleLoop) != 0;
    const uint32_t loopStart = std::min(d.loopStart, d.size);
    // Clamped to the data: size 100, start 80 and length 50 give an end of 100, without overflow
    // in the sum.
    const uint32_t loopEnd = loopStart + std::min(d.loopLength, d.size - loopStart);
    // Each pass either writes bytes or moves to another section. With size 1000, loop start 200,
    // length 300 and count 3, it writes 0 to 200, then 200 to 500 three times, then 500 to 1000. A
    // count of -1 repeats the section until the voice is stopped.
    while (n > 0 && !v.dataEnded) {
        uint32_t sectionEnd = d.size;
        if (looping && v.phase == 0) sectionEnd = loopStart;
        if (looping && v.phase == 1) sectionEnd = loopEnd;
        if (v.readPos >= sectionEnd) {
            if (!looping || v.phase == 2) {
                NoteEnd(v, index, events);
            } else if (v.phase == 0) {
                // An empty loop section cannot repeat: it is passed over.
                v.phase = loopEnd > loopStart ? 1 : 2;
                v.readPos = v.phase == 1 ? loopStart : loopEnd;
            } else if (d.loopCount != -1 && v.loopCounter >= d.loopCount - 1) {
                v.phase = 2;
                v.readPos = loopEnd;
            } else {
                // Counts repeats after the first run, which is why the test above compares with
                // loopCount - 1.
                ++v.loopCounter;
                v.readPos = loopStart;
            }
            continue;
        }
        const uint32_t take = std::min(n, sectionEnd - v.readPos);
        Write(e, v, d.data + v.readPos, take);
        v.readPos += take;
        n -= take;
    }
    // Data that ends exactly with the fill is noted now, not one step later.
    if (!v.dataEnded && v.readPos >= d.size && (!looping || v.phase == 2)) NoteEnd(v, index, events);
}

void ApplyVolume(Engine& e, CSample& v) { e.device->SetBufferVolume(v.buffer, VoiceVolumeToDb(v.desc.volume)); }
void ApplyPan(Engine& e, CSample& v) { e.device->SetBufferPan(v.buffer, VoicePanToDb(v.desc.pan)); }
void ApplyFrequency(Engine& e, CSample& v)
{
    e.device->SetBufferFrequency(v.buffer, VoiceFrequencyToHz(e.rate, v.desc.frequency));
}

void StopLocked(Engine& e, int index)
{
    CSample& v = e.voices[static_cast<size_t>(index)];
    if (v.free) return;
    if (e.device && v.buffer >= 0) {
        e.device->StopBuffer(v.buffer);
        e.device->ReleaseBuffer(v.buffer);
    }
    // The reset also marks the slot free and drops the description, so a caller that still needs
    // the end callback must copy it first. No event is queued here: a voice stopped by request
    // does not report kSampleFinished.
    v = CSample{};
}

// The space between the write position and the play cursor, at most a
// twentieth of a second, an even count.
uint32_t FreeSpace(const CSample& v, uint32_t cursor)
{
    // Distance round the ring: size 1000, cursor 100 and write position 900 give 200. Equal
    // positions give 0, so nothing is written then.
    const uint32_t space = (cursor + v.bufferSize - v.writePos) % v.bufferSize;
    return std::min(space, v.bytesPerSecond / 20) & ~1u;
}

bool ValidIndex(int index) { return index >= 0 && index < kSetupVoiceCount; }

} // namespace

int32_t VoiceVolumeToDb(int32_t volume)
{
    // Linear from -3000 at volume 0 to 0 at 32767; 16384 gives -1499, as the division truncates.
    // Nothing is clamped, so the range is up to the caller.
    return static_cast<int32_t>(-((32767 - static_cast<int64_t>(volume)) * 3000) / 32767);
}

// 0 gives -3000, 32768 gives 0 and 65535 gives 3000.
int32_t VoicePanToDb(int32_t pan) { return static_cast<int32_t>(static_cast<int64_t>(pan) * 6000 / 65535 - 3000); }

uint32_t VoiceFrequencyToHz(int32_t rate, int32_t factor)
{
    // The factor is 16.16 fixed point: 65536 keeps the rate, and 98304 turns 22050 into 33075. A
    // factor of 0 ends up at the lower limit of 100.
    const int64_t hz = (static_cast<int64_t>(rate) * factor) >> 16;
    return static_cast<uint32_t>(std::clamp<int64_t>(hz, 100, 100000));
}

int StartSetupSound(int rate, int bits)
{
    (void)bits;
    Engine& e = engine();
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        // A second start succeeds without effect: the rate of the first one stays in force.
        if (e.device) return 0;
        e.device = platform::OpenAudioDevice();
        if (!e.device) return -1;
        e.rate = rate;
    }
    platform::StartAudioTimer(kMixerPeriodMs, SetupMixerStep);
    return 0;
}

void StopSetupSound()
{
    Engine& e = engine();
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        if (!e.device) return;
    }
    // Stopped with the mutex released, so a mixer step waiting for the lock can finish even if
    // stopping the timer waits for that step.
    platform::StopAudioTimer();
    std::lock_guard<std::mutex> lock(e.mutex);
    // Voices go before the device is closed, because releasing their buffers needs it.
    for (int i = 0; i < kSetupVoiceCount; ++i) StopLocked(e, i);
    platform::CloseAudioDevice();
    e.device = nullptr;
}

int StartVoice(const SampleDesc& desc)
{
    Engine& e = engine();
    Events events;
    int index = -1;
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        if (!e.device) return -1;
        for (int i = 0; i < kSetupVoiceCount && index < 0; ++i) {
            if (e.voices[static_cast<size_t>(i)].free) index = i;
        }
        if (index < 0) return -1;
        CSample& v = e.voices[static_cast<size_t>(index)];
        v = CSample{};
        v.desc = desc;
        v.channels = (desc.flags & kSampleStereo) ? 2 : 1;
        v.bits = (desc.flags & kSample8Bit) ? 8 : 16;
        v.bytesPerSecond = static_cast<uint32_t>(e.rate) * static_cast<uint32_t>(v.channels * v.bits / 8);
        v.streamed = (desc.flags & kSampleStreamed) != 0;
        v.bufferSize = v.streamed ? kStreamRingBytes : desc.size;
        // Null data is refused unless the size is 0 as well.
        v.buffer = desc.data || desc.size == 0 ? e.device->CreateBuffer(v.channels, v.bits, v.bufferSize) : -1;
        if (v.buffer < 0) {
            // No buffer, no voice: the mixer never sees it.
            v = CSample{};
            return -1;
        }
        v.free = false;
        uint32_t first = desc.size;
        // About a twentieth of a second to begin with: 44100 bytes per second gives 2205, made
        // even as 2204 so that no 16-bit sample is split.
        if (v.streamed) first = std::min({v.bytesPerSecond / 20, desc.size, v.bufferSize}) & ~1u;
        if (desc.flags & kSampleVolume) ApplyVolume(e, v);
        if (desc.flags & kSamplePan) ApplyPan(e, v);
        if (desc.flags & kSampleFrequency) ApplyFrequency(e, v);
        Fill(e, v, index, first, events);
        // A streamed voice plays its ring in a loop even when the sample does not repeat, since
        // the ring is refilled behind the cursor. Settings and first data are in place before this
        // call.
        e.device->PlayBuffer(v.buffer, v.streamed || (desc.flags & kSampleLoop) != 0);
        v.playing = true;
    }
    // Data that ended in the first fill is reported here, so the callback can run before the
    // caller has the voice's index.
    RunEvents(events);
    return index;
}

void StopVoice(int index)
{
    if (!ValidIndex(index)) return;
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    StopLocked(e, index);
}

namespace {

// Stores a setting of a voice in use and applies it, under the lock.
template <class Apply>
void ChangeVoice(int index, int32_t SampleDesc::*field, int32_t value, Apply apply)
{
    if (!ValidIndex(index)) return;
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    CSample& v = e.voices[static_cast<size_t>(index)];
    if (v.free) return;
    // Stored before applying, because the apply functions read the value from the description.
    v.desc.*field = value;
    apply(e, v);
}

} // namespace

void SetVoiceVolume(int index, int32_t volume) { ChangeVoice(index, &SampleDesc::volume, volume, ApplyVolume); }
void SetVoicePan(int index, int32_t pan) { ChangeVoice(index, &SampleDesc::pan, pan, ApplyPan); }
void SetVoiceFrequency(int index, int32_t frequency)
{
    ChangeVoice(index, &SampleDesc::frequency, frequency, ApplyFrequency);
}

// An index names a slot, not a particular sound: once a voice has finished, a later StartVoice can
// reuse it, and this then reports the new voice.
bool VoiceInUse(int index)
{
    if (!ValidIndex(index)) return false;
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    return !e.voices[static_cast<size_t>(index)].free;
}

void SetupMixerStep()
{
    Engine& e = engine();
    Events events;
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        if (!e.device) return;
        for (int i = 0; i < kSetupVoiceCount; ++i) {
            CSample& v = e.voices[static_cast<size_t>(i)];
            if (v.free || !v.playing) continue;
            const uint32_t cursor = e.device->BufferPlayPosition(v.buffer);
            if (!v.dataEnded) {
                uint32_t n = FreeSpace(v, cursor);
                if (!(v.desc.flags & kSampleLoop)) n = std::min(n, v.desc.size - v.readPos) & ~1u;
                Fill(e, v, i, n, events);
            } else if (v.streamed) {
                // The total written when the data ended is compared with the total played, so the
                // voice is kept until its last buffered byte is out.
                if (e.device->BufferPlayedBytes(v.buffer) >= v.endWritten) {
                    auto callback = v.desc.endCallback;
                    StopLocked(e, i);
                    events.push_back({callback, kSampleFinished, i});
                } else {
                    // Until then silence overwrites the space already played; otherwise the
                    // looping ring would repeat old sound.
                    const uint32_t n = FreeSpace(v, cursor);
                    e.device->SilenceBuffer(v.buffer, v.writePos, n);
                    v.writePos = (v.writePos + n) % v.bufferSize;
                    v.written += n;
                }
            } else if (!(v.desc.flags & kSampleLoop) && !e.device->IsBufferPlaying(v.buffer)) {
                // Reached by unstreamed voices without the loop flag. An unstreamed looping voice
                // matches no branch and holds its slot until it is stopped.
                auto callback = v.desc.endCallback;
                StopLocked(e, i);
                events.push_back({callback, kSampleFinished, i});
            }
        }
    }
    // The finished voices' slots are already free by now, so a callback can start the next sound
    // in one of them.
    RunEvents(events);
}

} // namespace setup_sound
