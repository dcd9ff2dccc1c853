#include "engine/vss/blitters.h"

#include "engine/system/timers.h"
#include "engine/vss/color_tables.h"

#include <cstddef>
#include <cstring>

namespace {

BlitStubState g_stubs;

void BlitNothing(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t, uint8_t) {}

void BlitTransparentAnyLevel(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                             int32_t height, uint8_t)
{
    BlitTransparent(src, srcPitch, dst, dstPitch, width, height);
}

bool Empty(int32_t width, int32_t height) { return width <= 0 || height <= 0; }

// Maps every destination colour d to Blend(colour, d, level): the per-call
// table of the routines that blend one colour.
void BuildColourRow(uint8_t colour, uint8_t level, const ColorTablesState& t, uint8_t row[256])
{
    const uint8_t* scaleD = t.scale + ((255 - level) << 8);
    const uint8_t* mixS = t.mix + t.scale[(level << 8) | colour];
    for (int d = 0; d < 256; ++d) row[d] = mixS[scaleD[d] << 8];
}

} // namespace

BlitStubState& GetBlitStubState()
{
    return g_stubs;
}

void ResetBlitStubs()
{
    g_stubs = {BlitNothing, BlitNothing};
}

void BlitOpaque(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                int32_t height)
{
    if (Empty(width, height)) return;
    const size_t n = static_cast<size_t>(width);
    for (int32_t y = 0; y < height; ++y) {
        PollPoint();
        std::memcpy(dst, src, n);
        src += srcPitch;
        dst += dstPitch;
    }
}

void BlitTransparent(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                     int32_t height)
{
    if (Empty(width, height)) return;
    for (int32_t y = 0; y < height; ++y) {
        PollPoint();
        for (int32_t x = 0; x < width; ++x) {
            uint8_t s = src[x];
            dst[x] = s ? s : dst[x];
        }
        src += srcPitch;
        dst += dstPitch;
    }
}

void BlitKeyed(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
               int32_t height, uint8_t key)
{
    if (Empty(width, height)) return;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t s = src[x];
            dst[x] = s != key ? s : dst[x];
        }
        src += srcPitch;
        dst += dstPitch;
    }
}

void BlitBehind(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                int32_t height, uint8_t key)
{
    if (Empty(width, height)) return;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t d = dst[x];
            dst[x] = d == key ? src[x] : d;
        }
        src += srcPitch;
        dst += dstPitch;
    }
}

void FillBlock(uint8_t* dst, int32_t dstPitch, int32_t width, int32_t height, uint32_t fill)
{
    if (Empty(width, height)) return;
    const int value = static_cast<int>(fill & 0xFF);
    const size_t n = static_cast<size_t>(width);
    for (int32_t y = 0; y < height; ++y) {
        std::memset(dst, value, n);
        dst += dstPitch;
    }
}

void FillTranslucent(uint8_t* dst, int32_t dstPitch, int32_t width, int32_t height, uint8_t colour,
                     uint8_t level)
{
    if (Empty(width, height) || colour == 0) return;
    const ColorTablesState& t = GetColorTablesState();
    if (!t.scale) {
        // Without tables a blend shows the colour itself.
        for (int32_t y = 0; y < height; ++y, dst += dstPitch) {
            PollPoint();
            std::memset(dst, colour, static_cast<size_t>(width));
        }
        return;
    }
    uint8_t row[256];
    BuildColourRow(colour, level, t, row);
    for (int32_t y = 0; y < height; ++y) {
        PollPoint();
        for (int32_t x = 0; x < width; ++x) dst[x] = row[dst[x]];
        dst += dstPitch;
    }
}

void BlitTranslucent(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                     int32_t height, uint8_t level)
{
    if (level == 0xFF) return BlitOpaque(src, srcPitch, dst, dstPitch, width, height);
    const ColorTablesState& t = GetColorTablesState();
    if (level == 0xFE || !t.scale) return BlitTransparent(src, srcPitch, dst, dstPitch, width, height);
    if (Empty(width, height)) return;
    // The tables, the source and the destination never overlap; saying so
    // lets the lookups of neighbouring pixels overlap in time.
    const uint8_t* __restrict scaleD = t.scale + ((255 - level) << 8);
    const uint8_t* __restrict scaleS = t.scale + (level << 8);
    const uint8_t* __restrict mix = t.mix;
    for (int32_t y = 0; y < height; ++y) {
        PollPoint();
        const uint8_t* __restrict s = src;
        uint8_t* __restrict d = dst;
        for (int32_t x = 0; x < width; ++x) {
            // Without a branch: sprite edges make the zero test unpredictable.
            uint8_t sc = s[x];
            uint8_t dc = d[x];
            uint8_t blended = mix[(scaleD[dc] << 8) | scaleS[sc]];
            d[x] = sc ? blended : dc;
        }
        src += srcPitch;
        dst += dstPitch;
    }
}

void BlitTranslucentShadow(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                           int32_t height, uint8_t level)
{
    if (Empty(width, height)) return;
    const ColorTablesState& t = GetColorTablesState();
    uint8_t row[256];
    if (t.scale) {
        BuildColourRow(0xF0, level, t, row);
    } else {
        std::memset(row, 0xF0, sizeof row);
    }
    for (int32_t y = 0; y < height; ++y) {
        PollPoint();
        for (int32_t x = 0; x < width; ++x) {
            if (src[x]) dst[x] = row[dst[x]];
        }
        src += srcPitch;
        dst += dstPitch;
    }
}

uint8_t Blend(uint8_t s, uint8_t d, uint8_t level)
{
    const ColorTablesState& t = GetColorTablesState();
    if (!t.scale) return s;
    return t.mix[(t.scale[((255 - level) << 8) | d] << 8) | t.scale[(level << 8) | s]];
}

void TranslucentBlitStub(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                         int32_t height, uint8_t level)
{
    if (g_stubs.translucent) g_stubs.translucent(src, srcPitch, dst, dstPitch, width, height, level);
}

void ShadowBlitStub(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                    int32_t height, uint8_t level)
{
    if (g_stubs.shadow) g_stubs.shadow(src, srcPitch, dst, dstPitch, width, height, level);
}

void PatchBlitStubs(int mode)
{
    if (mode == 0) {
        g_stubs = {BlitNothing, BlitNothing};
    } else if (mode == 1) {
        g_stubs = {BlitTransparentAnyLevel, BlitTransparentAnyLevel};
    } else {
        g_stubs = {BlitTranslucent, BlitTranslucentShadow};
    }
}
