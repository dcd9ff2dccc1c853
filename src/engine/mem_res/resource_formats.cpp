// Builders of the font, huge-picture and sprite-resource records over a
// resource read whole.
#include "common/byte_io.h"
#include "engine/mem_res/name_checksum.h"
#include "engine/mem_res/pool_block.h"
#include "engine/mem_res/res_fatal.h"
#include "engine/mem_res/rle.h"
#include "engine/mem_res/shared_managers.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The fixed header ends here, and in all three formats the table of 32-bit offsets starts here.
constexpr uint32_t kTableOffset = 48;

// Written byte by byte, so neither the host's byte order nor the alignment of p matters.
void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void PutLe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The caller passes its own __LINE__, so the message tells which check failed. As this never
// returns, the code after a check can rely on it.
[[noreturn]] void BrokenFont(const char* name, int line)
{
    ResourceFatal(kSdataModule, line, "Shared Font: broken font %s", name);
}

[[noreturn]] void BrokenPicture(const char* name, int line)
{
    ResourceFatal(kSdataModule, line, "Shared HPicture: broken picture %s", name);
}

[[noreturn]] void BrokenSprite(const char* name, int line)
{
    ResourceFatal(kSdataModule, line, "Shared SpriteRes: broken sprite resource %s", name);
}

// Names longer than 31 characters are cut to leave room for the ending zero; a null name becomes
// an empty one.
void KeepName(char (&to)[32], const char* name)
{
    std::snprintf(to, sizeof to, "%s", name ? name : "");
}

} // namespace

const uint8_t* FontRecord::Glyph(uint32_t glyph) const
{
    const uint64_t at = GlyphOffset(glyph);
    // The first test makes resource[at] readable for the second. A glyph takes 2 bytes plus its
    // first byte times the line height: a first byte of 2 and 10 lines need 22 bytes.
    if (at + 2 > size || at + 2 + uint64_t{resource[at]} * lineHeight > size)
        ResourceFatal(kSdataModule, __LINE__, "Shared Font: broken glyph %u of font %s", glyph, name);
    return resource + at;
}

SpriteFrameHeader SpriteResRecord::CheckedFrame(uint32_t frame) const
{
    const SpriteFrameHeader f = Header(frame);
    const uint32_t total = dataLength - kHeaderSize * frameCount;
    // The offset is tested before it is subtracted from total, so the subtraction cannot wrap. The
    // unpacked size must cover width times height, and the last test walks the whole packed stream
    // without writing.
    if (frame >= frameCount || f.dataOffset > total || f.packedSize > total - f.dataOffset ||
        uint64_t{f.width} * f.height > f.unpackedSize ||
        CheckRle8(PackedFrames() + f.dataOffset, f.packedSize, f.unpackedSize) != RleResult::Ok) {
        ResourceFatal(kSdataModule, __LINE__, "Shared SpriteRes: broken frame %u of sprite resource %s", frame, name);
    }
    return f;
}

// The record points into resource and copies nothing but the name, so the buffer must live as long
// as the record. Glyph offsets are not looked at here; Glyph checks each one when it is asked for.
void BuildFontRecord(FontRecord& record, uint8_t* resource, uint32_t size, const char* name)
{
    vorn::ByteReader r(resource, size);
    r.seek(16);
    int16_t format = r.i16();
    uint16_t glyphCount = r.u16();
    uint16_t word20 = r.u16();
    uint16_t lineHeight = r.u16();
    uint32_t dataArea = r.u32();
    r.seek(32);
    uint8_t lineGap = r.u8();
    if (!r.ok() || size < kTableOffset) BrokenFont(name, __LINE__);
    if (format != 7) ResourceFatal(kSdataModule, __LINE__, "Shared Font: unknown font format");
    // Each glyph has a 4-byte table entry: 96 glyphs need 48 + 384 = 432 bytes. The sum is done in
    // 64 bits.
    if (uint64_t{kTableOffset} + uint64_t{glyphCount} * 4 > size || dataArea > size) BrokenFont(name, __LINE__);

    FontRecord f;
    f.key = Crc32PaddedName(name, 32, 0);
    f.glyphCount = glyphCount;
    f.headerWord20 = word20;
    f.resource = resource;
    f.dataAreaOffset = dataArea;
    f.glyphTableOffset = kTableOffset;
    f.lineHeight = lineHeight;
    f.size = size;
    // A stored gap of 0 counts as 1.
    f.lineGap = lineGap ? lineGap : 1;
    KeepName(f.name, name);
    record = f;
}

