/*
 * Reads an archive's directory from the bytes at its head and checks each entry's data range
 * against the file size. Errors collect in the reader, and any failure empties the list, so a
 * caller gets the whole directory or none of it.
 */
#include "installer/install_archive.h"

#include "installer/install_script.h"

namespace installer {
namespace {

constexpr size_t kLongStringBytes = 2 + kLongStringLimit;
constexpr size_t kHeaderBytes = 28 + 2 * kLongStringBytes;
constexpr size_t kEntryBytes = 20 + 3 * kLongStringBytes;

} // namespace

// An upper limit, counting every string at its longest, for how many head bytes a directory of
// this many entries can take.
size_t ArchiveDirectoryBound(uint16_t count) { return kHeaderBytes + static_cast<size_t>(count) * kEntryBytes; }

bool ReadArchiveDirectory(std::span<const uint8_t> head, uint64_t fileSize, ArchiveDirectory& out,
                          std::string& error)
{
    out.entries.clear();
    ScriptFile file(head);
    file.Seek(kArchiveCountOffset);
    const uint16_t count = file.Raw16();
    file.Skip(8);
    std::string text; // the one string every read goes into
    ReadLongString(file, text, false);
    ReadLongString(file, text, false);
    for (uint32_t n = 0; n < count && file.ok(); ++n) {
        ArchiveEntry e;
        file.Skip(2);
        e.size = static_cast<int32_t>(file.Scrambled32());
        file.Skip(4);
        e.dataOffset = file.Scrambled32();
        e.dosTime = file.Scrambled16();
        e.dosDate = file.Scrambled16();
        file.Skip(2);
        ReadLongString(file, text, true);
        e.target = text;
        ReadLongString(file, text, true);
        e.description = text;
        // Read only to move past it; the text is not kept.
        ReadLongString(file, text, true);
        if (!file.ok()) break;
        const std::string which = "file " + std::to_string(n + 1);
        if (e.size < 0) {
            file.Fail(which + " has a negative size");
        } else if (e.dataOffset > fileSize || static_cast<uint64_t>(e.size) > fileSize - e.dataOffset) {
            // The offset is tested first so the subtraction cannot wrap. In a 1000-byte file,
            // offset 900 leaves 100 bytes, so a size of 200 fails.
            file.Fail(which + "'s data lies past the end");
        } else {
            out.entries.push_back(std::move(e));
        }
    }
    if (!file.ok()) {
        error = file.error() == "it ends early" ? "its directory ends early" : file.error();
        out.entries.clear();
        return false;
    }
    return true;
}

} // namespace installer
