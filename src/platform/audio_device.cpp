/*
 * Mixes the playing sound buffers and one music stream into 16-bit stereo, and keeps the shared
 * device that does it. Callers change buffers by id under mutex_; Render, pulled by the backend,
 * sums the buffers under that lock, then the music under musicMutex_, and clamps the sums at the
 * end. Positions and steps are 32.32 fixed-point frames and gains 16.16, so the inner loops stay
 * in integers. The first open picks the backend, and the last close tears the device down.
 */
#include "platform/audio_device.h"

#include "platform/periodic_timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <thread>

namespace platform {

// The power alone would give 0.00001 at -10000, so that end is cut to exact silence. -600 gives
// 10^-0.3, about 0.501.
double AttenuationToAmplitude(int32_t hundredthsDb)
{
    if (hundredthsDb >= 0) return 1.0;
    if (hundredthsDb <= -10000) return 0.0;
    return std::pow(10.0, hundredthsDb / 2000.0);
}

struct AudioDevice::Buffer {
    int id = -1;
    int channels = 1;
    int bits = 16;
    int blockAlign = 2;
    uint32_t frames = 0;
    std::vector<uint8_t> data;
    bool playing = false;
    bool looping = false;
    uint64_t pos = 0; // 32.32 frames within the buffer
    // Input frames per output frame: 11025 Hz against the 22050 Hz mix gives 0x80000000, half a
    // frame.
    uint64_t step = uint64_t{1} << 32;
    uint64_t playedFrames = 0;
    int32_t volumeDb = 0;
    int32_t panDb = 0;
    int32_t gainLeft = 0x10000; // 16.16
    int32_t gainRight = 0x10000;
};

struct AudioDevice::Music {
    std::shared_ptr<AudioStream> stream;
    int channels = 2;
    uint64_t step = uint64_t{1} << 32;
    uint64_t pos = 0;           // 32.32 frames from the first frame held in `held`
    std::vector<int16_t> held;  // pulled frames, two values each
    bool eof = false;
    std::atomic<bool> ended{false};
};

AudioDevice::AudioDevice() = default;
AudioDevice::~AudioDevice() = default;

// Callers hold mutex_. A released slot gives null just like an id out of range, so calls with a
// stale id do nothing until CreateBuffer reuses the slot.
AudioDevice::Buffer* AudioDevice::Find(int id)
{
    if (id < 0 || id >= static_cast<int>(buffers_.size())) return nullptr;
    return buffers_[id].get();
}

// Folds master level, volume and pan into two factors, so mixing needs no powers. With the master
// at 0, volume -600 and pan 600 give left 0.251 (16462) and right 0.501 (32846). Callers hold
// mutex_.
void AudioDevice::UpdateGains(Buffer& b)
{
    double base = AttenuationToAmplitude(masterDb_) * AttenuationToAmplitude(b.volumeDb);
    double left = base * (b.panDb > 0 ? AttenuationToAmplitude(-b.panDb) : 1.0);
    double right = base * (b.panDb < 0 ? AttenuationToAmplitude(b.panDb) : 1.0);
    b.gainLeft = static_cast<int32_t>(std::lround(left * 65536.0));
    b.gainRight = static_cast<int32_t>(std::lround(right * 65536.0));
}

int AudioDevice::CreateBuffer(int channels, int bits, uint32_t bytes)
{
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return -1;
    int align = channels * bits / 8;
    // Refusing zero bytes here is what lets the write calls take an offset modulo the size.
    if (bytes == 0 || bytes % align != 0) return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    int id = -1;
    for (int i = 0; i < static_cast<int>(buffers_.size()); ++i) {
        if (!buffers_[i]) { id = i; break; }
    }
    if (id < 0) {
        if (buffers_.size() >= kAudioMaxBuffers) return -1;
        id = static_cast<int>(buffers_.size());
        buffers_.emplace_back();
    }
    auto b = std::make_unique<Buffer>();
    b->id = id;
    b->channels = channels;
    b->bits = bits;
    b->blockAlign = align;
    b->frames = bytes / align;
    // 0x80 is the middle of unsigned 8-bit samples; SampleAt turns it into 0.
    b->data.assign(bytes, bits == 8 ? 0x80 : 0);
    UpdateGains(*b);
    buffers_[id] = std::move(b);
    return id;
}

void AudioDevice::ReleaseBuffer(int id)
{
    // Declared before the lock, so it is destroyed after it: the sample memory is freed with the
    // mutex already released.
    std::unique_ptr<Buffer> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    if (Find(id)) gone = std::move(buffers_[id]);
}

void AudioDevice::WriteBuffer(int id, uint32_t offset, const uint8_t* data, uint32_t count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Buffer* b = Find(id);
    if (!b || !data) return;
    uint32_t size = static_cast<uint32_t>(b->data.size());
    // At most one buffer's worth is copied, so the data wraps at most once. With size 1000, offset
    // 900 and count 300, 100 bytes go to 900 and 200 to the start.
    count = std::min(count, size);
    offset %= size;
    uint32_t first = std::min(count, size - offset);
    std::copy(data, data + first, b->data.begin() + offset);
    std::copy(data + first, data + count, b->data.begin());
}

void AudioDevice::SilenceBuffer(int id, uint32_t offset, uint32_t count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Buffer* b = Find(id);
    if (!b) return;
    uint8_t value = b->bits == 8 ? 0x80 : 0;
    uint32_t size = static_cast<uint32_t>(b->data.size());
    count = std::min(count, size);
    offset %= size;
    uint32_t first = std::min(count, size - offset);
    std::fill_n(b->data.begin() + offset, first, value);
    std::fill_n(b->data.begin(), count - first, value);
}

// Leaves pos alone: a stopped buffer resumes where it was, while one that ran out starts over
// because MixBuffer set pos to 0.
void AudioDevice::PlayBuffer(int id, bool looping)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (Buffer* b = Find(id)) {
        b->playing = true;
        b->looping = looping;
    }
}

