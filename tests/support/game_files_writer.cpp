/*
 * Composes the game's small files as byte vectors, placing fields at fixed offsets, and moves such
 * vectors to and from disk. Numbers pass through PutI32 and GetI32, which fix the byte order. The
 * builders only return bytes; WriteBytes puts them on disk, and WriteOptionsFile does both in one
 * call.
 */
#include "support/game_files_writer.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "game/text_table.h"

namespace fixture {

std::vector<uint8_t> ConfigBytes(const ConfigDesc& desc)
{
    std::vector<uint8_t> b(128, 0xFF);
    // Five bytes, so the terminating zero is copied as well.
    std::memcpy(&b[28], "None", 5);
    std::memcpy(&b[60], "None", 5);
    b[94] = 0;
    b[59] = desc.swapChannels;
    b[92] = desc.cdDrive;
    b[93] = desc.flags;
    std::fill(b.begin() + 96, b.end(), 0);
    // A name of 32 characters or more fills the field and leaves no terminating zero.
    std::memcpy(&b[96], desc.pilotName.data(), std::min<size_t>(desc.pilotName.size(), 32));
    return b;
}

void WriteOptionsFile(const std::filesystem::path& gameDir, const std::string& line)
{
    WriteBytes(gameDir / "r" / "vorn.opt", std::vector<uint8_t>(line.begin(), line.end()));
}

void PutI32(std::vector<uint8_t>& b, size_t offset, int32_t value)
{
    // Lowest byte first, at any alignment. The unsigned cast makes negative values shift as plain
    // bits, and at() throws if the field would run past the end.
    for (int i = 0; i < 4; ++i) b.at(offset + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

int32_t GetI32(const std::vector<uint8_t>& b, size_t offset)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b.at(offset + i)) << (8 * i);
    return static_cast<int32_t>(v);
}

std::vector<uint8_t> PilotBytes(const PilotDesc& s)
{
    std::vector<uint8_t> b(kPilotBytes, 0);
    // One byte fewer than 32, so a long name still ends in a zero from the initial fill.
    std::memcpy(b.data(), s.name.data(), std::min<size_t>(s.name.size(), 31));
    PutI32(b, 64, s.resolution);
    PutI32(b, 68, s.option405);
    PutI32(b, 72, s.viewSizeLevel);
    PutI32(b, 76, s.musicVolume);
    PutI32(b, 80, s.effectsVolume);
    const uint8_t keys[16] = {0x1D, 0x39, 0x48, 0x4D, 0x50, 0x4B, 0x38, 0x2A,
                              0x24, 0x25, 0x2F, 0x30, 0x11, 0x20, 0x1F, 0x1E};
    std::memcpy(&b[88], keys, 16);
    const uint8_t set112[8] = {0x99, 0x98, 0x91, 0x94, 0x92, 0x93, 0x9A, 0x9B};
    std::memcpy(&b[112], set112, 8);
    std::memset(&b[120], 0xFF, 8);
    const uint8_t set136[7] = {0x8A, 0x88, 0x81, 0x84, 0x82, 0x83, 0x89};
    std::memcpy(&b[136], set136, 7);
    std::memset(&b[143], 0xFF, 9);
    b[160] = s.mouseShift;
    // Four values of -1 at 161, 165, 169 and 173, ending where the current campaign begins at 177.
    for (int i = 0; i < 4; ++i) PutI32(b, 161 + 4 * i, -1);
    PutI32(b, 177, s.currentCampaign);
    // A campaign outside 0 to 15 is still stored above but gets no progress block. Campaign 2
    // starts at 189 + 2 * 840 = 1869, and sixteen blocks end exactly at kPilotBytes.
    if (s.currentCampaign >= 0 && s.currentCampaign < 16) {
        const size_t c = kCampaignOffset + kCampaignBytes * static_cast<size_t>(s.currentCampaign);
        PutI32(b, c + 0, s.grade);
        PutI32(b, c + 168, s.totalScore);
        PutI32(b, c + 828, s.currentDay);
        PutI32(b, c + 832, s.currentMission);
        PutI32(b, c + 836, s.difficulty);
        // Each win sets both 16-bit halves of its entry to 1, so ordinal 3 puts 0x00010001 at c +
        // 348. The 40 entries end at c + 496, where the count follows; the range check keeps an
        // ordinal from overwriting it.
        for (int32_t k : s.won)
            if (k >= 0 && k < 40) PutI32(b, c + 336 + 4 * static_cast<size_t>(k), 1 | 1 << 16);
        PutI32(b, c + 496, static_cast<int32_t>(s.won.size()));
    }
    return b;
}

std::vector<uint8_t> TextTableBytes(const std::vector<std::string>& strings, uint8_t key)
{
    const uint32_t n = static_cast<uint32_t>(strings.size());
    std::vector<uint8_t> b(8 + 4 * static_cast<size_t>(n), 0);
    for (uint32_t i = 0; i < n; ++i) {
        // The current size is where the next string will start. For "A" and "BC" the table ends at
        // 16, so the offsets are 16 and 18 and the file is 21 bytes long.
        PutI32(b, 8 + 4 * i, static_cast<int32_t>(b.size()));
        b.insert(b.end(), strings[i].begin(), strings[i].end());
        b.push_back(0);
    }
    PutI32(b, 0, static_cast<int32_t>(b.size()));
    PutI32(b, 4, static_cast<int32_t>(n));
    // The size and count in the first 8 bytes stay plain. Offsets must be complete by now, as they
    // are combined with the key too; applying the same XOR again restores them.
    for (size_t i = 8; i < b.size(); ++i) b[i] ^= key;
    return b;
}

std::vector<uint8_t> TextTableBytes(const std::vector<std::string>& strings)
{
    return TextTableBytes(strings, kTextTableKey);
}

std::vector<uint8_t> CraftedTextTableBytes(const std::vector<uint32_t>& offsets, const std::vector<uint8_t>& text)
{
    std::vector<uint8_t> b(8 + 4 * offsets.size(), 0);
    // Offsets are not checked against the text, so a test can store ones that point anywhere.
    for (size_t i = 0; i < offsets.size(); ++i) PutI32(b, 8 + 4 * i, static_cast<int32_t>(offsets[i]));
    b.insert(b.end(), text.begin(), text.end());
    PutI32(b, 0, static_cast<int32_t>(b.size()));
    PutI32(b, 4, static_cast<int32_t>(offsets.size()));
    for (size_t i = 8; i < b.size(); ++i) b[i] ^= kTextTableKey;
    return b;
}

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends up here, because writing to an unopened stream leaves it in a failed
    // state.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace fixture
