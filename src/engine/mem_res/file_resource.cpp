/*
 * Gives callers a read position over a named resource, backed by a pool block, an open stream or a
 * shared cached record. FileResource branches on the mode its last Open set. Both classes let go
 * of what they hold before taking something new, and again on destruction.
 */
#include "engine/mem_res/file_resource.h"

#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/res_fatal.h"
#include "engine/mem_res/resource_archive.h"

#include <algorithm>
#include <cstring>

namespace {

ResourceFileSystem& FileSystemFor(const char* name)
{
    ResourceFileSystem* fs = GetResourceFileSystem();
    if (!fs) ResourceFatal(kFileresModule, __LINE__, "Resource/file %s not found!", name ? name : "");
    return *fs;
}

// Keeps the position on an existing byte: with size 10, position 10 becomes 9. An empty resource
// gives 0.
uint32_t ClampPosition(uint32_t position, uint32_t size)
{
    if (position < size) return position;
    return size ? size - 1 : 0;
}

} // namespace

FileResource::~FileResource() { Close(true); }

void FileResource::Open(const char* name, uint32_t openMode)
{
    Close(true);
    ResourceFileSystem& fs = FileSystemFor(name);
    int32_t s = OpenResourceStream(fs, name);
    size = GetResourceStreamSize(fs, s);
    position = 0;
    if (openMode) {
        uint8_t* block = static_cast<uint8_t*>(MemAlloc(size));
        // Closes the stream on either way out of this branch, normal or by exception, as the
        // memory copy no longer needs it.
        struct StreamCloser {
            ResourceFileSystem& fs;
            int32_t s;
            ~StreamCloser() { CloseResourceStream(fs, s); }
        } closer{fs, s};
        try {
            ReadResourceStream(fs, s, block, 0);
        } catch (...) {
            // The data member does not point at the block yet, so Close would not free it.
            MemFree(block);
            throw;
        }
        data = block;
        stream = -1;
        mode = kMemoryMode;
    } else {
        stream = s;
        data = nullptr;
        mode = kStreamMode;
    }
}

void FileResource::Close(bool freeData)
{
    if (mode == kMemoryMode) {
        if (freeData && data) MemFree(data);
        data = nullptr;
    } else if (stream != -1) {
        if (ResourceFileSystem* fs = GetResourceFileSystem()) CloseResourceStream(*fs, stream);
        stream = -1;
    }
}

uint32_t FileResource::Read(void* destination, uint32_t count)
{
    uint32_t got = 0;
    if (mode == kMemoryMode) {
        // A closed resource (data handed over or freed) reads nothing.
        uint32_t left = data && position < size ? size - position : 0;
        got = std::min(count, left);
        if (got) std::memcpy(destination, data + position, got);
    } else if (ResourceFileSystem* fs = GetResourceFileSystem()) {
        got = ReadResourceStream(*fs, stream, destination, count);
    }
    // In memory mode, reading 5 bytes at position 8 of 10 copies 2 and returns 9, so the result is
    // not a byte count.
    position = ClampPosition(position + got, size);
    return position;
}

uint32_t FileResource::Seek(int32_t offset, int32_t origin)
{
    uint32_t target;
    switch (origin) {
    // Unsigned addition wraps, so offset -3 at position 10 gives 7.
    case 1: target = position + static_cast<uint32_t>(offset); break;
    // With size 100, offset 10 gives 90; offset 0 gives 100, which is clamped to 99.
    case 2: target = size - static_cast<uint32_t>(offset); break;
    default: target = static_cast<uint32_t>(offset); break;
    }
    position = ClampPosition(target, size);
    if (mode == kStreamMode && stream != -1) {
        if (ResourceFileSystem* fs = GetResourceFileSystem()) SeekResourceStream(*fs, stream, position);
    }
    return position;
}

SFileResource::~SFileResource() { Detach(true); }

void SFileResource::Attach(const char* name)
{
    Detach(true);
    FileRecord* r = nullptr;
    key = GetSharedData(SharedTypeId::File, name, &r);
    record = r;
    position = 0;
}

// With release false the shared reference is not given back, yet the key is cleared, so a caller
// must save the key first to release it later.
void SFileResource::Detach(bool release)
{
    if (record && release) ReleaseSharedData(SharedTypeId::File, key);
    record = nullptr;
    key = 0;
    position = 0;
}

uint32_t SFileResource::Read(void* destination, uint32_t count)
{
    // Here the position may reach the size, so a reader at the end gets 0.
    if (!record) return 0;
    uint32_t left = position < record->size ? record->size - position : 0;
    uint32_t n = std::min(count, left);
    if (n) std::memcpy(destination, record->data + position, n);
    position += n;
    return n;
}
