/*
 * Serialises install scripts and install archives from plain descriptions. A script is a header,
 * an item count and the menu items, each carrying its commands; both formats rest on the string
 * writers, which pass every text byte and the terminator through Scramble one at a time. An
 * archive is written in two passes: directory entries go out with blank size and offset fields,
 * then the file data, and the blanks are filled once the places are known.
 */
#include "support/install_script_writer.h"

namespace vorn::test {

using installer::Scramble;

// The stored length counts the terminator, so "abc" becomes the length 4 and four scrambled bytes.
// An empty text is a bare length of 0 with no terminator after it. With scrambledLength the two
// length bytes are scrambled separately, low byte first.
void PutLongString(ByteWriter& w, std::string_view text, bool scrambledLength)
{
    if (text.empty()) {
        w.u16(scrambledLength ? static_cast<uint16_t>(Scramble(0) | (Scramble(0) << 8)) : 0);
        return;
    }
    const uint16_t length = static_cast<uint16_t>(text.size() + 1);
    if (scrambledLength) {
        w.u8(Scramble(static_cast<uint8_t>(length)));
        w.u8(Scramble(static_cast<uint8_t>(length >> 8)));
    } else {
        w.u16(length);
    }
    for (char c : text) w.u8(Scramble(static_cast<uint8_t>(c)));
    w.u8(Scramble(0));
}

// The length is one byte and counts the terminator, so a text may have at most 254 characters.
void PutShortString(ByteWriter& w, std::string_view text)
{
    if (text.empty()) {
        w.u8(Scramble(0));
        return;
    }
    w.u8(Scramble(static_cast<uint8_t>(text.size() + 1)));
    for (char c : text) w.u8(Scramble(static_cast<uint8_t>(c)));
    w.u8(Scramble(0));
}

// The type alone decides which strings follow, and no size is stored, so a reader can find the
// next command only by knowing the same layout. A type without a case is stored as its type byte
// alone.
void PutCommand(ByteWriter& w, const installer::COMMAND& c)
{
    w.u8(Scramble(static_cast<uint8_t>(c.type)));
    switch (c.type) {
    case 1:
        PutShortString(w, c.s1);
        PutShortString(w, c.s2);
        PutShortString(w, c.s3);
        w.u8(Scramble(static_cast<uint8_t>(c.value)));
        break;
    case 2: case 4: case 5: case 6: case 8:
        PutShortString(w, c.s1);
        break;
    case 3:
        PutShortString(w, c.s1);
        PutShortString(w, c.s2);
        PutShortString(w, c.s3);
        PutShortString(w, c.s4);
        break;
    case 7: case 10:
        PutShortString(w, c.s1);
        PutShortString(w, c.s2);
        break;
    default:
        break;
    }
}

void PutMenuItem(ByteWriter& w, const InstallItemDesc& item)
{
    w.u16(0);
    PutLongString(w, item.name, true);
    PutLongString(w, item.description, true);
    // The count is a single byte, which limits an item to 255 commands.
    w.u8(Scramble(static_cast<uint8_t>(item.commands.size())));
    for (const installer::COMMAND& c : item.commands) PutCommand(w, c);
    w.u8(0);
}

void PutScriptHeader(ByteWriter& w, const InstallScriptDesc& d)
{
    PutLongString(w, d.text, false);
    PutLongString(w, d.markerPath, false);
    // Without a marker path the program path and flags of the description are ignored, and the
    // kept text follows directly.
    if (!d.markerPath.empty()) {
        PutLongString(w, d.programPath, false);
        w.u8(d.flags);
        w.u8(0);
    }
    PutLongString(w, d.keptText, false);
}

std::vector<uint8_t> WriteInstallScript(const InstallScriptDesc& d)
{
    ByteWriter w;
    PutScriptHeader(w, d);
    w.u16(static_cast<uint16_t>(d.items.size()));
    for (const InstallItemDesc& item : d.items) PutMenuItem(w, item);
    return w.take();
}

installer::COMMAND AskDirectory(std::string label, std::string description, std::string defaultDir, int variable)
{
    installer::COMMAND c;
    c.type = 1;
    c.s1 = std::move(label);
    c.s2 = std::move(description);
    c.s3 = std::move(defaultDir);
    c.value = variable;
    return c;
}

installer::COMMAND Command(int type, std::string s1, std::string s2, std::string s3, std::string s4)
{
    installer::COMMAND c;
    c.type = type;
    c.s1 = std::move(s1);
    c.s2 = std::move(s2);
    c.s3 = std::move(s3);
    c.s4 = std::move(s4);
    return c;
}

// Stores the low byte first, each byte scrambled by itself. A field beyond the end makes the
// buffer grow, with zeros in the gap.
void PutScrambled32At(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    if (offset + 4 > bytes.size()) bytes.resize(offset + 4, 0);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = Scramble(static_cast<uint8_t>(value >> (8 * i)));
}

InstallArchiveImage WriteInstallArchive(const std::vector<InstallArchiveFile>& files)
{
    InstallArchiveImage image;
    ByteWriter w;
    w.zeros(18);
    w.u16(static_cast<uint16_t>(files.size()));
    w.u32(0);
    w.u32(0);
    PutLongString(w, "VORN", false);
    PutLongString(w, "install archive", false);
    for (const InstallArchiveFile& f : files) {
        // Entries differ in length with their three strings, so the second pass needs each start
        // recorded.
        image.entryOffsets.push_back(w.size());
        w.u16(0);
        w.zeros(4); // size, filled below
        w.u32(0);
        w.zeros(4); // data offset, filled below
        w.u8(Scramble(static_cast<uint8_t>(f.dosTime)));
        w.u8(Scramble(static_cast<uint8_t>(f.dosTime >> 8)));
        w.u8(Scramble(static_cast<uint8_t>(f.dosDate)));
        w.u8(Scramble(static_cast<uint8_t>(f.dosDate >> 8)));
        w.u16(0);
        PutLongString(w, f.target, true);
        PutLongString(w, f.description, true);
        PutLongString(w, f.third, true);
    }
    std::vector<size_t> dataOffsets;
    for (const InstallArchiveFile& f : files) {
        // Data offsets count from the start of the whole archive, not from the end of the
        // directory.
        dataOffsets.push_back(w.size());
        w.bytes(f.data.data(), f.data.size());
    }
    image.bytes = w.take();
    for (size_t i = 0; i < files.size(); ++i) {
        PutScrambled32At(image.bytes, image.entryOffsets[i] + InstallArchiveImage::kSizeField,
                         static_cast<uint32_t>(files[i].data.size()));
        PutScrambled32At(image.bytes, image.entryOffsets[i] + InstallArchiveImage::kOffsetField,
                         static_cast<uint32_t>(dataOffsets[i]));
    }
    return image;
}

// Seconds are halved to fit five bits, so odd ones round down: 13:45:30 gives 0x6DAF.
uint16_t DosTime(int hour, int minute, int second)
{
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// Years count from 1980 and months and days from 1: 20 May 1998 gives 0x24B4.
uint16_t DosDate(int year, int month, int day)
{
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

} // namespace vorn::test
