/*
 * Reads a mission's binary parameter tables into its GameTables, preloads sounds and shared data,
 * then passes the map's object records to the factory. LoadGameTables fixes the order: a weapon
 * table comes before its sound table, whose length follows from the weapon count, and the objects
 * come last because the factory looks up their parameters in the tables. The readers compare
 * counts with the bytes left and end in BrokenResource when they do not fit. The accessors at the
 * end check the index and return references into the current mission's vectors.
 */
#include "world/data/game_tables.h"

#include "world/objects/armor_table.h"

#include "common/byte_io.h"
#include "common/fixed.h"
#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/shared_data.h"
#include "engine/sound/sound_system.h"
#include "engine/vss/view_services.h"
#include "world/core/world_services.h"
#include "world/data/map_objects.h"
#include "world/data/speech.h"
#include "world/data/world_resource.h"

#include <cstring>

namespace {

// The armour table is read with the other tables unless a test replaces it.
GameTableParts g_parts{[] { LoadArmorTable(kArmorTableName); }, [] { FreeArmorTable(); }, nullptr};

// A missing sound system and a digital state of -1 both count as no digital sound; the sound
// preloads are then skipped.
bool DigitalSound()
{
    SoundSystem* s = GetGameSoundSystem();
    return s && s->GetDigitalState() != -1;
}

// The count and the entries behind it; fatal unless they fit.
vorn::ByteReader TableReader(const std::vector<uint8_t>& bytes, const char* name, size_t entrySize, uint32_t* count)
{
    vorn::ByteReader r(bytes);
    *count = r.u32();
    // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
    // overflowing into a small product. Past this check the callers can read count entries without
    // testing the reader again; bytes behind the last entry are ignored.
    if (!r.ok() || *count > r.remaining() / entrySize) BrokenResource(__LINE__, name);
    return r;
}

} // namespace

void ReadObjectParsTable(const std::vector<uint8_t>& bytes, const char* name, std::vector<ObjectPars>* out)
{
    uint32_t n = 0;
    vorn::ByteReader r = TableReader(bytes, name, 160, &n);
    out->assign(n, ObjectPars{});
    for (ObjectPars& p : *out) {
        for (int32_t& w : p.words) w = r.i32();
        // Radii become squared radii.
        int32_t& v58 = p.At(0x58);
        // The word at 0x58 becomes twice its square, the four words at 0x5C to 0x68 their plain
        // squares: a stored 10 gives 200 here and 100 there. Code that reads these words must
        // compare them with squared distances.
        v58 = WrapMul(2, WrapMul(v58, v58));
        for (int offset = 0x5C; offset <= 0x68; offset += 4) p.At(offset) = WrapMul(p.At(offset), p.At(offset));
    }
}

void ReadOWPParsTable(const std::vector<uint8_t>& bytes, const char* name, std::vector<OWPPars>* out)
{
    uint32_t n = 0;
    vorn::ByteReader r = TableReader(bytes, name, 120, &n);
    out->assign(n, OWPPars{});
    for (OWPPars& p : *out)
        for (int32_t& w : p.words) w = r.i32();
}

void ReadWeaponParsTable(const std::vector<uint8_t>& bytes, const char* name, std::vector<WeaponPars>* out)
{
    uint32_t n = 0;
    vorn::ByteReader r = TableReader(bytes, name, 72, &n);
    out->assign(n, WeaponPars{});
    // The reads follow the packed layout, 18 words for the 72 bytes given to TableReader. Adding,
    // dropping or swapping one shifts the fields after it and the entries that follow.
    for (WeaponPars& w : *out) {
        w.speed = r.i32();
        w.acceleration = r.i32();
        w.direction = r.i32();
        w.delay = r.i32();
        w.arming = r.i32();
        w.flightTime = r.i32();
        w.reload = r.i32();
        w.word1C = r.i32();
        w.word20 = r.i32();
        w.blastWidth = r.i32();
        w.blastHeight = r.i32();
        w.lockCone = r.i32();
        w.hitWidth = r.i32();
        w.hitLength = r.i32();
        w.damageClass = r.i32();
        w.word3C = r.i32();
        w.weaponFlags = r.i32();
        w.kind = r.i32();
    }
}

