// The resource code's only way to the files: open for reading, read, seek
// from the start, length, close. Kept to these few calls so that they can
// move onto the engine's file layer in one place.
#pragma once

#include <cstdint>

// A handle, or -1 when the file cannot be opened. The name is a DOS path.
int ResourceFileOpen(const char* name);
void ResourceFileClose(int file);
// Bytes read (0 at the end, -1 on an error).
int32_t ResourceFileRead(int file, void* buffer, uint32_t count);
// Moves to offset from the start; returns the new position or -1.
int64_t ResourceFileSeek(int file, uint32_t offset);
// The file's length in bytes, or -1; the position is unchanged.
int64_t ResourceFileLength(int file);
