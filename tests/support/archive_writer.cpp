/*
 * Builds small archives in memory for tests, and writes or reads them as files. Add and its
 * companions queue entries and return the writer for chaining; Build then lays out a 32-byte
 * header, the entry data and the directory, each part optionally packed. The returned image also
 * carries the offsets and sizes it used, so a test can find a field and damage it with PutU32.
 */
#include "support/archive_writer.h"

#include "common/byte_io.h"
#include "support/lzhuf_encoder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vorn::test {

// Stores the lowest byte first, so 0x12345678 becomes 78 56 34 12. A write past the end grows the
// image with zeros.
void ArchiveImage::PutU32(uint32_t offset, uint32_t value)
{
    if (offset + 4 > bytes.size()) bytes.resize(offset + 4, 0);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

ArchiveWriter& ArchiveWriter::Add(std::string name, std::vector<uint8_t> data, bool packed, uint32_t typeWord)
{
    entries_.push_back(ArchiveEntryDesc{std::move(name), std::move(data), packed, typeWord});
    return *this;
}

ArchiveWriter& ArchiveWriter::AddText(std::string name, std::string_view text, bool packed)
{
    return Add(std::move(name), std::vector<uint8_t>(text.begin(), text.end()), packed);
}

ArchiveWriter& ArchiveWriter::PackDirectory(bool packed)
{
    packDirectory_ = packed;
    return *this;
}

ArchiveImage ArchiveWriter::Build() const
{
    ArchiveImage img;
    ByteWriter data;
    // Reserving the header first makes data.size() a true file offset: plain entries of 10 and 5
    // bytes start at 32 and 42, and the directory at 47.
    data.zeros(32); // the header, filled in below

    for (const ArchiveEntryDesc& e : entries_) {
        img.dataOffsets.push_back(static_cast<uint32_t>(data.size()));
        if (e.packed) {
            std::vector<uint8_t> block = LzhufEncode(e.data);
            img.storedSizes.push_back(static_cast<uint32_t>(block.size()));
            data.bytes(block.data(), block.size());
        } else {
            // A stored size of 0 goes with an unpacked entry; its length is in the directory's
            // size field.
            img.storedSizes.push_back(0);
            data.bytes(e.data.data(), e.data.size());
        }
    }

    ByteWriter dir;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const ArchiveEntryDesc& e = entries_[i];
        dir.fixedString(e.name, 32);
        dir.u32(img.dataOffsets[i]);
        dir.u32(static_cast<uint32_t>(e.data.size()));
        // Bit 0x10000 of the type word marks a packed entry, on top of whatever the caller passed.
        dir.u32(e.typeWord | (e.packed ? 0x10000u : 0u));
        dir.u32(img.storedSizes[i]);
    }
    // Must be read before the directory is appended, or it would point behind it.
    img.directoryOffset = static_cast<uint32_t>(data.size());
    img.directoryPacked = packDirectory_;
    if (packDirectory_) {
        std::vector<uint8_t> block = LzhufEncode(dir.data());
        img.directoryStoredSize = static_cast<uint32_t>(block.size());
        data.bytes(block.data(), block.size());
    } else {
        img.directoryStoredSize = static_cast<uint32_t>(dir.size());
        data.bytes(dir.data().data(), dir.size());
    }

    img.bytes = data.take();
    // The array's unused tail is zero-filled, so all 16 bytes are defined. The header is patched
    // only now because the directory's place and size were unknown before.
    const char tag[16] = "vorn test rta";
    std::copy(tag, tag + 16, img.bytes.begin());
    img.PutU32(ArchiveImage::kCountField, static_cast<uint32_t>(entries_.size()));
    img.PutU32(ArchiveImage::kDirectoryOffsetField, img.directoryOffset);
    img.bytes[ArchiveImage::kFlagsField] = packDirectory_ ? 1 : 0;
    // The header holds 0 for a plain directory, although the image's directoryStoredSize keeps the
    // real length.
    img.PutU32(ArchiveImage::kStoredDirectoryField, packDirectory_ ? img.directoryStoredSize : 0);
    return img;
}

std::string ArchiveWriter::Write(const std::string& path) const
{
    WriteFileBytes(path, Build().bytes);
    return path;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode keeps newline bytes unchanged, and truncation removes the tail of a longer older
    // file.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    // Stream-buffer iterators take bytes raw, without skipping whitespace. An empty file gives an
    // empty vector, while one that cannot be opened throws.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace vorn::test
