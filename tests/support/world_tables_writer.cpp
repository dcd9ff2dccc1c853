/*
 * Turns plain test descriptions into the byte layouts of the game's resources, and AddWorldTables
 * stores the results under their resource names. Most tables are a 32-bit count followed by the
 * entries; the sound lists have no count and the armour table starts with four words instead.
 * Numbers go through ByteWriter, while MapRecord places its words by hand, low byte first. Sizes
 * and counts are written as given, without checks against what a loader expects.
 */
#include "support/world_tables_writer.h"

#include "common/byte_io.h"

namespace worldtest {

namespace {

// N fixes the entry size at 4 * N bytes: two entries of 18 words give 4 + 2 * 72 = 148 bytes.
template <size_t N>
std::vector<uint8_t> WriteWordTable(const std::vector<std::array<int32_t, N>>& entries)
{
    vorn::ByteWriter w;
    w.u32(static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries)
        for (int32_t v : e) w.i32(v);
    return w.take();
}

} // namespace

std::vector<uint8_t> WriteObjectPars(const std::vector<ObjectParsWords>& entries) { return WriteWordTable(entries); }
std::vector<uint8_t> WriteOWPPars(const std::vector<OWPParsWords>& entries) { return WriteWordTable(entries); }
std::vector<uint8_t> WriteWeaponPars(const std::vector<WeaponParsWords>& entries) { return WriteWordTable(entries); }

std::vector<uint8_t> WriteWeaponFx(const std::vector<FxRecord>& records)
{
    vorn::ByteWriter w;
    // No count goes in front, so the number of records has to be known from elsewhere. A record
    // takes the name's length plus 9 bytes: "ab" takes 2 + 1 + 4 + 4 = 11.
    for (const FxRecord& r : records) {
        w.bytes(r.name.data(), r.name.size());
        w.u8(0);
        w.u32(r.a);
        w.u32(r.b);
    }
    return w.take();
}

std::vector<uint8_t> WriteMapSharedData(const std::vector<SharedItemSpec>& items)
{
    vorn::ByteWriter w;
    w.u32(static_cast<uint32_t>(items.size()));
    for (const SharedItemSpec& item : items) {
        w.i32(item.type);
        const uint32_t length =
            item.storedLength >= 0 ? static_cast<uint32_t>(item.storedLength) : static_cast<uint32_t>(item.name.size() + 1);
        w.u32(length);
        // A stored length beyond the name pads with zeros, and a shorter one cuts the name and its
        // terminator. "abc" takes 4 bytes by default, becomes "ab" with a stored length of 2, and
        // gets three zeros with 6.
        for (uint32_t i = 0; i < length; ++i) w.u8(i < item.name.size() ? static_cast<uint8_t>(item.name[i]) : 0);
        w.u32(item.argument);
    }
    return w.take();
}

std::vector<uint8_t> WriteSpeechTable(const std::vector<std::pair<uint32_t, std::string>>& entries)
{
    vorn::ByteWriter w;
    w.u32(static_cast<uint32_t>(entries.size()));
    for (const auto& [id, text] : entries) {
        w.u32(id);
        w.bytes(text.data(), text.size());
        w.u8(0);
    }
    return w.take();
}

std::vector<uint8_t> WriteSpeechGroups(const std::vector<std::vector<int32_t>>& groups)
{
    vorn::ByteWriter w;
    w.u32(static_cast<uint32_t>(groups.size()));
    for (const auto& g : groups) {
        // A group starts with two words, its count and a zero, so a group of one id takes 12 bytes
        // and an empty one 8.
        w.u32(static_cast<uint32_t>(g.size()));
        w.u32(0);
        for (int32_t id : g) w.i32(id);
    }
    return w.take();
}

std::vector<uint8_t> WriteArmorTable(int32_t n, int32_t a, int32_t b, int32_t c,
                                     const std::vector<std::vector<ArmorTriple>>& lists)
{
    vorn::ByteWriter w;
    w.i32(n);
    w.i32(a);
    w.i32(b);
    w.i32(c);
    for (const auto& list : lists) {
        for (const ArmorTriple& t : list) {
            w.i32(t.probability);
            w.i32(t.low);
            w.i32(t.high);
        }
        // One zero word closes the list, standing where the next triple's probability would be; an
        // empty list is this word alone.
        w.i32(0);
    }
    return w.take();
}

std::vector<uint8_t> WriteUniformArmorTable(int32_t n, int32_t a, int32_t b, int32_t c, int32_t low, int32_t high)
{
    // b counts twice because a rocket class has a pair of lists. With n 2, a 3, b 2 and c 1 there
    // are 3 + 4 + 1 = 8 lists per armour class, 16 in all.
    const size_t perClass = static_cast<size_t>(a + 2 * b + c);
    std::vector<std::vector<ArmorTriple>> lists(static_cast<size_t>(n) * perClass,
                                                std::vector<ArmorTriple>{ArmorTriple{100, low, high}});
    return WriteArmorTable(n, a, b, c, lists);
}

MapRecord& MapRecord::Set(size_t offset, int32_t value)
{
    // A write past the end grows the record with zeros, which may move its bytes, so a pointer
    // taken from them earlier must not be used afterwards.
    if (bytes.size() < offset + 4) bytes.resize(offset + 4, 0);
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    return *this;
}

int32_t MapRecord::Get(size_t offset) const
{
    // A word that reaches even partly past the end reads as 0, just like one that was never set,
    // and reading does not grow the record.
    if (bytes.size() < offset + 4) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[offset + static_cast<size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(v);
}

MapRecord StartPlace(int32_t slot, int32_t x, int32_t y, int32_t heading, int32_t shipTemplate, int32_t objectId)
{
    MapRecord r(0);
    r.Set(0x04, shipTemplate).Set(0x08, x).Set(0x0C, y).Set(0x10, heading).Set(0x18, slot).Set(0x1C, objectId);
    return r;
}

std::vector<uint8_t> WriteMapObjects(const std::vector<MapRecord>& records)
{
    vorn::ByteWriter w;
    w.u32(static_cast<uint32_t>(records.size()));
    for (const MapRecord& r : records) {
        w.i32(r.kind);
        // The size is stored per record, so records of different lengths can stand in one
        // resource.
        w.u32(static_cast<uint32_t>(r.bytes.size()));
        w.bytes(r.bytes.data(), r.bytes.size());
    }
    return w.take();
}

void AddWorldTables(vorn::test::ArchiveWriter& archive, const WorldTablesSpec& spec)
{
    archive.Add("GAME.ObjectsPars", WriteObjectPars(spec.objectsPars))
        .Add("GAME.ObjectsOWPPars", WriteOWPPars(spec.owpPars))
        .Add("GAME.RocketsPars", WriteObjectPars(spec.rocketsPars))
        .Add("GAME.WObjectsBursts", WriteWeaponPars(spec.objectBursts))
        .Add("GAME.WRocketsPars", WriteWeaponPars(spec.rocketWeapons))
        .Add("GAME.WRocketsPars.FX", WriteWeaponFx(spec.rocketFx))
        .Add("GAME.WGunsPars", WriteWeaponPars(spec.guns))
        .Add("GAME.WGunsPars.FX", WriteWeaponFx(spec.gunFx))
        .Add("GAME.ArmorTable", spec.armorTable)
        .Add("GAME.Speech." + spec.languageSuffix, WriteSpeechTable(spec.speech))
        .Add("GAME.SpeechGroups", WriteSpeechGroups(spec.speechGroups))
        .Add(spec.mapName + ".MapSharedData", WriteMapSharedData(spec.sharedData))
        .Add(spec.mapName + ".MapObjects", WriteMapObjects(spec.mapObjects));
}

} // namespace worldtest
