/*
 * Forwards the resource calls of the sound code to an exchangeable Provider. Each call goes to the
 * provider current at that moment: the one given to SetProvider or, when that is null, a built-in
 * one that finds nothing. Keys and handles carry no mark of their provider, so after an exchange
 * the old ones reach the new provider.
 */
#include "engine/sound/sound_resources.h"

#include "engine/mem_res/mem_pool.h"

#include <atomic>

namespace sound_resources {
namespace {

// TEMPORARY: no resource layer yet; nothing is found.
class NoResources : public Provider {
public:
    uint32_t GetSample(const char*, const uint8_t** data, uint32_t* size) override
    {
        *data = nullptr;
        *size = 0;
        return 0;
    }
    void ReleaseSample(uint32_t) override {}
    bool Exists(const char*) override { return false; }
    uint32_t ResourceSize(const char*) override { return 0; }
    int OpenStream(const char*) override { return -1; }
    void CloseStream(int) override {}
    uint32_t ReadStream(int, uint8_t*, uint32_t) override { return 0; }
    int32_t ReadInBackground(int, uint32_t, uint32_t, uint8_t*, std::atomic<int32_t>* done) override
    {
        // The read is reported as finished at once, since a caller waiting on done would otherwise
        // wait forever. done must not be null.
        done->store(1);
        return -1;
    }
    void CancelRead(int32_t) override {}
    // This provider runs no background reads that could still be using the block, so it is freed
    // right away.
    void FreeLater(void* block) override { MemFree(block); }
    void CloseStreamLater(int) override {}
    int OpenArchive(const char*) override { return -1; }
    void CloseArchive(int) override {}
};

Provider& builtIn()
{
    // Built on first use, so calls made during static initialisation of other files find it ready.
    static NoResources p;
    return p;
}

// Atomic, so the pointer can be exchanged while other threads call; this does not keep the
// provider alive.
std::atomic<Provider*> g_provider{nullptr};

Provider& current()
{
    // Loaded once, so the null test and the use see the same pointer.
    Provider* p = g_provider.load();
    return p ? *p : builtIn();
}

} // namespace

// Ownership stays with the caller, so a provider must outlive its installation and the calls still
// running in it.
void SetProvider(Provider* provider) { g_provider.store(provider); }

uint32_t GetSample(const char* name, const uint8_t** data, uint32_t* size) { return current().GetSample(name, data, size); }
void ReleaseSample(uint32_t key) { current().ReleaseSample(key); }
bool Exists(const char* name) { return current().Exists(name); }
uint32_t ResourceSize(const char* name) { return current().ResourceSize(name); }
int OpenStream(const char* name) { return current().OpenStream(name); }
void CloseStream(int stream) { current().CloseStream(stream); }
uint32_t ReadStream(int stream, uint8_t* destination, uint32_t count)
{
    return current().ReadStream(stream, destination, count);
}
int32_t ReadInBackground(int stream, uint32_t position, uint32_t total, uint8_t* destination,
                         std::atomic<int32_t>* done)
{
    return current().ReadInBackground(stream, position, total, destination, done);
}
void CancelRead(int32_t id) { current().CancelRead(id); }
void FreeLater(void* block) { current().FreeLater(block); }
void CloseStreamLater(int stream) { current().CloseStreamLater(stream); }
int OpenArchive(const char* path) { return current().OpenArchive(path); }
void CloseArchive(int handle) { current().CloseArchive(handle); }

} // namespace sound_resources
