/*
 * Opens archives and plain files as sources and reads their named entries through numbered
 * streams. Both kinds of source end up with the same directory records in memory, so lookup and
 * reading treat them alike. A name is resolved to a source and entry index, a stream keeps that
 * pair with a position, and a read turns it into a file offset and fills the caller's buffer.
 * Streams refer to sources by index and share the source's file handle, so closing a source
 * renumbers them and reads keep track of where the file stands.
 */
#include "engine/mem_res/resource_archive.h"

#include "common/byte_io.h"
#include "engine/mem_res/lzhuf.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/pool_block.h"
#include "engine/mem_res/res_fatal.h"
#include "engine/mem_res/resource_file_io.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct FileSystemState {
    std::unique_ptr<ResourceFileSystem> fs;
};

FileSystemState& state()
{
    static FileSystemState s;
    return s;
}

// Closes the file unless released: a fatal error that unwinds (in tests)
// leaves nothing open behind it.
class FileGuard {
public:
    explicit FileGuard(int f) : f_(f) {}
    ~FileGuard() { if (f_ >= 0) ResourceFileClose(f_); }
    // Hands the file to the caller and sets f_ to -1, so the destructor no longer closes it.
    int release() { int f = f_; f_ = -1; return f; }

private:
    int f_;
};

[[noreturn]] void NotFound(const char* name, int line)
{
    ResourceFatal(kFileresModule, line, "Resource/file %s not found!", name ? name : "");
}

[[noreturn]] void BrokenArchive(const char* name, int line)
{
    ResourceFatal(kFileresModule, line, "Broken resource archive %s!", name);
}

// Called before the file is opened, so a full source table is reported with nothing to undo.
void CheckRoomForSource(const ResourceFileSystem& fs, const char* fileName)
{
    if (fs.sourceCount >= kMaxResourceSources)
        ResourceFatal(kFileresModule, __LINE__, "Too many resource sources! (%s)", fileName);
}

ResourceStream* LiveStream(ResourceFileSystem& fs, int32_t stream)
{
    if (stream < 0 || stream >= kMaxResourceStreams) return nullptr;
    ResourceStream& st = fs.streams[stream];
    // Free (-1) and orphaned (-2) streams both have a negative source and end here, which is why
    // the stream functions need no separate test for a source closed under them.
    if (st.source < 0 || static_cast<uint32_t>(st.source) >= fs.sourceCount) return nullptr;
    return &st;
}

const ResourceStream* LiveStream(const ResourceFileSystem& fs, int32_t stream)
{
    // The cast picks the non-const overload, without which this would call itself; that overload
    // writes nothing.
    return LiveStream(const_cast<ResourceFileSystem&>(fs), stream);
}

// Looks the name up in the first `limit` sources.
int FindIn(const ResourceFileSystem& fs, uint32_t limit, const char* name, int32_t* source, int32_t* entry)
{
    if (!name) return 0;
    for (uint32_t s = 0; s < limit; ++s) {
        const ResourceSource& src = fs.sources[s];
        for (uint32_t e = 0; e < src.entryCount; ++e) {
            if (std::strcmp(src.EntryName(e), name) == 0) {
                if (source) *source = static_cast<int32_t>(s);
                if (entry) *entry = static_cast<int32_t>(e);
                return 1;
            }
        }
    }
    return 0;
}

// An entry whose data lies outside its file (or a packed one that claims more
// than its block can decode to) is the fatal error naming it.
void CheckEntryData(const ResourceSource& src, const ResourceEntry& e)
{
    const uint32_t stored = e.Packed() ? e.storedSize : e.size;
    // Summed in 64 bits so that a large offset cannot wrap: 0xFFFFFFF0 + 0x20 gives 0x100000010,
    // past the end, where 32 bits would give 0x10. An entry with no stored bytes passes this test
    // whatever its offset.
    const uint64_t end = uint64_t{e.dataOffset} + stored;
    if ((stored && end > static_cast<uint64_t>(std::max<int64_t>(0, src.fileLength))) ||
        (e.Packed() && e.size > LzhufMaxOutput(e.storedSize))) {
        ResourceFatal(kFileresModule, __LINE__, "Broken resource %s!", e.name);
    }
}

void CountSource(ResourceFileSystem& fs, const ResourceSource& src)
{
    fs.sources[fs.sourceCount] = src;
    // Runs before the count goes up, so the new source's index is also the number of older sources
    // to compare with. Equal names inside one archive are not hidden; lookup takes the first of
    // them.
    HideShadowedEntries(fs, fs.sourceCount);
    ++fs.sourceCount;
}

} // namespace