void AudioDevice::StopBuffer(int id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (Buffer* b = Find(id)) b->playing = false;
}

bool AudioDevice::IsBufferPlaying(int id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Buffer* b = Find(id);
    return b && b->playing;
}

uint32_t AudioDevice::BufferPlayPosition(int id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Buffer* b = Find(id);
    return b ? static_cast<uint32_t>(b->pos >> 32) * b->blockAlign : 0;
}

uint64_t AudioDevice::BufferPlayedBytes(int id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Buffer* b = Find(id);
    return b ? b->playedFrames * b->blockAlign : 0;
}

uint32_t AudioDevice::BufferSize(int id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Buffer* b = Find(id);
    return b ? static_cast<uint32_t>(b->data.size()) : 0;
}

void AudioDevice::SetBufferVolume(int id, int32_t hundredthsDb)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (Buffer* b = Find(id)) {
        b->volumeDb = std::clamp<int32_t>(hundredthsDb, -10000, 0);
        UpdateGains(*b);
    }
}

void AudioDevice::SetBufferPan(int id, int32_t hundredthsDb)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (Buffer* b = Find(id)) {
        b->panDb = std::clamp<int32_t>(hundredthsDb, -10000, 10000);
        UpdateGains(*b);
    }
}

void AudioDevice::SetBufferFrequency(int id, uint32_t hz)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (Buffer* b = Find(id)) {
        hz = std::clamp<uint32_t>(hz, 100, 100000);
        // Widened before the shift, which would overflow 32 bits. 44100 Hz gives a step of exactly
        // 2 frames.
        b->step = (static_cast<uint64_t>(hz) << 32) / kAudioMixRate;
    }
}

void AudioDevice::SetMasterVolume(int32_t hundredthsDb)
{
    std::lock_guard<std::mutex> lock(mutex_);
    masterDb_ = std::clamp<int32_t>(hundredthsDb, -10000, 0);
    for (auto& b : buffers_) {
        if (b) UpdateGains(*b);
    }
}

