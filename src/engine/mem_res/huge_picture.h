// Huge pictures in memory: the shared record of type SharedHPicture and the
// holder through which patterns reach one.
#pragma once

#include "engine/mem_res/shared_data.h"

#include <cstdint>

// The block is one allocation of (height + 2) x 4 + width x height bytes: a
// row-offset table of height + 2 u32 entries (entry i = i x width, little-
// endian), then the pixels, width bytes per row, top row first.
struct HugePictureRecord {
    uint8_t* block = nullptr; // null once freed
    uint32_t pixelCount = 0;  // width x height
    uint32_t width = 0;
    uint32_t height = 0;

    uint8_t* Pixels() const { return block ? block + RowTableBytes() : nullptr; }
    uint32_t RowOffset(uint32_t row) const
    {
        const uint8_t* p = block + row * 4;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    uint32_t RowTableBytes() const { return (height + 2) * 4; }
    uint32_t BlockSize() const { return RowTableBytes() + pixelCount; }
};

// Holds one reference on a shared huge picture while attached.
class HugePicture {
public:
    HugePicture() = default;
    HugePicture(const HugePicture&) = delete;
    HugePicture& operator=(const HugePicture&) = delete;
    virtual ~HugePicture();

    void Attach(const char* name);
    void Detach();

    const HugePictureRecord* record = nullptr;
    SharedKey key = 0;
};