void Preload(int32_t type, const char* name, uint32_t argument)
{
    void* record = nullptr;
    // The reference is given back at once, so a preload holds no claim on the record. When record
    // stays null there is nothing to release.
    const SharedKey key = GetSharedData(type, name, &record, argument);
    if (record) ReleaseSharedData(type, key);
}

// Exactly 6 x weapons packed records: a name of at most 31 characters with
// its terminator, then the words a and b.
void ReadWeaponSoundTable(const std::vector<uint8_t>& bytes, const char* name, size_t weapons,
                          std::vector<WeaponSoundRec>* out)
{
    vorn::ByteReader r(bytes);
    // The number of records comes from the weapon table, not from the resource: 3 weapons need
    // exactly 18. The fresh records are zero-filled, which also terminates the names copied below.
    out->assign(weapons * kSoundsPerWeapon, WeaponSoundRec{});
    for (WeaponSoundRec& rec : *out) {
        // The search for the terminator stops at 32 bytes or at the end of the data, whichever
        // comes first, so a name without one is caught before the copy.
        const size_t limit = std::min<size_t>(r.remaining(), kWeaponSoundNameSize);
        const uint8_t* start = r.data() + r.pos();
        const void* end = limit ? std::memchr(start, 0, limit) : nullptr;
        if (!end) BrokenResource(__LINE__, name);
        const size_t length = static_cast<const uint8_t*>(end) - start;
        std::memcpy(rec.name, start, length);
        // Records have no fixed size, as the next word follows the terminator directly: a name of
        // 4 characters takes 5 bytes and the whole record 13.
        r.skip(length + 1);
        rec.a = r.u32();
        rec.b = r.u32();
        if (!r.ok()) BrokenResource(__LINE__, name);
    }
    // Bytes left over mean that the sound table does not match the number of weapons.
    if (r.remaining() != 0) BrokenResource(__LINE__, name);
}

namespace {

void PreloadSounds(const std::vector<WeaponSoundRec>& records)
{
    if (!DigitalSound()) return;
    for (const WeaponSoundRec& rec : records)
        if (rec.name[0]) Preload(static_cast<int32_t>(SharedTypeId::LockedFile), rec.name, 0);
}

} // namespace

std::vector<MapSharedItem> ReadMapSharedData(const std::vector<uint8_t>& bytes, const std::string& name)
{
    vorn::ByteReader r(bytes);
    const uint32_t n = r.u32();
    // The smallest item has 13 bytes: type, length and argument of 4 each and one byte of name.
    // The check also bounds the reserve below.
    if (!r.ok() || n > r.remaining() / 13) BrokenResource(__LINE__, name);
    std::vector<MapSharedItem> items;
    items.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        MapSharedItem item;
        item.type = r.i32();
        const uint32_t length = r.u32();
        // The length includes the terminator, so 1 is an empty name and 40 allows 39 characters.
        if (!r.ok() || length < 1 || length > 40 || !r.has(length)) BrokenResource(__LINE__, name);
        const uint8_t* start = r.data() + r.pos();
        const void* end = std::memchr(start, 0, length);
        if (!end) BrokenResource(__LINE__, name);
        item.name.assign(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(end) - start);
        // The skip takes the stored length, not the length of the name: with 8 bytes stored and
        // the terminator at the fourth, the name has 3 characters and the argument still starts
        // after the eighth.
        r.skip(length);
        item.argument = r.u32();
        if (!r.ok()) BrokenResource(__LINE__, name);
        items.push_back(std::move(item));
    }
    return items;
}

namespace {

void PreloadMapSharedData(const std::string& name)
{
    const std::vector<MapSharedItem> items = ReadMapSharedData(LoadWholeResource(name), name);
    const bool digital = DigitalSound();
    for (const MapSharedItem& item : items) {
        if (item.type == static_cast<int32_t>(SharedTypeId::RTimeP)) {
            // For this type the resolution flag replaces the argument stored in the item.
            Preload(item.type, item.name.c_str(), HighResolutionFlag());
        } else if (item.type == 35) {
            // Type 35 is not passed on as it stands: the item is loaded as a LockedFile, and only
            // with digital sound.
            if (digital) Preload(static_cast<int32_t>(SharedTypeId::LockedFile), item.name.c_str(), item.argument);
        } else {
            Preload(item.type, item.name.c_str(), item.argument);
        }
    }
}

} // namespace

