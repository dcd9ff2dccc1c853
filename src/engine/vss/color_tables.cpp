/*
 * Keeps one shared pair of 64 KB lookup tables for blending colours and replaces their contents on
 * request. Loading by name hands the resource's bytes to a size check and then to the copying
 * step, which allocates the tables first if there are none. Every change raises a generation
 * count, by which users of the tables notice that their derived data is stale.
 */
#include "engine/vss/color_tables.h"

#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/system/fatal.h"

#include <cstdio>
#include <cstring>

namespace {

const char kModule[] = ".\\vss\\vss_blit";
constexpr size_t kBlockBytes = 256 * 1024;
constexpr size_t kTableBytes = 256 * 256;

ColorTablesState g_tables;

void FillIdentity(uint8_t* table)
{
    for (int row = 0; row < 256; ++row)
        for (int c = 0; c < 256; ++c) table[(row << 8) | c] = static_cast<uint8_t>(c);
}

} // namespace

ColorTablesState& GetColorTablesState()
{
    return g_tables;
}

void InitColorTables()
{
    if (!g_tables.block) {
        g_tables.block = MemAlloc(kBlockBytes);
        // Both tables start on a 64 KB boundary inside the block.
        auto base = reinterpret_cast<uintptr_t>(g_tables.block);
        // Rounds up to the next 64 KB boundary: a base of 0x12345678 gives 0x12350000, skipping
        // 0xA988 bytes. The skip stays below 64 KB, so both tables fit in the block.
        uintptr_t aligned = (base + 0xFFFF) & ~uintptr_t{0xFFFF};
        g_tables.scale = static_cast<uint8_t*>(g_tables.block) + (aligned - base);
        g_tables.mix = g_tables.scale + kTableBytes;
    }
    // A repeated call keeps the block but puts the identity rows back.
    FillIdentity(g_tables.scale);
    FillIdentity(g_tables.mix);
    ++g_tables.generation;
    SetFatalCleanupHook(FatalCleanupStep::ColorTables, FreeColorTables);
}

void SetColorTables(const uint8_t* block)
{
    if (!g_tables.block) InitColorTables();
    std::memcpy(g_tables.mix, block + kColorTableScaleBytes, kTableBytes);
    // Resource row 5 fills levels 40 to 47, for example.
    for (int k = 0; k < 32; ++k)
        for (int j = 0; j < 8; ++j) std::memcpy(g_tables.scale + ((8 * k + j) << 8), block + 256 * k, 256);
    // The top levels copy the colour unchanged.
    for (int row = 252; row < 256; ++row)
        for (int c = 0; c < 256; ++c) g_tables.scale[(row << 8) | c] = static_cast<uint8_t>(c);
    // A source contribution of 0 leaves the scaled destination.
    for (int a = 0; a < 256; ++a) g_tables.mix[a << 8] = static_cast<uint8_t>(a);
    ++g_tables.generation;
}

void LoadColorTablesBytes(const char* name, const uint8_t* data, size_t size)
{
    if (!data || size < kColorTableBytes) {
        char text[256];
        std::snprintf(text, sizeof text, "Bad color tables %s!", name ? name : "");
        FatalError(text, kModule, __LINE__);
    }
    SetColorTables(data);
}

void LoadColorTables(const char* name)
{
    SFileResource resource;
    resource.Attach(name);
    const FileRecord* record = resource.record;
    LoadColorTablesBytes(name, record ? record->data : nullptr, record ? record->size : 0);
}

void FreeColorTables()
{
    if (g_tables.block) MemFree(g_tables.block);
    // The count outlives the reset; restarting at 0 could repeat an earlier number and make old
    // derived tables look current.
    const uint32_t generation = g_tables.generation + 1;
    g_tables = ColorTablesState{};
    g_tables.generation = generation;
    SetFatalCleanupHook(FatalCleanupStep::ColorTables, nullptr);
}
