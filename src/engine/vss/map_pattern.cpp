/*
 * Holds a raw bitmap and draws parts of it. Load adopts the resource's own block, builds a padded
 * copy, or leaves the pixels to the owner; external records who owns them and so whether the
 * destructor frees them. Part does the cutting and finds the source address for the draws.
 */
#include "engine/vss/map_pattern.h"

#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/vss/blitters.h"
#include "engine/vss/spr_pattern_part.h"

#include <cstring>

MapPattern::MapPattern(int32_t w, int32_t h, const char* name)
{
    Load(this, w, h, name);
}

MapPattern::~MapPattern()
{
    if (!external) MemFree(pixels);
}

void MapPattern::Load(MapPattern* pattern, int32_t w, int32_t h, const char* name)
{
    pattern->pixels = nullptr;
    pattern->width = w;
    pattern->height = h;
    if (!name) {
        pattern->external = 1;
        return;
    }
    FileResource file;
    file.Open(name, FileResource::kMemoryMode);
    uint8_t* data = file.data;
    // The signs are checked before the casts, since a negative side would turn into a huge size_t.
    const size_t need = w > 0 && h > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0;
    // A 10 x 10 pattern over a 60-byte resource gets a new block of 100: 60 bytes copied, 40 set
    // to 0.
    if (file.size < need) {
        uint8_t* whole = static_cast<uint8_t*>(MemAlloc(need));
        if (whole) {
            if (data && file.size) std::memcpy(whole, data, file.size);
            std::memset(whole + file.size, 0, need - file.size);
        }
        // The short block is given up here, so this has to follow the copy.
        file.Close(true);
        data = whole;
    } else {
        file.Close(false); // the block is ours now
    }
    pattern->pixels = data;
    pattern->external = 0;
}

bool MapPattern::Part(RectXYWH* part, uint8_t** dst, int32_t pitch, const uint8_t** src) const
{
    if (!pixels || !ClipPatternPart(part, dst, pitch, width, height)) return false;
    *src = pixels + static_cast<intptr_t>(part->y) * width + part->x;
    return true;
}

void MapPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (Part(&p, &dst, pitch, &src)) BlitTransparent(src, width, dst, pitch, p.w, p.h);
}

void MapPattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}

void MapPatternNT::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (Part(&p, &dst, pitch, &src)) BlitOpaque(src, width, dst, pitch, p.w, p.h);
}