ResourceEntry ResourceSource::Entry(uint32_t entry) const
{
    ResourceEntry e;
    vorn::ByteReader r(directory + entry * kResourceEntrySize, kResourceEntrySize);
    r.bytes(e.name, sizeof e.name);
    e.name[sizeof e.name - 1] = '\0';
    e.dataOffset = r.u32();
    e.size = r.u32();
    e.typeWord = r.u32();
    e.storedSize = r.u32();
    return e;
}

ResourceFileSystem* CreateResourceFileSystem()
{
    DestroyResourceFileSystem();
    BuildPristineHuffTree();
    state().fs = std::make_unique<ResourceFileSystem>();
    return state().fs.get();
}

// The sources must be closed before the reset: the structure has no destructor of its own that
// would free the directories or close the files.
void DestroyResourceFileSystem()
{
    if (!state().fs) return;
    CloseAllResourceSources(*state().fs);
    state().fs.reset();
}

ResourceFileSystem* GetResourceFileSystem() { return state().fs.get(); }

// The header is checked against the file length before the directory is allocated, and the names
// before the source is counted, so a refused archive never enters fs. Until then the guard and the
// PoolBytes own the file and the directory.
int32_t OpenArchive(ResourceFileSystem& fs, const char* fileName)
{
    CheckRoomForSource(fs, fileName);
    int f = ResourceFileOpen(fileName);
    if (f < 0) NotFound(fileName, __LINE__);
    FileGuard guard(f);

    int64_t length = ResourceFileLength(f);
    uint8_t header[kResourceArchiveHeaderSize];
    if (length < kResourceArchiveHeaderSize || ResourceFileRead(f, header, sizeof header) != sizeof header)
        BrokenArchive(fileName, __LINE__);
    vorn::ByteReader h(header, sizeof header);
    h.skip(16);
    uint32_t count = h.u32();
    uint32_t directoryOffset = h.u32();
    uint8_t flags = h.u8();
    h.skip(3);
    uint32_t storedSize = h.u32();
    bool packedDirectory = (flags & 1) != 0;

    // 64-bit on purpose: a count of 0x06000000 needs 0x120000000 bytes, which 32 bits would cut to
    // 0x20000000 and might let through the checks below.
    uint64_t directoryBytes = uint64_t{count} * kResourceEntrySize;
    uint64_t fileLength = static_cast<uint64_t>(length);
    if (packedDirectory) {
        if (uint64_t{directoryOffset} + storedSize > fileLength || directoryBytes > LzhufMaxOutput(storedSize))
            BrokenArchive(fileName, __LINE__);
    } else if (uint64_t{directoryOffset} + directoryBytes > fileLength) {
        BrokenArchive(fileName, __LINE__);
    }

    PoolBytes directory = AllocPoolBytes(static_cast<size_t>(directoryBytes));
    // Follows where the file stands after the directory has been read, as the fallback if the seek
    // to the first entry fails.
    uint64_t position = directoryOffset;
    if (ResourceFileSeek(f, directoryOffset) != directoryOffset) BrokenArchive(fileName, __LINE__);
    if (packedDirectory) {
        ReadLzhufBlock(f, directory.get(), storedSize, static_cast<uint32_t>(directoryBytes));
        if (directoryBytes) position += storedSize;
    } else {
        if (ResourceFileRead(f, directory.get(), static_cast<uint32_t>(directoryBytes)) != static_cast<int32_t>(directoryBytes))
            BrokenArchive(fileName, __LINE__);
        position += directoryBytes;
    }

    ResourceSource src;
    src.kind = ResourceSourceKind::Archive;
    src.entryCount = count;
    src.directory = directory.get();
    src.fileLength = length;
    // An entry's data is checked when the entry is opened: one broken entry
    // that is never read does not refuse the archive.
    for (uint32_t i = 0; i < count; ++i) {
        // Lookup runs strcmp on the names in place, so a name without a zero would be compared on
        // into its offset and size fields.
        if (!std::memchr(src.EntryName(i), '\0', 32)) BrokenArchive(fileName, __LINE__);
    }
    if (count > 0) {
        uint32_t first = src.Entry(0).dataOffset;
        // Leaves the file at the first entry's data, so reading that entry first needs no seek. If
        // that offset cannot be reached, the file goes back to just behind the directory; either
        // way cachedPosition must match the real position.
        if (ResourceFileSeek(f, first) == first) position = first;
        else if (ResourceFileSeek(f, static_cast<uint32_t>(position)) != static_cast<int64_t>(position))
            BrokenArchive(fileName, __LINE__);
    }
    src.cachedPosition = static_cast<uint32_t>(position);
    // From here the source owns the file and the directory, and CloseArchive gives both back.
    // Nothing after the two releases may fail, or they would have no owner.
    src.file = guard.release();
    directory.release();
    CountSource(fs, src);
    return src.file;
}

