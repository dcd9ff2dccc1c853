/*
 * Copies, fills and blends rectangles of 8-bit pixels row by row. The copying routines need only
 * the two blocks, while the blending ones also read the scale and mix tables that
 * GetColorTablesState returns. BlitTranslucent first tries to borrow a ready table for its level
 * from a small cache shared under a lock, and otherwise looks each pixel up in the colour tables
 * directly. Blends of a single colour build a 256-byte table on the stack and leave the cache
 * alone. The two stub entry points forward to the pair of routines held in g_stubs, which
 * PatchBlitStubs sets.
 */
#include "engine/vss/blitters.h"

#include "engine/system/timers.h"
#include "engine/vss/color_tables.h"

#include <cstddef>
#include <cstring>
#include <mutex>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Only says that the gather code can be compiled; whether the processor has it is asked at run
// time in ChooseBlendRow.
#define VORN_BLIT_GATHER 1
#endif

namespace {

// Static storage starts both pointers at null, and the stub entry points skip a null pointer, so
// nothing is drawn before the first PatchBlitStubs.
BlitStubState g_stubs;

void BlitNothing(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t, uint8_t) {}

// Gives BlitTransparent the signature of a LevelBlitFunction so that it can sit in g_stubs.
void BlitTransparentAnyLevel(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                             int32_t height, uint8_t)
{
    BlitTransparent(src, srcPitch, dst, dstPitch, width, height);
}

// Tested before a width is turned into a size_t, where a negative one would become a huge count.
bool Empty(int32_t width, int32_t height) { return width <= 0 || height <= 0; }

// Maps every destination colour d to Blend(colour, d, level): the per-call
// table of the routines that blend one colour.
void BuildColourRow(uint8_t colour, uint8_t level, const ColorTablesState& t, uint8_t row[256])
{
    // Scale rows are 256 bytes long, so level 0x40 reads its destination weights from row 0xBF, at
    // offset 0xBF00.
    const uint8_t* scaleD = t.scale + ((255 - level) << 8);
    // The scaled colour is the low byte of the mix index and is the same for the whole row, so it
    // is added once and only the high byte varies below.
    const uint8_t* mixS = t.mix + t.scale[(level << 8) | colour];
    for (int d = 0; d < 256; ++d) row[d] = mixS[scaleD[d] << 8];
}

// Per-level blend tables: Blended[d << 8 | s] = Blend(s, d, level) for a
// source s other than 0, and d for s = 0, so that a translucent pixel is one
// lookup. A few levels are kept, made again when the colour tables change.
// Making one costs about as much as blending 20,000 pixels directly, so
// smaller blocks of a level not kept blend directly.
constexpr int kLevelTables = 4;
// A 128 x 128 block has exactly this many pixels and gets a table; 127 x 128 has 16256 and does
// not.
constexpr int64_t kPixelsWorthATable = 16384;

struct LevelTable {
    uint32_t generation = 0; // of the colour tables it was made from; 0 none
    // No uint8_t level equals -1, so an unfilled slot cannot match even while the colour tables'
    // generation is 0.
    int32_t level = -1;
    // The value of LevelTables::uses at the last hit or fill; 0 in an unfilled slot, which makes
    // such slots the first to be taken.
    uint64_t lastUse = 0;
    // The last entry is read as the first byte of a 4-byte word.
    alignas(64) uint8_t blended[256 * 256 + 4];
};

struct LevelTables {
    std::mutex lock; // held while a table is made or used
    uint64_t uses = 0;
    LevelTable tables[kLevelTables];
};

// The tables take about 256 KB together and are constructed on the first call.
LevelTables& Levels()
{
    static LevelTables levels;
    return levels;
}

void MakeLevelTable(LevelTable& table, uint8_t level, const ColorTablesState& t)
{
    const uint8_t* scaleD = t.scale + ((255 - level) << 8);
    const uint8_t* scaleS = t.scale + (level << 8);
    for (int d = 0; d < 256; ++d) {
        const uint8_t* mixRow = t.mix + (scaleD[d] << 8);
        uint8_t* out = table.blended + (d << 8);
        // Source 0 maps to the destination itself, so the row routines need no test for
        // transparent pixels.
        out[0] = static_cast<uint8_t>(d);
        for (int s = 1; s < 256; ++s) out[s] = mixRow[scaleS[s]];
    }
    // Generation and level are the key LevelTableFor compares; a change of the colour tables'
    // generation makes the slot stale without clearing it.
    table.generation = t.generation;
    table.level = level;
}

// One row through a level table: d = Blended[d << 8 | s].
void BlendRowScalar(const uint8_t* __restrict table, const uint8_t* __restrict s, uint8_t* __restrict d, int32_t n)
{
    // Destination 0x12 under source 0x34 reads entry 0x1234.
    for (int32_t x = 0; x < n; ++x) d[x] = table[(d[x] << 8) | s[x]];
}

#ifdef VORN_BLIT_GATHER
// The same, eight pixels a step with the processor's gather loads.
__attribute__((target("avx2"))) void BlendRowGather(const uint8_t* __restrict table, const uint8_t* __restrict s,
                                                    uint8_t* __restrict d, int32_t n)
{
    // Each gather load fetches four bytes starting at its index, and only the lowest is the entry
    // asked for.
    const __m256i low = _mm256_set1_epi32(0xFF);
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i sv = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + x)));
        const __m256i dv = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + x)));
        const __m256i index = _mm256_or_si256(_mm256_slli_epi32(dv, 8), sv);
        __m256i v = _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 1), low);
        // The two 128-bit halves are packed as separate operands to keep the pixels in order,
        // since a 256-bit pack works within each half. The values are at most 0xFF, so saturation
        // changes none.
        __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        packed = _mm_packus_epi16(packed, packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), packed);
    }
    // The last 0 to 7 pixels: a width of 21 takes two steps of eight and leaves five.
    BlendRowScalar(table, s + x, d + x, n - x);
}
#endif

