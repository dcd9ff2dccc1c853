// An in-memory stand-in for the resources the sound system reads: named
// entries, shared sample references, streams, background reads served by
// hand (10,000 bytes of one request per step, the requests in turn) and
// delayed frees and closes run by hand.
#pragma once

#include "engine/sound/sound_resources.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fixtures {

class FakeSoundResources : public sound_resources::Provider {
public:
    FakeSoundResources();  // installs itself
    ~FakeSoundResources() override;

    void Add(const std::string& name, std::vector<uint8_t> data);

    // Serves n background-read steps.
    void RunBackgroundReads(int steps);
    // Carries out the queued frees and closes.
    void RunDelayedActions();

    int HeldSamples() const;         // references not given back
    int OpenStreams() const;          // streams not closed, queued closes aside
    int PendingReads() const;
    size_t QueuedDelayedActions() const;
    std::vector<std::pair<uint32_t, uint32_t>> ReadLog() const; // (position, total) of each read added
    bool archiveOpen = false;
    std::function<void()> onCloseArchive;

    uint32_t GetSample(const char* name, const uint8_t** data, uint32_t* size) override;
    void ReleaseSample(uint32_t key) override;
    bool Exists(const char* name) override;
    uint32_t ResourceSize(const char* name) override;
    int OpenStream(const char* name) override;
    void CloseStream(int stream) override;
    uint32_t ReadStream(int stream, uint8_t* destination, uint32_t count) override;
    int32_t ReadInBackground(int stream, uint32_t position, uint32_t total, uint8_t* destination,
                             std::atomic<int32_t>* done) override;
    void CancelRead(int32_t id) override;
    void FreeLater(void* block) override;
    void CloseStreamLater(int stream) override;
    int OpenArchive(const char* path) override;
    void CloseArchive(int handle) override;

private:
    struct Stream { std::string name; uint32_t position = 0; bool open = false; };
    struct Read { int32_t id; int stream; uint32_t position, total, done; uint8_t* destination; std::atomic<int32_t>* flag; };

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<uint8_t>> entries_;
    std::map<uint32_t, std::pair<std::string, int>> samples_; // key -> (name, references)
    std::vector<Stream> streams_;
    std::vector<Read> reads_;
    size_t nextRead_ = 0;
    int32_t readIds_ = 1;
    std::vector<std::pair<uint32_t, uint32_t>> readLog_;
    std::vector<void*> frees_;
    std::vector<int> closes_;
};

} // namespace fixtures
