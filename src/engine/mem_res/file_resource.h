// Readers over a named resource: FileResource reads it whole into memory or
// as a stream of the resource file system; SFileResource reads a whole
// resource held in shared data (SharedFile), so readers of one small file
// share one cached copy.
#pragma once

#include "engine/mem_res/shared_managers.h"

#include <cstdint>

class FileResource {
public:
    static constexpr uint32_t kStreamMode = 0;
    static constexpr uint32_t kMemoryMode = 1;

    FileResource() = default;
    FileResource(const FileResource&) = delete;
    FileResource& operator=(const FileResource&) = delete;
    virtual ~FileResource();

    // Closes what was open, then opens the name: mode nonzero reads it whole
    // into a pool block, mode 0 keeps a stream. A missing name is fatal;
    // with every stream busy the resource reads as empty.
    void Open(const char* name, uint32_t mode);
    // Memory mode: frees the data when asked; either way the data pointer
    // becomes null, so a caller that keeps it takes the block over.
    void Close(bool freeData = true);
    // Returns the new position, which stops at size - 1.
    uint32_t Read(void* destination, uint32_t count);
    // origin 0 from the start, 1 from the position, 2 size minus offset.
    uint32_t Seek(int32_t offset, int32_t origin);

    uint32_t mode = kStreamMode;
    int32_t stream = -1;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t position = 0;
};

class SFileResource {
public:
    SFileResource() = default;
    SFileResource(const SFileResource&) = delete;
    SFileResource& operator=(const SFileResource&) = delete;
    virtual ~SFileResource();

    void Attach(const char* name);
    void Detach(bool release = true);
    // Returns the bytes copied; the position stops at the size.
    uint32_t Read(void* destination, uint32_t count);

    const FileRecord* record = nullptr;
    uint32_t position = 0;
    SharedKey key = 0;
};
