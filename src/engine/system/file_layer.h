// The file layer: thin calls over the host's file functions. Names are DOS
// paths in the program's code page (see platform::HostPath); handles are the
// host's descriptors, -1 for none. Every file is binary.
#pragma once

#include <cstdint>

enum FileOpenMode : int {
    kFileRead = 0,   // an existing file, for reading
    kFileCreate = 3, // a new, empty file for reading and writing
    // any other mode: an existing file for reading and writing
};

enum FileSeekOrigin : int { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// DOS attribute bits, as FileGetAttributes reports them.
enum FileAttributeBits : int32_t {
    kAttrReadOnly = 0x01,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
};

int FileOpen(const char* name, int mode);
int FileClose(int handle);
// Bytes read or written, -1 on failure.
int32_t FileRead(int handle, void* buffer, int32_t count);
int32_t FileWrite(int handle, const void* buffer, int32_t count);
// The new position, -1 on failure.
int32_t FileSeek(int handle, int32_t offset, int origin);
// The length in bytes (the position stays), -1 on failure.
int32_t FileLength(int handle);
// Cuts or extends the file to size bytes and leaves the position there; 0 on
// success, -1 on failure.
int FileSetSize(int handle, int32_t size);
// 0 on success.
int FileDelete(const char* name);
int FileRename(const char* oldName, const char* newName);
// Moves a file to a new name without ever replacing one: fails (-1) when the
// source is missing or the target exists; 0 on success.
int MoveFile(const char* oldName, const char* newName);
// The DOS date of the last change in the high 16 bits, the DOS time in the
// low 16 bits (local time); 0 on failure.
uint32_t FileGetTime(int handle);
// 0 on success.
int FileSetTime(int handle, uint32_t dosDateTime);
// The DOS attribute word of a file or directory; -1 when there is none.
int32_t FileGetAttributes(const char* name);
// 1 when a file or directory of that name exists, else 0.
int FileExists(const char* name);