void AudioDevice::SetMusicStream(std::shared_ptr<AudioStream> stream)
{
    std::unique_ptr<Music> next;
    // A null or unusable stream leaves next null, and the swap below then stops the music.
    if (stream && stream->Rate() > 0 && stream->Channels() > 0) {
        next = std::make_unique<Music>();
        next->channels = stream->Channels();
        next->step = (static_cast<uint64_t>(stream->Rate()) << 32) / kAudioMixRate;
        next->stream = std::move(stream);
    }
    {
        std::lock_guard<std::mutex> lock(musicMutex_);
        music_.swap(next);
    }
    // The old stream is closed here, outside the lock.
}

bool AudioDevice::IsMusicPlaying()
{
    std::lock_guard<std::mutex> lock(musicMutex_);
    return music_ && !music_->ended.load();
}

namespace {

// Both formats come out in the 16-bit range: 8-bit 0, 128 and 255 become -32768, 0 and 32512.
template <int Bits>
inline int32_t SampleAt(const uint8_t* data, uint32_t index)
{
    if constexpr (Bits == 8) {
        return (static_cast<int32_t>(data[index]) - 128) << 8;
    } else {
        const uint8_t* p = data + 2 * index;
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    }
}

// The product needs 64 bits, as a full-range difference times frac16 overflows 32. From 100 to 200
// at 0x8000 gives 150.
inline int32_t Lerp(int32_t a, int32_t b, uint32_t frac16)
{
    return a + static_cast<int32_t>((static_cast<int64_t>(b - a) * frac16) >> 16);
}

inline int32_t Scale(int32_t v, int32_t gain16)
{
    return static_cast<int32_t>((static_cast<int64_t>(v) * gain16) >> 16);
}

} // namespace

// Adds to acc, so sources sum up. pos is below end on entry and is left so, which keeps index i
// inside the data.
template <int Bits, int Channels>
void AudioDevice::MixBuffer(Buffer& b, int32_t* acc, int frames)
{
    const uint8_t* data = b.data.data();
    const uint32_t n = b.frames;
    const uint64_t end = static_cast<uint64_t>(n) << 32;
    const int32_t gl = b.gainLeft;
    const int32_t gr = b.gainRight;
    uint64_t pos = b.pos;
    for (int k = 0; k < frames; ++k) {
        uint32_t i = static_cast<uint32_t>(pos >> 32);
        uint32_t j = i + 1;
        // The last frame blends into the first when looping, else into itself, so nothing past the
        // data is read.
        if (j >= n) j = b.looping ? 0 : i;
        uint32_t frac = static_cast<uint32_t>(pos >> 16) & 0xFFFF;
        if constexpr (Channels == 1) {
            int32_t v = Lerp(SampleAt<Bits>(data, i), SampleAt<Bits>(data, j), frac);
            acc[2 * k] += Scale(v, gl);
            acc[2 * k + 1] += Scale(v, gr);
        } else {
            int32_t l = Lerp(SampleAt<Bits>(data, 2 * i), SampleAt<Bits>(data, 2 * j), frac);
            int32_t r = Lerp(SampleAt<Bits>(data, 2 * i + 1), SampleAt<Bits>(data, 2 * j + 1), frac);
            acc[2 * k] += Scale(l, gl);
            acc[2 * k + 1] += Scale(r, gr);
        }
        pos += b.step;
        b.playedFrames += static_cast<uint32_t>(pos >> 32) - i;
        if (pos >= end) {
            if (!b.looping) {
                b.playing = false;
                pos = 0;
                break;
            }
            // A modulo, since one step can pass a short buffer more than once: with 2 frames and a
            // step of 4.5, pos 1 goes to 5.5 and wraps to 1.5.
            pos %= end;
        }
    }
    b.pos = pos;
}

