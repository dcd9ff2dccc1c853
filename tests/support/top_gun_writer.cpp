/*
 * Converts top-gun records to bytes and back, with the writer and the reader going through the
 * fields in the same order. A change to one must be mirrored in the other, or round trips break.
 */
#include "support/top_gun_writer.h"

#include "common/byte_io.h"

namespace fixture {

TopGunEntry DefaultTopGunEntry(const std::string& defaultName)
{
    TopGunEntry e;
    e.name = defaultName;
    e.time = 385216;
    return e;
}

std::vector<uint8_t> TopGunFileBytes(const std::vector<TopGunEntry>& first, const std::string& defaultName)
{
    vorn::ByteWriter w;
    for (int i = 0; i < kTopGunFileRecords; ++i) {
        // Entries beyond the 610th are ignored, so the file size stays fixed.
        const TopGunEntry e = i < static_cast<int>(first.size()) ? first[static_cast<size_t>(i)] : DefaultTopGunEntry(defaultName);
        w.i32(e.grade);
        w.fixedString(e.name, 32);
        w.i32(e.score);
        w.i32(e.kills);
        w.i32(e.time);
        w.i32(e.missionsWon);
    }
    return w.take();
}

std::vector<TopGunEntry> ReadTopGunFile(const std::vector<uint8_t>& bytes)
{
    std::vector<TopGunEntry> out;
    vorn::ByteReader r(bytes);
    // A record takes 4 + 32 + 4 x 4 = 52 bytes; a shorter tail is left unread.
    while (r.remaining() >= 52) {
        TopGunEntry e;
        e.grade = r.i32();
        e.name = r.fixedString(32);
        e.score = r.i32();
        e.kills = r.i32();
        e.time = r.i32();
        e.missionsWon = r.i32();
        out.push_back(e);
    }
    return out;
}

} // namespace fixture
