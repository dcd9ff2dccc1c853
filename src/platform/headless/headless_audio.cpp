/*
 * Stands in for a sound device by rendering the mix into memory on a clock that moves only when
 * told to. The backend table gives the audio code Open, Close and the timer calls, while the other
 * functions advance time and read the capture. Both sides meet in one static state guarded by its
 * mutex. Render and the tick are called with that mutex released, because it is not recursive and
 * they may call back into the backend.
 */
#include "platform/headless/headless_audio.h"

#include "platform/audio_device.h"

#include <atomic>
#include <mutex>

namespace platform {
namespace {

struct HeadlessAudioState {
    std::mutex mutex;
    std::atomic<bool> available{true};
    AudioDevice* device = nullptr;
    std::vector<int16_t> capture;
    // Null means that the timer is stopped; periodMs and nextTickUs count only while this is set.
    AudioTickFunction tick = nullptr;
    int periodMs = 0;
    uint64_t clockUs = 0;     // the audio clock, microseconds since the device opened
    uint64_t framesRendered = 0;
    uint64_t nextTickUs = 0;
};

HeadlessAudioState& state()
{
    static HeadlessAudioState s;
    return s;
}

bool Open(AudioDevice* device)
{
    HeadlessAudioState& s = state();
    // Availability is tested only here, so clearing it does not affect a device already open.
    if (!s.available.load()) return false;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.device = device;
    s.capture.clear();
    s.tick = nullptr;
    s.clockUs = 0;
    s.framesRendered = 0;
    return true;
}

void Close()
{
    HeadlessAudioState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.device = nullptr;
    s.tick = nullptr;
}

void StartTimer(int periodMs, AudioTickFunction tick)
{
    HeadlessAudioState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A period of zero would leave nextTickUs standing still, and the loop in AdvanceHeadlessAudio
    // would never end.
    s.periodMs = periodMs > 0 ? periodMs : 1;
    s.tick = tick;
    s.nextTickUs = s.clockUs + static_cast<uint64_t>(s.periodMs) * 1000;
}

void StopTimer()
{
    HeadlessAudioState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tick = nullptr;
}

// Renders up to the frame that belongs to the clock time us.
void RenderUntil(uint64_t us)
{
    HeadlessAudioState& s = state();
    AudioDevice* device = nullptr;
    int frames = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The frame count comes from the total time, so rounding does not build up: at a rate of
        // 22050, 10 ms gives 220 frames and 20 ms gives 441, not 440.
        uint64_t target = us * kAudioMixRate / 1000000;
        if (!s.device || target <= s.framesRendered) return;
        frames = static_cast<int>(target - s.framesRendered);
        s.framesRendered = target;
        device = s.device;
    }
    // Two values for each frame, left and right.
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    device->Render(out.data(), frames);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.capture.insert(s.capture.end(), out.begin(), out.end());
}

} // namespace

const AudioBackend& HeadlessAudioBackend()
{
    static const AudioBackend backend{Open, Close, StartTimer, StopTimer};
    return backend;
}

void SetHeadlessAudioAvailable(bool available) { state().available.store(available); }

void RenderHeadlessAudio(int frames)
{
    HeadlessAudioState& s = state();
    AudioDevice* device = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        device = s.device;
        if (!device || frames <= 0) return;
        s.framesRendered += static_cast<uint64_t>(frames);
        // The clock follows the frame total. No tick is fired here; one that has been passed stays
        // due until AdvanceHeadlessAudio runs.
        s.clockUs = s.framesRendered * 1000000 / kAudioMixRate;
    }
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    device->Render(out.data(), frames);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.capture.insert(s.capture.end(), out.begin(), out.end());
}

void FireHeadlessAudioTimer(int n)
{
    for (int i = 0; i < n; ++i) {
        AudioTickFunction tick = nullptr;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            // Read anew each round, so a tick that stops the timer ends the remaining calls.
            tick = state().tick;
        }
        if (tick) tick();
    }
}

void AdvanceHeadlessAudio(int ms)
{
    HeadlessAudioState& s = state();
    uint64_t target = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        target = s.clockUs + static_cast<uint64_t>(ms > 0 ? ms : 0) * 1000;
    }
    // Each round goes to the next due tick or to the target. With a period of 10 ms just started,
    // advancing 25 ms stops at 10, 20 and 25.
    for (;;) {
        AudioTickFunction tick = nullptr;
        uint64_t until = target;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.tick && s.nextTickUs <= target) {
                tick = s.tick;
                until = s.nextTickUs;
                // Moved on before the tick is called, so that a tick which restarts the timer
                // keeps its own new time.
                s.nextTickUs += static_cast<uint64_t>(s.periodMs) * 1000;
            }
        }
        // The frames before the tick are rendered first, so what the tick changes is heard only
        // after its moment.
        RenderUntil(until);
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.clockUs = until;
        }
        if (!tick) break;
        tick();
    }
}

std::vector<int16_t> HeadlessAudioCapture()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().capture;
}

void ClearHeadlessAudioCapture()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().capture.clear();
}

bool HeadlessAudioTimerRunning()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().tick != nullptr;
}

} // namespace platform
