// Builds ".rta" resource archives: a 32-byte header, the entries' data, then
// the directory of 48-byte records, plain or as one LZHUF block. Entries are
// stored plain or as one LZHUF block each (type word bit 16).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::test {

struct ArchiveEntryDesc {
    std::string name; // at most 31 characters are stored
    std::vector<uint8_t> data;
    bool packed = false;
    uint32_t typeWord = 0; // bit 16 is set for packed entries
};

// Where things went, for tests that break an archive on purpose.
struct ArchiveImage {
    std::vector<uint8_t> bytes;
    uint32_t directoryOffset = 0;
    uint32_t directoryStoredSize = 0; // bytes of the directory as stored
    bool directoryPacked = false;
    std::vector<uint32_t> dataOffsets; // per entry
    std::vector<uint32_t> storedSizes; // per entry

    static constexpr uint32_t kCountField = 16;
    static constexpr uint32_t kDirectoryOffsetField = 20;
    static constexpr uint32_t kFlagsField = 24;
    static constexpr uint32_t kStoredDirectoryField = 28;
    // Byte offset of entry i's record in a plain directory.
    uint32_t RecordOffset(size_t entry) const { return directoryOffset + static_cast<uint32_t>(entry) * 48; }
    void PutU32(uint32_t offset, uint32_t value);
};

class ArchiveWriter {
public:
    ArchiveWriter& Add(std::string name, std::vector<uint8_t> data, bool packed = false, uint32_t typeWord = 0);
    ArchiveWriter& AddText(std::string name, std::string_view text, bool packed = false);
    ArchiveWriter& PackDirectory(bool packed = true);

    ArchiveImage Build() const;
    // Builds and writes the archive; returns the path.
    std::string Write(const std::string& path) const;

    const std::vector<ArchiveEntryDesc>& entries() const { return entries_; }

private:
    std::vector<ArchiveEntryDesc> entries_;
    bool packDirectory_ = false;
};

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

} // namespace vorn::test