int32_t AddResourceFile(ResourceFileSystem& fs, const char* fileName, const char* resourceName, uint32_t typeWord,
                        uint32_t offset, int64_t size)
{
    CheckRoomForSource(fs, fileName);
    int f = ResourceFileOpen(fileName);
    if (f < 0) NotFound(fileName, __LINE__);
    FileGuard guard(f);

    int64_t length = std::max<int64_t>(0, ResourceFileLength(f));
    int64_t available = std::max<int64_t>(0, length - offset);
    // Any negative size means the rest of the file. With a length of 100 and offset 40, 60 bytes
    // are available, so a size of 80 becomes 60; an offset of 120 gives an empty entry.
    int64_t span = size < 0 ? available : std::min(size, available);

    PoolBytes directory = AllocPoolBytes(kResourceEntrySize);
    // Builds the same 48-byte record an archive directory holds, so Entry and the name lookup work
    // on it unchanged.
    vorn::ByteWriter w(kResourceEntrySize);
    w.fixedString(resourceName ? resourceName : "", 32);
    w.u32(offset);
    w.u32(static_cast<uint32_t>(span));
    w.u32(typeWord);
    w.u32(0);
    std::memcpy(directory.get(), w.data().data(), kResourceEntrySize);

    ResourceSource src;
    src.kind = ResourceSourceKind::SingleFile;
    src.entryCount = 1;
    src.cachedPosition = 0;
    src.directory = directory.release();
    src.fileLength = length;
    src.file = guard.release();
    CountSource(fs, src);
    return src.file;
}

// Closes the first source with this handle; a handle that is not found changes nothing.
void CloseArchive(ResourceFileSystem& fs, int32_t file)
{
    for (uint32_t i = 0; i < fs.sourceCount; ++i) {
        if (fs.sources[i].file != file) continue;
        MemFree(fs.sources[i].directory);
        ResourceFileClose(fs.sources[i].file);
        // Moving the later sources down keeps the opening order, which decides which source wins a
        // lookup.
        for (uint32_t k = i + 1; k < fs.sourceCount; ++k) fs.sources[k - 1] = fs.sources[k];
        --fs.sourceCount;
        fs.sources[fs.sourceCount] = ResourceSource{};
        // Streams keep reading the source they were opened on.
        for (ResourceStream& st : fs.streams) {
            // After closing source 1, a stream on source 3 must say 2 to reach the same file,
            // while one on source 1 becomes orphaned. Negative values match neither test and stay
            // as they are.
            if (st.source == static_cast<int32_t>(i)) st.source = kStreamOrphaned;
            else if (st.source > static_cast<int32_t>(i)) --st.source;
        }
        return;
    }
}

// Closing moves the next source into slot 0, so taking slot 0 until the count is 0 reaches them
// all.
void CloseAllResourceSources(ResourceFileSystem& fs)
{
    while (fs.sourceCount > 0) CloseArchive(fs, fs.sources[0].file);
}

int FindResourceEntry(const ResourceFileSystem& fs, const char* name, int32_t* source, int32_t* entry)
{
    return FindIn(fs, fs.sourceCount, name, source, entry);
}

int ResourceExists(const ResourceFileSystem& fs, const char* name)
{
    return FindResourceEntry(fs, name, nullptr, nullptr);
}

// Gives the unpacked size, the room a whole read needs. A missing name is fatal here, so ask
// ResourceExists first when it may be absent.
uint32_t GetResourceSize(const ResourceFileSystem& fs, const char* name)
{
    int32_t s = 0;
    int32_t e = 0;
    if (!FindResourceEntry(fs, name, &s, &e)) NotFound(name, __LINE__);
    return fs.sources[s].Entry(static_cast<uint32_t>(e)).size;
}

