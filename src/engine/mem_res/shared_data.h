// Reference-counted shared data: items (pictures, fonts, sprite resources,
// files, memory blocks) are asked for by type and name, loaded once, and kept
// while unused until the 4 MB budget of charged bytes needs their memory,
// oldest first. One SharedManager per type loads and frees its items; the
// registry maps type ids to managers.
#pragma once

#include <cstdint>
#include <vector>

// Crc32PaddedName of the item's name, width 32, start 0. Two names with the
// same checksum are one item.
using SharedKey = uint32_t;

enum class SharedTypeId : int32_t {
    Memory = 0,
    Font = 1,
    HPicture = 2,
    SpriteRes = 3,
    File = 4,
    LockedFile = 5,
    RTimeP = 34,
};

constexpr int kMaxSharedManagers = 15;
constexpr int kMaxUnusedShared = 256;
constexpr int32_t kSharedDefaultBudget = 0x400000;
constexpr int32_t kPurgeEverything = -1;

struct SharedItem {
    SharedKey key = 0;
    int32_t referenceCount = 0;
    uint32_t bytesCharged = 0;
    void* record = nullptr; // a pool block of RecordSize() bytes, filled by Load
};

class SharedManager {
public:
    SharedManager();
    SharedManager(const SharedManager&) = delete;
    SharedManager& operator=(const SharedManager&) = delete;
    // Frees every item's record block. Derived destructors first free every
    // item's data (FreeEveryItemData), referenced or not.
    virtual ~SharedManager();

    // Fills the zeroed record for the named item; returns the bytes charged.
    virtual uint32_t Load(const char* name, void* record, uint32_t loadArgument) = 0;
    virtual void FreeData(void* record) = 0;
    virtual uint32_t RecordSize() const = 0;
    // Called when a request finds its item loaded already.
    virtual void CheckCached(const char* name, void* record, uint32_t loadArgument);

    // The manager's side of the registry's operations.
    void* Get(const char* name, SharedKey key, uint32_t loadArgument, uint32_t* charge);
    void Release(SharedKey key);
    uint32_t FreeItem(SharedKey key);
    // Index of key when found; else -1 (empty or below the first key), -2
    // (above the last) or the index of the entry just above it.
    int FindKey(SharedKey key, bool* found) const;
    // Opens the place for key at the index FindKey gave; returns the place.
    int InsertKey(int index, SharedKey key);

    uint32_t ItemCount() const { return static_cast<uint32_t>(items_.size()); }
    const SharedItem* FindItem(SharedKey key) const;

    uint32_t registryIndex = 0; // written by RegisterSharedManager
    int32_t typeId = -1;        // the type it was registered under

protected:
    void FreeEveryItemData();

private:
    std::vector<SharedItem> items_;
};

// The registry. InitSharedData makes it empty (no managers, no unused items,
// bytes in use 0, budget 0); ShutdownSharedData drops it.
void InitSharedData();
void ShutdownSharedData();
void SetSharedBudget(int32_t bytes);
void RegisterSharedManager(int32_t typeId, SharedManager* manager);
void UnregisterSharedManager(int32_t typeId);
SharedManager* FindSharedManager(int32_t typeId);

// The item's key, with its record written to *record; 0 when no manager has
// that type (nothing is written then).
SharedKey GetSharedData(int32_t typeId, const char* name, void** record, uint32_t loadArgument = 0);
void ReleaseSharedData(int32_t typeId, SharedKey key);
// Frees unused items oldest first until bytes are freed; -1 frees every
// unused item and sets the bytes in use to 0. Returns the bytes freed.
int64_t PurgeSharedCache(int64_t bytes);

void AddToUnusedList(int32_t typeId, SharedKey key);
void RemoveFromUnusedList(int32_t typeId, SharedKey key);

// What the registry holds, for tests and diagnostics.
struct SharedUnusedEntry {
    int32_t typeId;
    SharedKey key;
};
int64_t SharedBytesInUse();
int32_t SharedBudget();
std::vector<SharedUnusedEntry> SharedUnusedList();

template <class Record>
SharedKey GetSharedData(SharedTypeId type, const char* name, Record** record, uint32_t loadArgument = 0)
{
    void* r = nullptr;
    SharedKey key = GetSharedData(static_cast<int32_t>(type), name, &r, loadArgument);
    if (r) *record = static_cast<Record*>(r);
    return key;
}
inline void ReleaseSharedData(SharedTypeId type, SharedKey key) { ReleaseSharedData(static_cast<int32_t>(type), key); }
