// Sprite resources in memory: the shared record of type SharedSpriteRes and
// the holder through which patterns reach one.
#pragma once

#include "engine/mem_res/shared_data.h"

#include <cstdint>
#include <cstring>

// One frame's header, as every sprite resource presents it after loading.
struct SpriteFrameHeader {
    uint32_t unpackedSize = 0; // bytes of the unpacked frame (width x height)
    uint32_t packedSize = 0;   // bytes of its packed data
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t dataOffset = 0;   // of its packed data, from the start of the packed frames
};

// The record of a loaded sprite resource. The block is the memory the
// resource was read into, rearranged in place: frameCount headers of 16 bytes
// (u32 unpacked, u32 packed, u16 width, u16 height, u32 data offset, little-
// endian), then the packed frames. The tables were checked at load; a frame is
// checked when it is unpacked (CheckedFrame): its packed data lies inside the
// block and unpacks within its unpacked size, which holds width x height
// bytes. A broken frame never unpacked is no error.
struct SpriteResRecord {
    uint8_t* block = nullptr;
    uint32_t frameCount = 0;
    uint32_t dataLength = 0; // 16 x frameCount + the total packed length
    char name[32] = {};      // the resource's name, for its fatal errors

    static constexpr uint32_t kHeaderSize = 16;

    SpriteFrameHeader Header(uint32_t frame) const
    {
        const uint8_t* p = block + frame * kHeaderSize;
        SpriteFrameHeader h;
        h.unpackedSize = Le32(p);
        h.packedSize = Le32(p + 4);
        h.width = static_cast<uint16_t>(p[8] | (p[9] << 8));
        h.height = static_cast<uint16_t>(p[10] | (p[11] << 8));
        h.dataOffset = Le32(p + 12);
        return h;
    }
    // The header of a frame about to be unpacked; a broken frame is the fatal
    // error "Shared SpriteRes: broken frame <n> of sprite resource <name>".
    SpriteFrameHeader CheckedFrame(uint32_t frame) const;
    const uint8_t* PackedFrames() const { return block + frameCount * kHeaderSize; }
    const uint8_t* FrameData(uint32_t frame) const { return PackedFrames() + Le32(block + frame * kHeaderSize + 12); }

private:
    static uint32_t Le32(const uint8_t* p)
    {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    }
};

// Holds one reference on a shared sprite resource while attached.
class SpriteRes {
public:
    SpriteRes() = default;
    SpriteRes(const SpriteRes&) = delete;
    SpriteRes& operator=(const SpriteRes&) = delete;
    virtual ~SpriteRes();

    void Attach(const char* name);
    void Detach();

    const SpriteResRecord* record = nullptr;
    SharedKey key = 0;
};
