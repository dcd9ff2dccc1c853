/*
 * Keeps loaded items in one key-sorted list per manager, and keeps managers, charged bytes and
 * unused items in one registry. A request turns the name into a key, and the manager either raises
 * the count of a loaded item or loads a new one; the registry then purges if the charge passes the
 * budget. A release that brings the count to 0 puts the item on the unused list, from which the
 * oldest are freed first. InitSharedData has to come before the managers are registered, since it
 * empties the registry.
 */
#include "engine/mem_res/shared_data.h"

#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/name_checksum.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct RegisteredManager {
    int32_t typeId;
    SharedManager* manager;
};

struct SharedRegistryState {
    RegisteredManager managers[kMaxSharedManagers] = {};
    int managerCount = 0;
    int64_t bytesInUse = 0;
    int32_t budget = 0;
    SharedUnusedEntry unused[kMaxUnusedShared] = {};
    int unusedCount = 0;
};

// A local static is built at the first call, so the registry is ready whenever it is first used.
SharedRegistryState& reg()
{
    static SharedRegistryState s;
    return s;
}

struct PoolBlock {
    void operator()(void* p) const { MemFree(p); }
};

// Takes the oldest unused pair off the list and frees its item.
uint32_t FreeOldestUnused()
{
    // The list must not be empty, or the count below would go negative. A pair whose manager is no
    // longer registered is dropped and frees 0 bytes.
    SharedRegistryState& r = reg();
    SharedUnusedEntry oldest = r.unused[0];
    std::memmove(&r.unused[0], &r.unused[1], sizeof(SharedUnusedEntry) * static_cast<size_t>(r.unusedCount - 1));
    --r.unusedCount;
    SharedManager* m = FindSharedManager(oldest.typeId);
    return m ? m->FreeItem(oldest.key) : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// SharedManager

SharedManager::SharedManager() { items_.reserve(128); }

SharedManager::~SharedManager()
{
    for (SharedItem& item : items_) MemFree(item.record);
    items_.clear();
}

void SharedManager::CheckCached(const char*, void*, uint32_t) {}

// Derived destructors call this because FreeData is virtual: once the base destructor runs, the
// derived version can no longer be reached.
void SharedManager::FreeEveryItemData()
{
    for (SharedItem& item : items_) {
        if (item.record) FreeData(item.record);
    }
}

int SharedManager::FindKey(SharedKey key, bool* found) const
{
    *found = false;
    int count = static_cast<int>(items_.size());
    if (count == 0 || key < items_[0].key) return -1;
    if (key > items_[count - 1].key) return -2;
    int low = 0;
    int high = count - 1;
    // Narrows until low and high are neighbours around the key. For 25 in 10, 20, 30, 40 the
    // middle is 30, then 20, which leaves 20 and 30; the result is index 2, where 25 belongs.
    while (high - low > 1) {
        if (key == items_[low].key) { *found = true; return low; }
        if (key == items_[high].key) { *found = true; return high; }
        int middle = low + (high - low + 1) / 2;
        if (key == items_[middle].key) { *found = true; return middle; }
        if (key > items_[middle].key) low = middle;
        else high = middle;
    }
    if (key == items_[high].key) { *found = true; return high; }
    if (key == items_[low].key) { *found = true; return low; }
    return high;
}

int SharedManager::InsertKey(int index, SharedKey key)
{
    int place;
    if (index == -1) place = 0;
    else if (index == -2) place = static_cast<int>(items_.size());
    else place = index + (key > items_[static_cast<size_t>(index)].key ? 1 : 0);
    SharedItem item;
    item.key = key;
    // Inserting can move the entries, so pointers and references to a SharedItem do not survive
    // it. Records stay where they are, in their own pool blocks.
    items_.insert(items_.begin() + place, item);
    return place;
}

const SharedItem* SharedManager::FindItem(SharedKey key) const
{
    bool found = false;
    int i = FindKey(key, &found);
    return found ? &items_[static_cast<size_t>(i)] : nullptr;
}

void* SharedManager::Get(const char* name, SharedKey key, uint32_t loadArgument, uint32_t* charge)
{
    bool found = false;
    int index = FindKey(key, &found);
    if (found) {
        SharedItem& item = items_[static_cast<size_t>(index)];
        CheckCached(name, item.record, loadArgument);
        // An item with no references is on the unused list; its first new reference takes it off,
        // so that a purge cannot free it.
        if (++item.referenceCount == 1) RemoveFromUnusedList(typeId, key);
        *charge = 0;
        return item.record;
    }

    uint32_t size = RecordSize();
    // The block belongs to this pointer until the item is in the list, so an exception from Load
    // would free it and leave no entry behind.
    std::unique_ptr<void, PoolBlock> block(MemAlloc(size)); // pool blocks are 16-byte aligned
    void* record = block.get();
    std::memset(record, 0, size);
    uint32_t bytes = Load(name, record, loadArgument);

    index = FindKey(key, &found); // a load may have asked for other items
    int place = InsertKey(index, key);
    SharedItem& item = items_[static_cast<size_t>(place)];
    item.referenceCount = 1;
    item.bytesCharged = bytes;
    item.record = block.release();
    *charge = bytes;
    return record;
}

void SharedManager::Release(SharedKey key)
{
    bool found = false;
    int index = FindKey(key, &found);
    if (!found) return;
    SharedItem& item = items_[static_cast<size_t>(index)];
    // When the unused list is full this frees its oldest item, which may be in items_ too and
    // shift the entries, so item must not be used afterwards.
    if (--item.referenceCount == 0) AddToUnusedList(typeId, key);
}

uint32_t SharedManager::FreeItem(SharedKey key)
{
    bool found = false;
    int index = FindKey(key, &found);
    if (!found) return 0;
    SharedItem& item = items_[static_cast<size_t>(index)];
    // Items still in use are never freed here; the caller sees 0 bytes.
    if (item.referenceCount != 0) return 0;
    uint32_t bytes = item.bytesCharged;
    // The data goes first, because the record holds the pointers to it.
    FreeData(item.record);
    MemFree(item.record);
    items_.erase(items_.begin() + index);
    return bytes;
}

// ---------------------------------------------------------------------------
// Registry

void InitSharedData() { reg() = SharedRegistryState{}; }

// The managers are only forgotten, not deleted; they and their items stay with their owner.
void ShutdownSharedData() { reg() = SharedRegistryState{}; }

void SetSharedBudget(int32_t bytes)
{
    SharedRegistryState& r = reg();
    r.budget = bytes;
    if (r.bytesInUse > r.budget) PurgeSharedCache(r.bytesInUse - r.budget);
}

void RegisterSharedManager(int32_t typeId, SharedManager* manager)
{
    SharedRegistryState& r = reg();
    if (r.managerCount >= kMaxSharedManagers || !manager) return;
    manager->registryIndex = static_cast<uint32_t>(r.managerCount);
    for (int i = 0; i < r.managerCount; ++i) {
        // A type id that is taken keeps its first manager. The refused one does not get its typeId
        // set.
        if (r.managers[i].typeId == typeId) return;
    }
    manager->typeId = typeId;
    r.managers[r.managerCount++] = RegisteredManager{typeId, manager};
}

void UnregisterSharedManager(int32_t typeId)
{
    SharedRegistryState& r = reg();
    for (int i = 0; i < r.managerCount; ++i) {
        if (r.managers[i].typeId != typeId) continue;
        std::memmove(&r.managers[i], &r.managers[i + 1], sizeof(RegisteredManager) * static_cast<size_t>(r.managerCount - i - 1));
        --r.managerCount;
        return;
    }
}

SharedManager* FindSharedManager(int32_t typeId)
{
    SharedRegistryState& r = reg();
    for (int i = 0; i < r.managerCount; ++i) {
        if (r.managers[i].typeId == typeId) return r.managers[i].manager;
    }
    return nullptr;
}

SharedKey GetSharedData(int32_t typeId, const char* name, void** record, uint32_t loadArgument)
{
    SharedManager* m = FindSharedManager(typeId);
    if (!m) return 0;
    SharedKey key = Crc32PaddedName(name, 32, 0);
    uint32_t charge = 0;
    *record = m->Get(name, key, loadArgument, &charge);
    SharedRegistryState& r = reg();
    // The new item is already counted as referenced, so this purge cannot free it. With a budget
    // of 1000, 900 in use and a charge of 150, it asks for 51 bytes; if that frees an item of 80,
    // 970 are in use at the end.
    if (r.bytesInUse + charge > r.budget) PurgeSharedCache(r.bytesInUse + charge - r.budget + 1);
    r.bytesInUse += charge;
    return key;
}

void ReleaseSharedData(int32_t typeId, SharedKey key)
{
    if (SharedManager* m = FindSharedManager(typeId)) m->Release(key);
}

int64_t PurgeSharedCache(int64_t bytes)
{
    SharedRegistryState& r = reg();
    // Asking for more than is in use counts as a full purge.
    bool everything = bytes == kPurgeEverything || bytes > r.bytesInUse;
    if (everything) bytes = 0x10000000;
    int64_t freed = 0;
    // Limits the loop to as many pairs as were listed at the start. Items are freed whole, so more
    // than the requested bytes may go.
    int pairs = r.unusedCount;
    while (freed < bytes && r.unusedCount > 0 && pairs-- > 0) freed += FreeOldestUnused();
    if (everything) r.bytesInUse = 0;
    else r.bytesInUse = std::max<int64_t>(0, r.bytesInUse - freed);
    return freed;
}

void AddToUnusedList(int32_t typeId, SharedKey key)
{
    SharedRegistryState& r = reg();
    // The list is kept oldest first. When all 256 places are taken, the oldest item is freed to
    // make room, whatever the budget.
    if (r.unusedCount >= kMaxUnusedShared) {
        uint32_t bytes = FreeOldestUnused();
        r.bytesInUse = std::max<int64_t>(0, r.bytesInUse - bytes);
    }
    r.unused[r.unusedCount++] = SharedUnusedEntry{typeId, key};
}

void RemoveFromUnusedList(int32_t typeId, SharedKey key)
{
    SharedRegistryState& r = reg();
    for (int i = 0; i < r.unusedCount; ++i) {
        if (r.unused[i].typeId != typeId || r.unused[i].key != key) continue;
        // Closing the gap by shifting keeps the remaining pairs in order of age.
        std::memmove(&r.unused[i], &r.unused[i + 1], sizeof(SharedUnusedEntry) * static_cast<size_t>(r.unusedCount - i - 1));
        --r.unusedCount;
        return;
    }
}

int64_t SharedBytesInUse() { return reg().bytesInUse; }
int32_t SharedBudget() { return reg().budget; }
std::vector<SharedUnusedEntry> SharedUnusedList()
{
    SharedRegistryState& r = reg();
    return std::vector<SharedUnusedEntry>(r.unused, r.unused + r.unusedCount);
}