using BlendRowFn = void (*)(const uint8_t*, const uint8_t*, uint8_t*, int32_t);

// BlitTranslucent keeps the answer in a static, so the processor is asked once.
BlendRowFn ChooseBlendRow()
{
#ifdef VORN_BLIT_GATHER
    if (__builtin_cpu_supports("avx2")) return BlendRowGather;
#endif
    return BlendRowScalar;
}

// The level's table when one is kept or worth making for the block, else
// null. The caller holds the lock.
const uint8_t* LevelTableFor(LevelTables& levels, uint8_t level, int64_t pixels, const ColorTablesState& t)
{
    // Becomes the slot with the smallest lastUse, the one given up if no slot matches.
    LevelTable* oldest = &levels.tables[0];
    for (LevelTable& table : levels.tables) {
        if (table.generation == t.generation && table.level == level) {
            table.lastUse = ++levels.uses;
            return table.blended;
        }
        if (table.lastUse < oldest->lastUse) oldest = &table;
    }
    // Generation 0 marks a slot as unfilled, so a table made from such colour tables could not be
    // told from an empty one.
    if (pixels < kPixelsWorthATable || t.generation == 0) return nullptr;
    MakeLevelTable(*oldest, level, t);
    oldest->lastUse = ++levels.uses;
    // The pointer is good only while the lock is held, because a later call may refill the same
    // slot for another level.
    return oldest->blended;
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
        // memcpy requires that the source and destination rows do not overlap.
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
            // Each destination pixel is written, a transparent one with its own value.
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
            // A pixel that receives the key value from the source stays open to a later call with
            // the same key.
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
    // The colour and level are fixed for the block, so 256 blends made here replace two table
    // lookups per pixel by one.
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
    // Tested first because full level also copies source pixels of 0, which the lower levels leave
    // out; the routines called here check for an empty block themselves.
    if (level == 0xFF) return BlitOpaque(src, srcPitch, dst, dstPitch, width, height);
    const ColorTablesState& t = GetColorTablesState();
    if (level == 0xFE || !t.scale) return BlitTransparent(src, srcPitch, dst, dstPitch, width, height);
    if (Empty(width, height)) return;
    LevelTables& levels = Levels();
    std::unique_lock<std::mutex> guard(levels.lock, std::try_to_lock); // another thread's: blend directly
    // The area is computed in 64 bits, since the product of two int32_t sides can overflow.
    const uint8_t* __restrict table =
        guard.owns_lock() ? LevelTableFor(levels, level, int64_t{width} * height, t) : nullptr;
    if (table) {
        static const BlendRowFn blendRow = ChooseBlendRow();
        for (int32_t y = 0; y < height; ++y) {
            PollPoint();
            blendRow(table, src, dst, width);
            src += srcPitch;
            dst += dstPitch;
        }
        return;
    }
    // Gives the lock back before the slower direct blend, so that other threads can use the kept
    // tables meanwhile.
    guard = {};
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
            // A mask instead of a branch: sprite edges make the zero test
            // unpredictable.
            const uint8_t sc = s[x];
            const uint8_t dc = d[x];
            const uint8_t blended = mix[(scaleD[dc] << 8) | scaleS[sc]];
            // For a source of 0 the comparison gives 0, and 0 - 1 becomes 0xFF; for any other
            // source it gives 1, and the mask is 0.
            const auto keep = static_cast<uint8_t>((sc != 0) - 1); // 0xFF where the source is 0
            d[x] = static_cast<uint8_t>((blended & ~keep) | (dc & keep));
        }
        src += srcPitch;
        dst += dstPitch;
    }
}

// The source serves as a shape only: a pixel of 1 and one of 200 darken or tint alike. Levels 0xFE
// and 0xFF have no shortcut here and go through the tables.
void BlitTranslucentShadow(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                           int32_t height, uint8_t level)
{
    if (Empty(width, height)) return;
    const ColorTablesState& t = GetColorTablesState();
    uint8_t row[256];
    if (t.scale) {
        BuildColourRow(0xF0, level, t, row);
    } else {
        // With no tables each entry is the shadow colour itself, so the loop below works
        // unchanged.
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

// Blends a single pixel with no special case for source 0 or for levels 0xFE and 0xFF; the block
// routines add those rules. Level 0x80 scales s by row 0x80 and d by row 0x7F.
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
        // The shadow form then shows the source's own colours instead of 0xF0.
        g_stubs = {BlitTransparentAnyLevel, BlitTransparentAnyLevel};
    } else {
        g_stubs = {BlitTranslucent, BlitTranslucentShadow};
    }
}
