// The colour tables of the translucent blitters: a scale table (row L maps a
// colour to its contribution at level L) and a mix table (Mix[a][b] shows a
// destination contribution a and a source contribution b together), each 256
// rows of 256 bytes on a 64 KB boundary of one 256 KB block.
#pragma once

#include <cstddef>
#include <cstdint>

// A colour-table resource: 32 scale rows, each standing for eight levels,
// then the 256 x 256 mix table.
constexpr size_t kColorTableScaleBytes = 32 * 256;
constexpr size_t kColorTableBytes = kColorTableScaleBytes + 256 * 256; // 73,728

// The tables are written only by the functions below; each of them counts
// the generation up, so that what the blitters derive from the tables (their
// per-level blend tables) is made again after a change.
struct ColorTablesState {
    void* block = nullptr;     // the 256 KB block from MemAlloc
    uint8_t* scale = nullptr;  // Scale[L][c] = scale[L << 8 | c]
    uint8_t* mix = nullptr;    // Mix[a][b] = mix[a << 8 | b]
    uint32_t generation = 0;   // counts every change of the tables
};
ColorTablesState& GetColorTablesState();

// Allocates the tables with identity rows (a blend gives the source colour)
// and installs their fatal-path cleanup.
void InitColorTables();
// Makes a colour-table block of kColorTableBytes the current tables. The
// block is copied: the caller keeps it unchanged.
void SetColorTables(const uint8_t* block);
// The named colour-table resource, read whole, becomes the current tables;
// a resource shorter than kColorTableBytes is a fatal error naming it.
void LoadColorTables(const char* name);
// The same from the resource's bytes.
void LoadColorTablesBytes(const char* name, const uint8_t* data, size_t size);
void FreeColorTables();
