// The six shared-data managers of the engine, types 0 to 5, and the
// resource formats they load:
//
// Font resource: s16 format at 16 (must be 7), u16 glyph count at 18, u16 at
// 20, u16 line height at 22, u32 data-area offset at 24, u8 line gap at 32,
// u32 glyph offsets from 48.
// Huge picture: u16 strip count n at 18, u16 width at 20, u16 height at 22,
// u16 last-strip flag at 26, u16 strip length at 28, u16 last-strip length at
// 30, n + 1 u32 strip offsets from 48 (relative to the packed data at
// 52 + 4n), packed strips.
// Sprite resource: s16 version at 16 (1: version-1 frame headers), u16 frame
// count n at 18, n + 1 u32 frame offsets from 48 (relative to the packed data),
// n frame headers of 16 bytes at 52 + 4n, packed frames at 52 + 20n.
#pragma once

#include "engine/mem_res/font_record.h"
#include "engine/mem_res/huge_picture.h"
#include "engine/mem_res/shared_data.h"
#include "engine/mem_res/sprite_res.h"

#include <cstdint>

// The record of a SharedFile or SharedLockedFile item: the whole resource.
struct FileRecord {
    uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The record of a SharedMemory item: a block whose u32 size (little-endian)
// is stored in the four bytes just before it.
struct SharedMemoryRecord {
    uint8_t* data = nullptr;
    uint32_t Size() const
    {
        const uint8_t* p = data - 4;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
};

class SharedMemory : public SharedManager {
public:
    ~SharedMemory() override;
    uint32_t Load(const char* name, void* record, uint32_t size) override;
    void FreeData(void* record) override;
    uint32_t RecordSize() const override { return sizeof(SharedMemoryRecord); }
    // Asking for more than the block that is cached is fatal.
    void CheckCached(const char* name, void* record, uint32_t size) override;
};

class SharedFont : public SharedManager {
public:
    ~SharedFont() override;
    uint32_t Load(const char* name, void* record, uint32_t loadArgument) override;
    void FreeData(void* record) override;
    uint32_t RecordSize() const override { return sizeof(FontRecord); }
};

class SharedHPicture : public SharedManager {
public:
    ~SharedHPicture() override;
    uint32_t Load(const char* name, void* record, uint32_t loadArgument) override;
    void FreeData(void* record) override;
    uint32_t RecordSize() const override { return sizeof(HugePictureRecord); }
};

class SharedSpriteRes : public SharedManager {
public:
    ~SharedSpriteRes() override;
    uint32_t Load(const char* name, void* record, uint32_t loadArgument) override;
    void FreeData(void* record) override;
    uint32_t RecordSize() const override { return sizeof(SpriteResRecord); }
};

class SharedFile : public SharedManager {
public:
    ~SharedFile() override;
    uint32_t Load(const char* name, void* record, uint32_t loadArgument) override;
    void FreeData(void* record) override;
    uint32_t RecordSize() const override { return sizeof(FileRecord); }
};

class SharedLockedFile : public SharedFile {};

// Builders of the three resource formats over a resource read whole. Each
// checks every offset and length against the resource and its target and
// makes a broken one a fatal error naming the resource.
// The font keeps the resource: on success the record owns it.
void BuildFontRecord(FontRecord& record, uint8_t* resource, uint32_t size, const char* name);
// Allocates the picture's block and unpacks every strip into it; returns
// the bytes of the block.
uint32_t BuildHugePicture(HugePictureRecord& record, const uint8_t* resource, uint32_t size, const char* name);
// Rearranges the resource in place into frame headers and packed frames; on
// success the record owns it.
void ArrangeSpriteResource(SpriteResRecord& record, uint8_t* resource, uint32_t size, const char* name);

// Makes the managers of types 0 to 5 and registers them in that order;
// DestroyEngineSharedManagers unregisters and deletes them.
void CreateEngineSharedManagers();
void DestroyEngineSharedManagers();
