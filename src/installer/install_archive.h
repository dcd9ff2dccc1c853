// The directory of a ".d00" install archive: a header, then one entry per
// file with its size, data offset, DOS time and date and three strings.
// Read whole and checked before anything is copied (install_commands.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace installer {

struct ArchiveEntry {
    int32_t size = 0;
    uint32_t dataOffset = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    std::string target;      // as stored, with install variables
    std::string description; // as stored
};

struct ArchiveDirectory {
    std::vector<ArchiveEntry> entries;
};

constexpr size_t kArchiveCountOffset = 18;

// The most bytes a directory of count entries can take from the start of the
// archive: what must be read to check it.
size_t ArchiveDirectoryBound(uint16_t count);

// Reads the directory from the archive's first bytes (head); fileSize is the
// whole archive's size. Every string is read into one text, as the archive
// was made, so a string of length zero repeats the one read before it. false,
// with the reason in error, on a read past head's end, a string over its
// limit, a negative size or data that lies past the end of the file.
bool ReadArchiveDirectory(std::span<const uint8_t> head, uint64_t fileSize, ArchiveDirectory& out,
                          std::string& error);

} // namespace installer
