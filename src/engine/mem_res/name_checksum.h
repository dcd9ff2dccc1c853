// The engine's 32-bit name checksum. Shared items, font records and pilot
// files are named by it, so it must stay bit for bit as it is, table included.
// It is table-driven like CRC-32 but indexes the table with bits 8 to 15 of
// the running value, never inverts, and its last twenty table entries differ.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint32_t NameChecksumTable[256];

// Checksum of length bytes, starting from start.
uint32_t Crc32Buffer(const void* data, size_t length, uint32_t start = 0);

// Checksum of the zero-terminated text followed by zero bytes up to width
// bytes in all; a text of width characters or more is taken whole, unpadded.
uint32_t Crc32PaddedName(const char* text, uint32_t width, uint32_t start = 0);