uint32_t BuildHugePicture(HugePictureRecord& record, const uint8_t* resource, uint32_t size, const char* name)
{
    vorn::ByteReader r(resource, size);
    r.seek(18);
    uint16_t strips = r.u16();
    uint16_t width = r.u16();
    uint16_t height = r.u16();
    r.skip(2);
    uint16_t lastFlag = r.u16();
    uint16_t stripLength = r.u16();
    uint16_t lastLength = r.u16();
    if (!r.ok() || size < kTableOffset) BrokenPicture(name, __LINE__);
    // The table has one entry more than there are strips, so that each strip ends where the next
    // one starts. With 3 strips the packed data begins at 48 + 16 = 64.
    uint64_t packedBase = kTableOffset + 4 * (uint64_t{strips} + 1);
    if (packedBase > size) BrokenPicture(name, __LINE__);
    std::vector<uint32_t> offsets(size_t{strips} + 1);
    r.seek(kTableOffset);
    for (uint32_t& o : offsets) o = r.u32();

    HugePictureRecord pic;
    pic.width = width;
    pic.height = height;
    pic.pixelCount = uint32_t{width} * height;
    // PoolBytes owns the block until the record is complete; only then is it released to the
    // record.
    PoolBytes block = AllocPoolBytes(pic.BlockSize());
    pic.block = block.get();
    // The block opens with height + 2 row offsets. For 320 by 200 they run 0, 320, 640 and so on,
    // and entry 200 is 64000, the end of the pixels. Even the largest 16-bit sizes keep i * width
    // within 32 bits.
    for (uint32_t i = 0; i < uint32_t{height} + 2; ++i) PutLe32(pic.block + i * 4, i * width);

    uint8_t* pixels = pic.Pixels();
    uint64_t place = 0;
    for (uint32_t i = 0; i < strips; ++i) {
        uint32_t start = offsets[i];
        uint32_t end = offsets[i + 1];
        if (start > end || packedBase + end > size) BrokenPicture(name, __LINE__);
        const bool last = i + 1 == strips;
        // Only the last strip can have a length of its own, and only when its flag is set.
        uint64_t unpacked = (last && lastFlag) ? lastLength : stripLength;
        // The last strip is cut at the picture's end; an earlier one that
        // overshoots leaves no room for the strips behind it.
        if (place + unpacked > pic.pixelCount) {
            if (!last) BrokenPicture(name, __LINE__);
            // With 64000 pixels and strips of 30000, the third strip starts at 60000 and keeps
            // 4000.
            unpacked = pic.pixelCount - place;
        }
        // The limit is the rest of the picture, not this strip, so a stream may write beyond its
        // strip. The next strip clears its own span before it unpacks.
        RleResult res = UnpackRlePicture(resource + packedBase + start, end - start, pixels + place,
                                         pic.pixelCount - place, static_cast<size_t>(unpacked));
        // An overrun of the destination is accepted in the last strip, whose writes stop at the
        // picture's end. Running out of packed bytes is fatal in any strip.
        if (res == RleResult::PackedOverrun || (res == RleResult::DestinationOverrun && !last))
            BrokenPicture(name, __LINE__);
        place += unpacked;
    }
    // Pixels that no strip covers read as transparent.
    if (place < pic.pixelCount) std::memset(pixels + place, 0, pic.pixelCount - place);

    record = pic;
    block.release();
    return pic.BlockSize();
}

void ArrangeSpriteResource(SpriteResRecord& record, uint8_t* resource, uint32_t size, const char* name)
{
    vorn::ByteReader r(resource, size);
    r.seek(16);
    int16_t version = r.i16();
    uint16_t frames = r.u16();
    if (!r.ok() || size < kTableOffset) BrokenSprite(name, __LINE__);
    uint64_t headersAt = kTableOffset + 4 * (uint64_t{frames} + 1);
    uint64_t packedAt = headersAt + uint64_t{SpriteResRecord::kHeaderSize} * frames;
    if (packedAt > size) BrokenSprite(name, __LINE__);
    // The offsets are copied out first because the move below overwrites the table they come from.
    std::vector<uint32_t> offsets(size_t{frames} + 1);
    r.seek(kTableOffset);
    for (uint32_t& o : offsets) o = r.u32();
    // The extra entry at the end is the length of all packed frames together.
    uint32_t total = offsets[frames];
    if (packedAt + total > size) BrokenSprite(name, __LINE__);

    // Headers and packed frames move down to the start of the block.
    uint32_t headerBytes = SpriteResRecord::kHeaderSize * frames;
    // Source and target can overlap, hence memmove. The packed frames stay directly behind the
    // headers.
    std::memmove(resource, resource + headersAt, size_t{headerBytes} + total);

    for (uint32_t i = 0; i < frames; ++i) {
        uint8_t* h = resource + i * SpriteResRecord::kHeaderSize;
        vorn::ByteReader hr(h, SpriteResRecord::kHeaderSize);
        SpriteFrameHeader f;
        // Version 1 stores 16-bit sizes, other versions 32-bit ones. All fields are read into f
        // before any is written, since the uniform header goes back over the same bytes.
        if (version == 1) {
            f.unpackedSize = hr.u16();
            f.packedSize = hr.u16();
            f.width = hr.u16();
            f.height = hr.u16();
            if (hr.u8() == 1) ResourceFatal(kSdataModule, __LINE__, "Unsupported compression type");
        } else {
            f.unpackedSize = hr.u32();
            f.packedSize = hr.u32();
            f.width = hr.u16();
            f.height = hr.u16();
        }
        f.dataOffset = offsets[i]; // checked, with the rest of the frame, when it is unpacked
        PutLe32(h, f.unpackedSize);
        PutLe32(h + 4, f.packedSize);
        PutLe16(h + 8, f.width);
        PutLe16(h + 10, f.height);
        PutLe32(h + 12, f.dataOffset);
    }

    SpriteResRecord s;
    s.block = resource;
    s.frameCount = frames;
    // Counts the headers and packed frames alone; the bytes left behind them after the move are
    // not included.
    s.dataLength = headerBytes + total;
    KeepName(s.name, name);
    record = s;
}
