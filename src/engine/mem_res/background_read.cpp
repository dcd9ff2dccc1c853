#include "engine/mem_res/background_read.h"

#include "engine/mem_res/resource_archive.h"
#include "engine/system/timers.h"

#include <algorithm>
#include <mutex>

namespace {

struct BackgroundRead {
    int32_t id = 0;
    int32_t stream = -1;
    uint8_t* destination = nullptr;
    std::atomic<int32_t>* doneFlag = nullptr;
    uint32_t start = 0;
    uint32_t total = 0;
    uint32_t done = 0;
    uint32_t chunk = kBackgroundReadChunk;
};

struct BackgroundReadState {
    std::mutex lock; // the request list is fed from the sound thread
    BackgroundRead requests[kMaxBackgroundReads];
    int count = 0;
    int next = 0;
    int32_t lastId = 1;
    int32_t countdown = 0;
    // The step runs only once the first request has come, as if its soft
    // timer were enabled then; the timer's own enable word stays 1 so that
    // no other thread writes it.
    std::atomic<bool> started{false};
    int32_t timerEnable = 1;
    int slot = -1;
};

BackgroundReadState& bg()
{
    static BackgroundReadState s;
    return s;
}

// Caller holds the lock.
void RemoveAt(BackgroundReadState& s, int i)
{
    for (int k = i + 1; k < s.count; ++k) s.requests[k - 1] = s.requests[k];
    --s.count;
    s.requests[s.count] = BackgroundRead{};
}

int IndexOf(const BackgroundReadState& s, int32_t id)
{
    for (int i = 0; i < s.count; ++i) {
        if (s.requests[i].id == id) return i;
    }
    return -1;
}

} // namespace

void InitBackgroundReads()
{
    BackgroundReadState& s = bg();
    {
        std::lock_guard<std::mutex> g(s.lock);
        for (BackgroundRead& r : s.requests) r = BackgroundRead{};
        s.count = 0;
        s.next = 0;
        s.lastId = 1;
        s.countdown = 0;
    }
    s.started.store(false);
    s.slot = AddSoftTimer(BackgroundReadStep, &s.timerEnable, 0);
}

void ShutdownBackgroundReads()
{
    BackgroundReadState& s = bg();
    if (s.slot >= 0) FreeSoftTimer(s.slot);
    s.slot = -1;
}

int32_t AddBackgroundRead(int32_t stream, uint32_t start, uint32_t total, uint8_t* destination,
                          std::atomic<int32_t>* doneFlag)
{
    BackgroundReadState& s = bg();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.count >= kMaxBackgroundReads) return -1;
    BackgroundRead& r = s.requests[s.count++];
    r = BackgroundRead{};
    r.id = ++s.lastId;
    r.stream = stream;
    r.destination = destination;
    r.doneFlag = doneFlag;
    r.start = start;
    r.total = total;
    s.started.store(true, std::memory_order_release);
    return r.id;
}

void CancelBackgroundRead(int32_t id)
{
    BackgroundReadState& s = bg();
    std::lock_guard<std::mutex> g(s.lock);
    int i = IndexOf(s, id);
    if (i < 0) return;
    RemoveAt(s, i);
    if (s.next >= s.count) s.next = 0;
}

void BackgroundReadStep(int32_t ticks)
{
    BackgroundReadState& s = bg();
    if (!s.started.load(std::memory_order_acquire)) return;
    s.countdown -= ticks;
    if (s.countdown > 0) return;
    s.countdown = kBackgroundReadInterval;

    BackgroundRead r;
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.count == 0) return;
        r = s.requests[s.next];
    }
    // Only the game thread cancels or reads, so the request stays where it is
    // while the lock is let go for the read; additions only append.
    uint32_t want = std::min(r.chunk, r.total - r.done);
    uint32_t got = 0;
    if (ResourceFileSystem* fs = GetResourceFileSystem()) {
        if (r.done == 0) SeekResourceStream(*fs, r.stream, r.start);
        // A count of 0 would read the rest of the stream: never ask for it.
        if (want) got = ReadResourceStream(*fs, r.stream, r.destination + r.done, want);
    }

    std::lock_guard<std::mutex> g(s.lock);
    int i = IndexOf(s, r.id);
    if (i < 0) return;
    BackgroundRead& live = s.requests[i];
    live.done += got;
    // A stream that ends early completes the request with what it gave.
    if (live.done >= live.total || got < want) {
        if (live.doneFlag) live.doneFlag->store(1, std::memory_order_release);
        RemoveAt(s, i);
        s.next = i;
    } else {
        s.next = i + 1;
    }
    if (s.next >= s.count) s.next = 0;
}

int BackgroundReadCount()
{
    BackgroundReadState& s = bg();
    std::lock_guard<std::mutex> g(s.lock);
    return s.count;
}

int BackgroundReadNextIndex()
{
    BackgroundReadState& s = bg();
    std::lock_guard<std::mutex> g(s.lock);
    return s.next;
}