// Converts the stream to the mixing rate, pulling frames into held as needed and keeping the
// fraction of pos between calls, so blocks join without a jump. Render holds musicMutex_.
void AudioDevice::MixMusic(Music& m, int32_t* acc, int frames)
{
    const int ch = m.channels;
    std::vector<int16_t> chunk;
    // Makes frame `index` of `held` available; false once the stream is over.
    auto ensure = [&](uint64_t index) {
        // One read may bring fewer frames than asked for. Growing held can move it, so the code
        // below uses indexes, not pointers.
        while (index >= m.held.size() / 2 && !m.eof) {
            const int want = 1024;
            chunk.resize(static_cast<size_t>(want) * ch);
            int got = m.stream->Read(chunk.data(), want);
            if (got <= 0) {
                m.eof = true;
                break;
            }
            for (int f = 0; f < got; ++f) {
                int16_t l = chunk[static_cast<size_t>(f) * ch];
                int16_t r = ch > 1 ? chunk[static_cast<size_t>(f) * ch + 1] : l;
                m.held.push_back(l);
                m.held.push_back(r);
            }
        }
        return index < m.held.size() / 2;
    };
    // Above the mixing rate, blending two neighbours could skip input frames, so the frames
    // covered are averaged instead: 44100 Hz averages 2 per output frame.
    const bool down = m.step > (uint64_t{1} << 32);
    for (int k = 0; k < frames; ++k) {
        uint64_t i0 = m.pos >> 32;
        if (!ensure(i0)) {
            m.ended.store(true);
            break;
        }
        int32_t l = 0;
        int32_t r = 0;
        if (down) {
            // Average of the input frames this output frame covers.
            uint64_t i1 = (m.pos + m.step) >> 32;
            int64_t sl = 0;
            int64_t sr = 0;
            int count = 0;
            for (uint64_t i = i0; i < i1 && ensure(i); ++i, ++count) {
                sl += m.held[2 * i];
                sr += m.held[2 * i + 1];
            }
            if (count == 0) count = 1;
            l = static_cast<int32_t>(sl / count);
            r = static_cast<int32_t>(sr / count);
        } else {
            // The very last frame has no successor and blends with itself.
            uint64_t i1 = ensure(i0 + 1) ? i0 + 1 : i0;
            uint32_t frac = static_cast<uint32_t>(m.pos >> 16) & 0xFFFF;
            l = Lerp(m.held[2 * i0], m.held[2 * i1], frac);
            r = Lerp(m.held[2 * i0 + 1], m.held[2 * i1 + 1], frac);
        }
        acc[2 * k] += l;
        acc[2 * k + 1] += r;
        m.pos += m.step;
    }
    // Drop the frames already passed.
    uint64_t used = std::min<uint64_t>(m.pos >> 32, m.held.size() / 2);
    // A step can land beyond the frames held, so used is capped and the rest stays in pos. At pos
    // 735.25 with 1024 held, 735 go, 289 stay and pos becomes 0.25.
    m.held.erase(m.held.begin(), m.held.begin() + static_cast<std::ptrdiff_t>(2 * used));
    m.pos -= used << 32;
}

void AudioDevice::Render(int16_t* out, int frames)
{
    if (frames <= 0) return;
    // Render runs on one thread at a time (the backend's), so acc_ needs no lock.
    acc_.assign(static_cast<size_t>(frames) * 2, 0);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& bp : buffers_) {
            if (!bp || !bp->playing) continue;
            Buffer& b = *bp;
            if (b.bits == 8) {
                if (b.channels == 1) MixBuffer<8, 1>(b, acc_.data(), frames);
                else MixBuffer<8, 2>(b, acc_.data(), frames);
            } else {
                if (b.channels == 1) MixBuffer<16, 1>(b, acc_.data(), frames);
                else MixBuffer<16, 2>(b, acc_.data(), frames);
            }
        }
    }
    {
        // Decoding the music may take a while; the buffers stay free meanwhile.
        std::lock_guard<std::mutex> lock(musicMutex_);
        if (music_ && !music_->ended.load()) MixMusic(*music_, acc_.data(), frames);
    }
    for (size_t i = 0; i < acc_.size(); ++i) {
        // Clamped only after everything is summed: two peaks of 30000 make 60000 and come out as
        // 32767 instead of wrapping round.
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(acc_[i], -32768, 32767));
    }
}