void HideShadowedEntries(ResourceFileSystem& fs, uint32_t source)
{
    ResourceSource& src = fs.sources[source];
    for (uint32_t e = 0; e < src.entryCount; ++e) {
        if (!FindIn(fs, source, src.EntryName(e), nullptr, nullptr)) continue;
        // Overwrites the name in the in-memory directory, keeping the record so that entry indexes
        // do not shift. The name is not kept elsewhere, so closing the earlier source does not
        // bring this entry back.
        uint8_t* name = src.directory + e * kResourceEntrySize;
        name[0] = 1;
        name[1] = 0;
    }
}

int32_t OpenResourceStream(ResourceFileSystem& fs, const char* name)
{
    int32_t s = 0;
    int32_t e = 0;
    if (!FindResourceEntry(fs, name, &s, &e)) NotFound(name, __LINE__);
    // Checked before a slot is taken, so a broken entry leaves no stream behind.
    CheckEntryData(fs.sources[s], fs.sources[s].Entry(static_cast<uint32_t>(e)));
    for (int32_t i = 0; i < kMaxResourceStreams; ++i) {
        ResourceStream& st = fs.streams[i];
        // Orphaned slots are passed over as well: their holder still has the handle, and reusing
        // it would give that holder another entry's data.
        if (st.source != kStreamFree) continue;
        st.source = s;
        st.entry = e;
        st.position = 0;
        return i;
    }
    return -1;
}

void CloseResourceStream(ResourceFileSystem& fs, int32_t stream)
{
    if (stream < 0 || stream >= kMaxResourceStreams) return;
    // Back to the defaults, which mark the slot free; this is also how an orphaned stream becomes
    // usable again.
    fs.streams[stream] = ResourceStream{};
}

uint32_t GetResourceStreamSize(const ResourceFileSystem& fs, int32_t stream)
{
    const ResourceStream* st = LiveStream(fs, stream);
    if (!st) return 0;
    return fs.sources[st->source].Entry(static_cast<uint32_t>(st->entry)).size;
}

uint32_t SeekResourceStream(ResourceFileSystem& fs, int32_t stream, uint32_t position)
{
    ResourceStream* st = LiveStream(fs, stream);
    if (!st) return 0;
    uint32_t size = fs.sources[st->source].Entry(static_cast<uint32_t>(st->entry)).size;
    // Moves just the stream's own position; the file is not touched until the next read.
    st->position = position < size ? position : (size ? size - 1 : 0);
    return st->position;
}

uint32_t ReadResourceStream(ResourceFileSystem& fs, int32_t stream, void* destination, uint32_t count)
{
    ResourceStream* st = LiveStream(fs, stream);
    if (!st) return 0;
    ResourceSource& src = fs.sources[st->source];
    ResourceEntry e = src.Entry(static_cast<uint32_t>(st->entry));

    uint32_t remaining = st->position < e.size ? e.size - st->position : 0;
    // With size 100 and position 90, a count of 0 or 50 becomes 10. A caller passing 0 must have
    // room for all that is left.
    if (count == 0 || count > remaining) count = remaining;
    if (e.Packed()) {
        // A whole read leaves the position at the end, so reading a non-empty packed entry again
        // needs a seek to 0 first.
        if (st->position != 0)
            ResourceFatal(kFileresModule, __LINE__, "Could not read from middle of compressed stream!");
        if (count != e.size)
            ResourceFatal(kFileresModule, __LINE__, "Could not read just a part of compressed stream! (%s)", e.name);
    }
    if (count == 0) return 0;

    uint32_t needed = e.dataOffset + st->position;
    // Streams on one source share its file, so another stream may have moved it since the last
    // read. Consecutive reads match and skip the seek: data offset 500 and position 90 need 590.
    if (needed != src.cachedPosition) {
        ResourceFileSeek(src.file, needed);
        src.cachedPosition = needed;
    }
    uint8_t* dst = static_cast<uint8_t*>(destination);
    if (e.Packed()) {
        ReadLzhufBlock(src.file, dst, e.storedSize, count);
        // The file advances by the packed bytes, while the stream position below advances by the
        // unpacked count.
        src.cachedPosition += e.storedSize;
    } else {
        // A failed read with a negative result counts as 0 bytes, so the whole buffer is zeroed.
        int32_t got = std::max<int32_t>(0, ResourceFileRead(src.file, dst, count));
        // The file shrank under us: the rest reads as zeros.
        if (static_cast<uint32_t>(got) < count) std::memset(dst + got, 0, count - static_cast<uint32_t>(got));
        // Uses the bytes really read, not count, so that after a short read the next one seeks if
        // it needs to.
        src.cachedPosition = needed + static_cast<uint32_t>(got);
    }
    st->position += count;
    return count;
}