int32_t BuildMapObjectsFrom(const std::vector<uint8_t>& bytes, const std::string& name, PlayerSpot* spots,
                            const MissionParams* params)
{
    vorn::ByteReader r(bytes);
    const uint32_t n = r.u32();
    // A record has at least its 8 bytes of kind and size.
    if (!r.ok() || n > r.remaining() / 8) BrokenResource(__LINE__, name);
    // Taken zeroed once: past its size a short record shows what earlier
    // records left in the buffer, as the game always read it.
    std::vector<uint8_t> record(kMaxMapRecordSize);
    int32_t built = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t kind = r.i32();
        const uint32_t size = r.u32();
        if (!r.ok()) BrokenResource(__LINE__, name);
        // This must come before the read, since the buffer has exactly kMaxMapRecordSize bytes:
        // 16384 still fits, 16385 is fatal.
        if (size > static_cast<uint32_t>(kMaxMapRecordSize)) WorldDataFatal(754, "Too big object!");
        if (!r.bytes(record.data(), size)) BrokenResource(__LINE__, name);
        auto build = g_parts.buildMapObjects ? g_parts.buildMapObjects : BuildMapObjects;
        // The -1 stands for no activation flags. A start place returns 1, while a built object
        // returns its address and a stored template 0, so only start places are counted.
        if (build(kind, static_cast<int32_t>(size), record.data(), spots, params, -1) == 1) ++built;
    }
    return built;
}

// The parts are replaced as a whole: a member left null in the new set switches off that armour
// step or selects the normal factory. Installing the returned set again restores the old state.
GameTableParts InstallGameTableParts(const GameTableParts& parts)
{
    GameTableParts previous = g_parts;
    g_parts = parts;
    return previous;
}

GameTables& CurrentGameTables() { return CurrentMission().Get<GameTables>(); }

int32_t LoadGameTables(int32_t missionId, PlayerSpot* spots, const MissionParams* params)
{
    MissionWorld& m = CurrentMission();
    // Set before the objects are built, because the factory's error for a wrong player slot looks
    // up the map name by this id.
    m.missionId = missionId;
    // The map name here and the speech suffix below come from the installed services, so those
    // must be in place before the load.
    const std::string map = GetMissionMapName(missionId);
    GameTables& t = CurrentGameTables();

    ReadObjectParsTable(LoadWholeResource("GAME.ObjectsPars"), "GAME.ObjectsPars", &t.objectsPars);
    ReadOWPParsTable(LoadWholeResource("GAME.ObjectsOWPPars"), "GAME.ObjectsOWPPars", &t.owpPars);
    ReadObjectParsTable(LoadWholeResource("GAME.RocketsPars"), "GAME.RocketsPars", &t.rocketsPars);
    ReadWeaponParsTable(LoadWholeResource("GAME.WObjectsBursts"), "GAME.WObjectsBursts", &t.objectBursts);
    ReadWeaponParsTable(LoadWholeResource("GAME.WRocketsPars"), "GAME.WRocketsPars", &t.rocketWeapons);
    ReadWeaponSoundTable(LoadWholeResource("GAME.WRocketsPars.FX"), "GAME.WRocketsPars.FX", t.rocketWeapons.size(),
                         &t.rocketFx);
    PreloadSounds(t.rocketFx);
    ReadWeaponParsTable(LoadWholeResource("GAME.WGunsPars"), "GAME.WGunsPars", &t.guns);
    ReadWeaponSoundTable(LoadWholeResource("GAME.WGunsPars.FX"), "GAME.WGunsPars.FX", t.guns.size(), &t.gunFx);
    PreloadSounds(t.gunFx);
    if (g_parts.loadArmorTable) g_parts.loadArmorTable();
    LoadSpeechTable(std::string("GAME.Speech.") + GetTextString(kWorldTextLanguageSuffix));
    LoadSpeechGroups("GAME.SpeechGroups");
    PreloadMapSharedData(map + ".MapSharedData");
    const std::string objects = map + ".MapObjects";
    FileResource resource;
    resource.Open(objects.c_str(), FileResource::kMemoryMode);
    // The factory adds templates to the store while it builds, so entries of an earlier load must
    // be gone by then.
    ClearTemplateStore();
    std::vector<uint8_t> bytes;
    // The bytes are copied so that the resource can be closed before the build. Without data the
    // vector stays empty, which BuildMapObjectsFrom reports as a broken resource.
    if (resource.data) bytes.assign(resource.data, resource.data + resource.size);
    resource.Close(true);
    const int32_t built = BuildMapObjectsFrom(bytes, objects, spots, params);
    // Cleared after the build, so whatever the new objects counted is dropped too.
    for (uint32_t& c : m.eventCounters) c = 0;
    return built;
}