// ---- the open device -------------------------------------------------------

namespace {

// current repeats the device pointer so that GetAudioDevice needs no lock: a tick may call it
// while CloseAudioDevice holds mutex and waits for that tick to finish. A tick that opened or
// closed the device itself could deadlock there.
struct DeviceState {
    std::mutex mutex;
    std::unique_ptr<AudioDevice> device;
    const AudioBackend* backend = nullptr;
    int users = 0;
    std::atomic<AudioDevice*> current{nullptr};
};

DeviceState& deviceState()
{
    static DeviceState s;
    return s;
}

struct ThreadTimer {
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    bool stop = false;
};

ThreadTimer& threadTimer()
{
    static ThreadTimer t;
    return t;
}

} // namespace

AudioDevice* OpenAudioDevice()
{
    DeviceState& s = deviceState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.device) {
        ++s.users;
        return s.device.get();
    }
    const AudioBackend& backend = IsHeadless() ? HeadlessAudioBackend() : SdlAudioBackend();
    auto device = std::make_unique<AudioDevice>();
    // The shared state is filled in only after this succeeds, so a later call can try again after
    // a failure.
    if (!backend.open(device.get())) return nullptr;
    s.backend = &backend;
    s.users = 1;
    s.device = std::move(device);
    s.current.store(s.device.get());
    return s.device.get();
}

void CloseAudioDevice()
{
    DeviceState& s = deviceState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // With no device open the count is not touched, so an extra close cannot make it negative.
    if (!s.device || --s.users > 0) return;
    // The order matters: ticks may use the device and Render reads it, so both must have stopped
    // before it is destroyed.
    s.backend->stopTimer();
    s.backend->close();
    s.current.store(nullptr);
    s.device.reset();
    s.backend = nullptr;
}

AudioDevice* GetAudioDevice() { return deviceState().current.load(); }

void StartAudioTimer(int periodMs, AudioTickFunction tick)
{
    DeviceState& s = deviceState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.backend) s.backend->startTimer(periodMs, tick);
}

void StopAudioTimer()
{
    DeviceState& s = deviceState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.backend) s.backend->stopTimer();
}

void StartThreadedAudioTimer(int periodMs, AudioTickFunction tick)
{
    // Joins an earlier thread first: assigning over a joinable std::thread would end the program.
    // It must come before the lock, which the stop takes too.
    StopThreadedAudioTimer();
    ThreadTimer& t = threadTimer();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.stop = false;
    const int period = periodMs > 0 ? periodMs : 1;
    t.thread = std::thread([period, tick] {
        ThreadTimer& tt = threadTimer();
        using clock = std::chrono::steady_clock;
        auto next = clock::now() + std::chrono::milliseconds(period);
        std::unique_lock<std::mutex> l(tt.mutex);
        while (!tt.stop) {
            if (tt.wake.wait_until(l, next, [&] { return tt.stop; })) break;
            // Released during the tick so that a stop can set its flag meanwhile; it then waits in
            // join.
            l.unlock();
            tick();
            l.lock();
            next += std::chrono::milliseconds(period);
            auto now = clock::now();
            // Deadlines follow each other, so small delays do not add up, but more than ten
            // periods behind, the missed ticks are dropped. With 10 ms and a tick lasting 150 ms,
            // the next comes 10 ms from now, not in a burst.
            if (next + std::chrono::milliseconds(period * 10) < now) next = now + std::chrono::milliseconds(period);
        }
    });
}

// Must not be called from tick, as a thread cannot join itself. The join is outside the lock
// because the thread needs the mutex to see stop and leave.
void StopThreadedAudioTimer()
{
    ThreadTimer& t = threadTimer();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        t.stop = true;
    }
    t.wake.notify_all();
    if (t.thread.joinable()) t.thread.join();
}

} // namespace platform
