/*
 * Loads and frees the engine's six types of shared item, and gives sprite resources and huge
 * pictures holders that pair each request with its release. A Load builds its record in the block
 * that SharedManager::Get supplies, mostly from a resource read whole, and returns the bytes to
 * charge. Fonts, sprite resources and files keep the bytes read, while pictures keep only their
 * unpacked form. The managers are owned here and registered by type id, so the registry must be
 * initialised before they are created.
 */
#include "engine/mem_res/shared_managers.h"

#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/pool_block.h"
#include "engine/mem_res/res_fatal.h"

#include <memory>
#include <new>

namespace {

// Reads the named resource whole; the caller owns the bytes.
PoolBytes ReadWhole(const char* name, uint32_t* size)
{
    FileResource fr;
    fr.Open(name, FileResource::kMemoryMode);
    PoolBytes bytes(fr.data);
    *size = fr.size;
    fr.Close(false);
    return bytes;
}

struct EngineManagers {
    std::unique_ptr<SharedManager> managers[6];
};

EngineManagers& engineManagers()
{
    static EngineManagers s;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// SharedMemory

SharedMemory::~SharedMemory() { FreeEveryItemData(); }

// The load argument is the block's size. The size is stored little-endian in 4 bytes before the
// data: a request for 1000 allocates and charges 1004 bytes, and data points at the fifth.
uint32_t SharedMemory::Load(const char*, void* record, uint32_t size)
{
    auto* r = new (record) SharedMemoryRecord{};
    uint8_t* block = static_cast<uint8_t*>(MemAlloc(size_t{size} + 4));
    block[0] = static_cast<uint8_t>(size);
    block[1] = static_cast<uint8_t>(size >> 8);
    block[2] = static_cast<uint8_t>(size >> 16);
    block[3] = static_cast<uint8_t>(size >> 24);
    r->data = block + 4;
    return size + 4;
}

void SharedMemory::FreeData(void* record)
{
    auto* r = static_cast<SharedMemoryRecord*>(record);
    // The pool knows the block by its true start, 4 bytes before data.
    if (r->data) MemFree(r->data - 4);
    r->data = nullptr;
}

void SharedMemory::CheckCached(const char* name, void* record, uint32_t size)
{
    auto* r = static_cast<SharedMemoryRecord*>(record);
    // A loaded block is never enlarged, so a later request under the same name may ask for the
    // same size or less.
    if (size > r->Size())
        ResourceFatal(kSdataModule, __LINE__, "Shared Memory: block %s is smaller than asked for", name ? name : "");
}

// ---------------------------------------------------------------------------
// SharedFont

SharedFont::~SharedFont() { FreeEveryItemData(); }

uint32_t SharedFont::Load(const char* name, void* record, uint32_t)
{
    auto* r = new (record) FontRecord{};
    uint32_t size = 0;
    PoolBytes bytes = ReadWhole(name, &size);
    BuildFontRecord(*r, bytes.get(), size, name);
    // The font record points into these bytes, so ownership passes to it once it has been built.
    bytes.release();
    return size;
}

void SharedFont::FreeData(void* record)
{
    auto* r = static_cast<FontRecord*>(record);
    if (r->resource) MemFree(r->resource);
    r->resource = nullptr;
}

// ---------------------------------------------------------------------------
// SharedHPicture

SharedHPicture::~SharedHPicture() { FreeEveryItemData(); }

uint32_t SharedHPicture::Load(const char* name, void* record, uint32_t)
{
    auto* r = new (record) HugePictureRecord{};
    uint32_t size = 0;
    PoolBytes bytes = ReadWhole(name, &size);
    // The picture has been unpacked into a block of its own, so the packed bytes are freed on
    // return. The charge is the size of that block, not of the resource.
    return BuildHugePicture(*r, bytes.get(), size, name);
}

void SharedHPicture::FreeData(void* record)
{
    auto* r = static_cast<HugePictureRecord*>(record);
    if (r->block) MemFree(r->block);
    r->block = nullptr;
}

// ---------------------------------------------------------------------------
// SharedSpriteRes

SharedSpriteRes::~SharedSpriteRes() { FreeEveryItemData(); }

uint32_t SharedSpriteRes::Load(const char* name, void* record, uint32_t)
{
    auto* r = new (record) SpriteResRecord{};
    uint32_t size = 0;
    PoolBytes bytes = ReadWhole(name, &size);
    ArrangeSpriteResource(*r, bytes.get(), size, name);
    // The sprite resource was rearranged inside these bytes and now owns them. The charge is the
    // whole resource, including the part no longer used.
    bytes.release();
    return size;
}

void SharedSpriteRes::FreeData(void* record)
{
    auto* r = static_cast<SpriteResRecord*>(record);
    if (r->block) MemFree(r->block);
    r->block = nullptr;
}

// ---------------------------------------------------------------------------
// SharedFile and SharedLockedFile

SharedFile::~SharedFile() { FreeEveryItemData(); }

uint32_t SharedFile::Load(const char* name, void* record, uint32_t)
{
    auto* r = new (record) FileRecord{};
    uint32_t size = 0;
    PoolBytes bytes = ReadWhole(name, &size);
    r->data = bytes.release();
    r->size = size;
    return size;
}

void SharedFile::FreeData(void* record)
{
    auto* r = static_cast<FileRecord*>(record);
    if (r->data) MemFree(r->data);
    r->data = nullptr;
}

// ---------------------------------------------------------------------------
// Holders

SpriteRes::~SpriteRes() { Detach(); }

void SpriteRes::Attach(const char* name)
{
    // The old item is released before the new one is asked for. Attaching the same name again
    // still finds it loaded, because a released item goes to the unused list first.
    if (record) Detach();
    SpriteResRecord* r = nullptr;
    key = GetSharedData(SharedTypeId::SpriteRes, name, &r);
    // Stays null when no manager has the type, and Detach then releases nothing.
    record = r;
}

void SpriteRes::Detach()
{
    if (record) ReleaseSharedData(SharedTypeId::SpriteRes, key);
    record = nullptr;
}

HugePicture::~HugePicture() { Detach(); }

void HugePicture::Attach(const char* name)
{
    if (record) Detach();
    HugePictureRecord* r = nullptr;
    key = GetSharedData(SharedTypeId::HPicture, name, &r);
    record = r;
}

void HugePicture::Detach()
{
    // The record tells whether something is held; the key cannot, as 0 is also a possible
    // checksum.
    if (record) ReleaseSharedData(SharedTypeId::HPicture, key);
    record = nullptr;
}

// ---------------------------------------------------------------------------
// The engine's six

void CreateEngineSharedManagers()
{
    // Makes a second call possible: the old managers leave the registry before they are replaced.
    DestroyEngineSharedManagers();
    EngineManagers& e = engineManagers();
    e.managers[0] = std::make_unique<SharedMemory>();
    e.managers[1] = std::make_unique<SharedFont>();
    e.managers[2] = std::make_unique<SharedHPicture>();
    e.managers[3] = std::make_unique<SharedSpriteRes>();
    e.managers[4] = std::make_unique<SharedFile>();
    e.managers[5] = std::make_unique<SharedLockedFile>();
    // The place in the array is the type id, so the order above has to follow SharedTypeId.
    for (int32_t type = 0; type < 6; ++type) RegisterSharedManager(type, e.managers[type].get());
}

void DestroyEngineSharedManagers()
{
    EngineManagers& e = engineManagers();
    for (int32_t type = 0; type < 6; ++type) {
        // Only a manager that the registry still names is taken out; another one registered under
        // the same id stays.
        if (e.managers[type] && FindSharedManager(type) == e.managers[type].get()) UnregisterSharedManager(type);
    }
    // Comes after the unregistering, so the registry never points to a deleted manager. Items go
    // even if still referenced, so their records must not be used afterwards.
    for (auto& m : e.managers) m.reset();
}
