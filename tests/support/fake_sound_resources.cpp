/*
 * Serves sounds from named byte arrays in memory in place of the archives. Samples are handed out
 * as pointers with a count of holders, streams as indexes with a read position. Background reads
 * and delayed actions are only queued; they happen when the test calls RunBackgroundReads or
 * RunDelayedActions, which makes their timing repeatable. One mutex guards the entries, samples,
 * streams and queues, as callers may be on different threads.
 */
#include "support/fake_sound_resources.h"

#include "engine/mem_res/mem_pool.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fixtures {

FakeSoundResources::FakeSoundResources() { sound_resources::SetProvider(this); }

FakeSoundResources::~FakeSoundResources()
{
    // Unregistered first, so that no new work arrives through the provider while the last queued
    // frees and closes are carried out.
    sound_resources::SetProvider(nullptr);
    RunDelayedActions();
}

void FakeSoundResources::Add(const std::string& name, std::vector<uint8_t> data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[name] = std::move(data);
}

uint32_t FakeSoundResources::GetSample(const char* name, const uint8_t** data, uint32_t* size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(name);
    if (it == entries_.end()) throw std::runtime_error(std::string("Resource/file ") + name + " not found!");
    // The same name gives the same key, so repeated gets share one count. The set low bit keeps a
    // key from being 0.
    uint32_t key = static_cast<uint32_t>(std::hash<std::string>{}(name)) | 1u;
    auto& s = samples_[key];
    s.first = name;
    ++s.second;
    *data = it->second.data();
    *size = static_cast<uint32_t>(it->second.size());
    return key;
}

void FakeSoundResources::ReleaseSample(uint32_t key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = samples_.find(key);
    // Unknown keys and samples with no holder left are ignored, so the count never goes below
    // zero.
    if (it != samples_.end() && it->second.second > 0) --it->second.second;
}

bool FakeSoundResources::Exists(const char* name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.count(name) != 0;
}

uint32_t FakeSoundResources::ResourceSize(const char* name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(name);
    return it == entries_.end() ? 0 : static_cast<uint32_t>(it->second.size());
}

int FakeSoundResources::OpenStream(const char* name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!entries_.count(name)) return -1;
    // Closed slots are reused first: with streams 0 and 1 open, closing 0 makes the next open
    // return 0 again. An old index must therefore not be used after its close.
    for (size_t i = 0; i < streams_.size(); ++i) {
        if (!streams_[i].open) {
            streams_[i] = Stream{name, 0, true};
            return static_cast<int>(i);
        }
    }
    if (streams_.size() >= 32) return -1;
    streams_.push_back(Stream{name, 0, true});
    return static_cast<int>(streams_.size() - 1);
}

void FakeSoundResources::CloseStream(int stream)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream >= 0 && stream < static_cast<int>(streams_.size())) streams_[stream].open = false;
}

uint32_t FakeSoundResources::ReadStream(int stream, uint8_t* destination, uint32_t count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream < 0 || stream >= static_cast<int>(streams_.size()) || !streams_[stream].open) return 0;
    Stream& s = streams_[stream];
    const auto& data = entries_[s.name];
    // Cut off at the end of the data: at position 90 of 100 bytes, a request for 20 gives 10 and
    // the next one 0.
    uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(data.size()) - s.position);
    std::memcpy(destination, data.data() + s.position, n);
    s.position += n;
    return n;
}

int32_t FakeSoundResources::ReadInBackground(int stream, uint32_t position, uint32_t total, uint8_t* destination,
                                             std::atomic<int32_t>* done)
{
    std::lock_guard<std::mutex> lock(mutex_);
    int32_t id = ++readIds_;
    // Nothing is copied yet. The destination and the flag must stay valid until the flag is set or
    // the read is cancelled.
    reads_.push_back(Read{id, stream, position, total, 0, destination, done});
    readLog_.emplace_back(position, total);
    return id;
}

void FakeSoundResources::CancelRead(int32_t id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < reads_.size(); ++i) {
        // A cancelled read never sets its flag, though it stays in the read log.
        if (reads_[i].id == id) {
            reads_.erase(reads_.begin() + static_cast<std::ptrdiff_t>(i));
            if (nextRead_ >= reads_.size()) nextRead_ = 0;
            return;
        }
    }
}

void FakeSoundResources::RunBackgroundReads(int steps)
{
    for (int k = 0; k < steps; ++k) {
        // Locked for one step at a time, so other threads can queue or cancel reads between the
        // pieces.
        std::lock_guard<std::mutex> lock(mutex_);
        if (reads_.empty()) continue;
        if (nextRead_ >= reads_.size()) nextRead_ = 0;
        Read& r = reads_[nextRead_];
        Stream& s = streams_[r.stream];
        const auto& data = entries_[s.name];
        // Only the first piece seeks; later ones go on from the stream's position, so nothing else
        // may move the stream until the read is complete.
        if (r.done == 0) s.position = r.position;
        // One piece is at most 10000 bytes, and the turn then passes to the next read. A lone read
        // of 25000 bytes takes three steps: 10000, 10000 and 5000.
        uint32_t n = std::min<uint32_t>({10000u, r.total - r.done, static_cast<uint32_t>(data.size()) - s.position});
        std::memcpy(r.destination + r.done, data.data() + s.position, n);
        s.position += n;
        r.done += n;
        // Data that ends early also completes the read: for 15000 bytes from an entry of 12000,
        // the third step copies nothing and sets the flag.
        if (r.done == r.total || n == 0) {
            // Set after the copy and with release order, so a thread that loads the flag with
            // acquire order sees the bytes too.
            r.flag->store(1, std::memory_order_release);
            reads_.erase(reads_.begin() + static_cast<std::ptrdiff_t>(nextRead_));
        } else {
            // After an erase the index already points at the following read, so it moves on only
            // here.
            ++nextRead_;
        }
        if (nextRead_ >= reads_.size()) nextRead_ = 0;
    }
}

void FakeSoundResources::FreeLater(void* block)
{
    std::lock_guard<std::mutex> lock(mutex_);
    frees_.push_back(block);
}

void FakeSoundResources::CloseStreamLater(int stream)
{
    std::lock_guard<std::mutex> lock(mutex_);
    closes_.push_back(stream);
}

void FakeSoundResources::RunDelayedActions()
{
    std::vector<void*> frees;
    std::vector<int> closes;
    {
        // The queues are emptied under the lock but worked off outside it, because CloseStream
        // takes the same mutex and would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        frees.swap(frees_);
        closes.swap(closes_);
    }
    for (void* b : frees) MemFree(b);
    for (int s : closes) CloseStream(s);
}

int FakeSoundResources::OpenArchive(const char*)
{
    archiveOpen = true;
    return 7;
}

void FakeSoundResources::CloseArchive(int handle)
{
    // Handles other than the one OpenArchive gives out are ignored and do not reach the hook.
    if (handle != 7) return;
    archiveOpen = false;
    if (onCloseArchive) onCloseArchive();
}

int FakeSoundResources::HeldSamples() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    int held = 0;
    // Counts holders, not names: two gets of one sample without a release add 2.
    for (const auto& [key, s] : samples_) held += s.second;
    return held;
}

int FakeSoundResources::OpenStreams() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    int open = 0;
    for (const Stream& s : streams_) open += s.open;
    return open;
}

int FakeSoundResources::PendingReads() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(reads_.size());
}

size_t FakeSoundResources::QueuedDelayedActions() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frees_.size() + closes_.size();
}

std::vector<std::pair<uint32_t, uint32_t>> FakeSoundResources::ReadLog() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return readLog_;
}

} // namespace fixtures