// Swapping with an empty temporary gives the memory back, which clear() need not do. References
// and pointers handed out by the accessors are invalid afterwards, so objects that use them must
// be gone.
void FreeGameTables()
{
    GameTables& t = CurrentGameTables();
    ClearTemplateStore();
    std::vector<OWPPars>().swap(t.owpPars);
    std::vector<WeaponPars>().swap(t.objectBursts);
    std::vector<WeaponPars>().swap(t.rocketWeapons);
    std::vector<WeaponSoundRec>().swap(t.rocketFx);
    std::vector<WeaponPars>().swap(t.guns);
    std::vector<WeaponSoundRec>().swap(t.gunFx);
    if (g_parts.freeArmorTable) g_parts.freeArmorTable();
    FreeSpeechTable();
    FreeSpeechGroups();
    std::vector<ObjectPars>().swap(t.objectsPars);
    std::vector<ObjectPars>().swap(t.rocketsPars);
}

namespace {

template <class T>
const T& Entry(const std::vector<T>& table, int32_t index, const char* name)
{
    // The negative test comes first, because the cast would turn -1 into a huge index. The result
    // refers into the vector and lasts until the table is read again or freed.
    if (index < 0 || static_cast<size_t>(index) >= table.size())
        WorldDataFatal(__LINE__, "Entry %d outside %s!", index, name);
    return table[static_cast<size_t>(index)];
}

} // namespace

const ObjectPars& ObjectParsEntry(int32_t index)
{
    return Entry(CurrentGameTables().objectsPars, index, "GAME.ObjectsPars");
}
const OWPPars& OWPParsEntry(int32_t index) { return Entry(CurrentGameTables().owpPars, index, "GAME.ObjectsOWPPars"); }
const ObjectPars& RocketParsEntry(int32_t index)
{
    return Entry(CurrentGameTables().rocketsPars, index, "GAME.RocketsPars");
}
const WeaponPars& ObjectBurstEntry(int32_t index)
{
    return Entry(CurrentGameTables().objectBursts, index, "GAME.WObjectsBursts");
}
const WeaponPars& RocketWeaponEntry(int32_t index)
{
    return Entry(CurrentGameTables().rocketWeapons, index, "GAME.WRocketsPars");
}
const WeaponPars& GunEntry(int32_t index) { return Entry(CurrentGameTables().guns, index, "GAME.WGunsPars"); }
const WeaponSoundRec* RocketWeaponSounds(int32_t index)
{
    // Called for its range check alone. The sound table has 6 records per weapon, so a valid
    // weapon index is enough: index 2 gives records 12 to 17.
    Entry(CurrentGameTables().rocketWeapons, index, "GAME.WRocketsPars.FX");
    return &CurrentGameTables().rocketFx[static_cast<size_t>(index) * kSoundsPerWeapon];
}
const WeaponSoundRec* GunSounds(int32_t index)
{
    Entry(CurrentGameTables().guns, index, "GAME.WGunsPars.FX");
    return &CurrentGameTables().gunFx[static_cast<size_t>(index) * kSoundsPerWeapon];
}
