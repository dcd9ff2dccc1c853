// The resource file system: up to 32 sources (".rta" archives or single
// plain files added under a resource name) looked up by name in opening
// order, the first opened winning, and up to 32 streams reading entries.
// Entries may be one LZHUF block each; those are read whole.
//
// Archive file (little-endian): a 32-byte header (u32 entry count at 16, u32
// directory offset at 20, flags byte at 24 with bit 0 = packed directory, u32
// stored directory size at 28), the directory of 48-byte entries (see
// ResourceEntry) at its offset, and the entries' data.
#pragma once

#include <cstdint>

constexpr int kMaxResourceSources = 32;
constexpr int kMaxResourceStreams = 32;
constexpr uint32_t kResourceEntrySize = 48;
constexpr uint32_t kResourceArchiveHeaderSize = 32;
constexpr uint32_t kResourceEntryPacked = 0x10000; // type word bit 16: one LZHUF block
// A shadowed entry's name: first byte 1, then 0.
inline constexpr char kHiddenEntryName[] = "\x01";

// The directory in memory keeps the file's 48-byte layout: name (32 bytes,
// zero-terminated), u32 data offset, u32 unpacked size, u32 type word, u32
// stored size. ResourceEntry is one such record read out.
struct ResourceEntry {
    char name[32] = {};
    uint32_t dataOffset = 0;
    uint32_t size = 0;
    uint32_t typeWord = 0;
    uint32_t storedSize = 0;
    bool Packed() const { return (typeWord & kResourceEntryPacked) != 0; }
};

enum class ResourceSourceKind : uint8_t { Archive = 0, SingleFile = 1 };

struct ResourceSource {
    ResourceSourceKind kind = ResourceSourceKind::Archive;
    int32_t file = -1;
    uint32_t entryCount = 0;
    uint32_t cachedPosition = 0;  // where the file is known to stand
    uint8_t* directory = nullptr; // entryCount x 48 bytes, a pool block
    int64_t fileLength = 0;

    const char* EntryName(uint32_t entry) const { return reinterpret_cast<const char*>(directory + entry * kResourceEntrySize); }
    ResourceEntry Entry(uint32_t entry) const;
};

// A stream is free when its source is -1. A stream whose source was closed
// under it stays taken and reads nothing until it is closed.
constexpr int32_t kStreamFree = -1;
constexpr int32_t kStreamOrphaned = -2;

struct ResourceStream {
    int32_t source = kStreamFree;
    int32_t entry = -1;
    uint32_t position = 0xFFFFFFFFu;
};

struct ResourceFileSystem {
    ResourceSource sources[kMaxResourceSources];
    uint32_t sourceCount = 0;
    ResourceStream streams[kMaxResourceStreams];
};

// The program's one file system. CreateResourceFileSystem makes it (no
// sources, every stream free) and builds the pristine LZHUF tables;
// DestroyResourceFileSystem closes every source and drops it.
ResourceFileSystem* CreateResourceFileSystem();
void DestroyResourceFileSystem();
ResourceFileSystem* GetResourceFileSystem();

// Opens an archive as the next source; returns its file handle. A missing
// file, a 33rd source or a broken archive (header, directory or an entry
// outside the file, a name not ended within its 32 bytes) is fatal.
int32_t OpenArchive(ResourceFileSystem& fs, const char* fileName);
// Adds a plain file as a single-entry source named resourceName (cut to 31
// characters): size bytes from offset, or the rest of the file for size -1;
// a span past the end of the file is cut to it.
int32_t AddResourceFile(ResourceFileSystem& fs, const char* fileName, const char* resourceName, uint32_t typeWord,
                        uint32_t offset, int64_t size);
void CloseArchive(ResourceFileSystem& fs, int32_t file);
void CloseAllResourceSources(ResourceFileSystem& fs);

int FindResourceEntry(const ResourceFileSystem& fs, const char* name, int32_t* source, int32_t* entry);
int ResourceExists(const ResourceFileSystem& fs, const char* name);
uint32_t GetResourceSize(const ResourceFileSystem& fs, const char* name);
void HideShadowedEntries(ResourceFileSystem& fs, uint32_t source);

// Streams: a handle 0 to 31, or -1 when all are busy.
int32_t OpenResourceStream(ResourceFileSystem& fs, const char* name);
void CloseResourceStream(ResourceFileSystem& fs, int32_t stream);
uint32_t GetResourceStreamSize(const ResourceFileSystem& fs, int32_t stream);
// Absolute positions; past the end gives size - 1 (0 for an empty entry).
uint32_t SeekResourceStream(ResourceFileSystem& fs, int32_t stream, uint32_t position);
// A count of 0, or more than is left, reads the rest. Packed entries are
// read whole from position 0 only. Returns the count.
uint32_t ReadResourceStream(ResourceFileSystem& fs, int32_t stream, void* destination, uint32_t count);
