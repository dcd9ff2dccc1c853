/*
 * Keeps one current pilot in memory and turns pilot records into fixed-size files and back.
 * Loading or deleting a pilot first saves the current one if it is marked dirty; a load then
 * replaces it only after an existing file has been decoded and checked. Records are read and
 * written field by field in one fixed order, so the read and write functions for each part must
 * change together. File names come from a checksum of the name, so a lookup by name needs no
 * directory scan, while the roster lists the directory and decodes what it finds.
 */
#include "game/pilot_file.h"

#include <algorithm>

#include <cstdio>

#include "common/byte_io.h"
#include "game/game_io.h"

namespace {

PilotState& State()
{
    // Built on first use from the default record, so the options start at their defaults rather
    // than at zero.
    static PilotState s{DefaultPilotRecord(), false};
    return s;
}

template <size_t N>
void ReadBytes(vorn::ByteReader& r, std::array<uint8_t, N>& a) { r.bytes(a.data(), N); }
template <size_t N>
void ReadI32s(vorn::ByteReader& r, std::array<int32_t, N>& a) { for (auto& v : a) v = r.i32(); }
template <size_t N>
void ReadU32s(vorn::ByteReader& r, std::array<uint32_t, N>& a) { for (auto& v : a) v = r.u32(); }
template <size_t N>
void WriteI32s(vorn::ByteWriter& w, const std::array<int32_t, N>& a) { for (auto v : a) w.i32(v); }
template <size_t N>
void WriteU32s(vorn::ByteWriter& w, const std::array<uint32_t, N>& a) { for (auto v : a) w.u32(v); }

// The order is the file layout: ten 4-byte words and five arrays of 40 words give 40 + 800 = 840
// bytes. Moving a line here without the same move in WriteProgress makes existing files decode
// into the wrong fields.
void ReadProgress(vorn::ByteReader& r, CampaignProgress& c)
{
    c.grade = r.i32();
    c.reserved4 = r.i32();
    ReadI32s(r, c.bestScore);
    c.totalScore = r.i32();
    ReadI32s(r, c.mostKills);
    c.totalKills = r.i32();
    ReadU32s(r, c.playRecord);
    c.missionsWon = r.i32();
    ReadI32s(r, c.timePlayed);
    c.totalTime = r.i32();
    ReadI32s(r, c.bestTime);
    c.reserved824 = r.i32();
    c.currentDay = r.i32();
    c.currentMission = r.i32();
    c.difficulty = r.i32();
}

void WriteProgress(vorn::ByteWriter& w, const CampaignProgress& c)
{
    w.i32(c.grade);
    w.i32(c.reserved4);
    WriteI32s(w, c.bestScore);
    w.i32(c.totalScore);
    WriteI32s(w, c.mostKills);
    w.i32(c.totalKills);
    WriteU32s(w, c.playRecord);
    w.i32(c.missionsWon);
    WriteI32s(w, c.timePlayed);
    w.i32(c.totalTime);
    WriteI32s(w, c.bestTime);
    w.i32(c.reserved824);
    w.i32(c.currentDay);
    w.i32(c.currentMission);
    w.i32(c.difficulty);
}

// These fields take 157 bytes, after the 32 of the name and before the 16 campaigns of 840: 32 +
// 157 + 13440 = 13629, the record size. The single byte of mouseShift leaves the fields after it
// off 4-byte boundaries, so the struct's memory, with its padding, is not the file image.
void ReadOptions(vorn::ByteReader& r, PilotOptions& o)
{
    o.optionFlags = r.u32();
    ReadBytes(r, o.reserved36);
    o.resolution = r.i32();
    o.option405 = r.i32();
    o.viewSizeLevel = r.i32();
    o.musicVolume = r.i32();
    o.effectsVolume = r.i32();
    o.optionFlags2 = r.u32();
    ReadBytes(r, o.controlKeys);
    ReadBytes(r, o.reserved104);
    ReadBytes(r, o.codeSet112);
    ReadBytes(r, o.reserved128);
    ReadBytes(r, o.codeSet136);
    ReadBytes(r, o.reserved152);
    o.mouseShift = r.u8();
    ReadI32s(r, o.topGunPlaces);
    o.currentCampaign = r.i32();
    ReadBytes(r, o.reserved181);
}

void WriteOptions(vorn::ByteWriter& w, const PilotOptions& o)
{
    w.u32(o.optionFlags);
    w.bytes(o.reserved36.data(), o.reserved36.size());
    w.i32(o.resolution);
    w.i32(o.option405);
    w.i32(o.viewSizeLevel);
    w.i32(o.musicVolume);
    w.i32(o.effectsVolume);
    w.u32(o.optionFlags2);
    w.bytes(o.controlKeys.data(), o.controlKeys.size());
    w.bytes(o.reserved104.data(), o.reserved104.size());
    w.bytes(o.codeSet112.data(), o.codeSet112.size());
    w.bytes(o.reserved128.data(), o.reserved128.size());
    w.bytes(o.codeSet136.data(), o.codeSet136.size());
    w.bytes(o.reserved152.data(), o.reserved152.size());
    w.u8(o.mouseShift);
    WriteI32s(w, o.topGunPlaces);
    w.i32(o.currentCampaign);
    w.bytes(o.reserved181.data(), o.reserved181.size());
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// A name from a directory listing is used only when it names a file inside
// that directory.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

} // namespace

std::string PilotName(const PilotRecord& pilot)
{
    // The scan stops at the end of the field as well, so a name without a zero comes back as all
    // 32 bytes; PilotRecordValid relies on that to notice it.
    size_t len = 0;
    while (len < pilot.name.size() && pilot.name[len] != 0) ++len;
    return std::string(reinterpret_cast<const char*>(pilot.name.data()), len);
}

void SetPilotName(PilotRecord& pilot, std::string_view name)
{
    // Clearing first keeps bytes of a longer old name out of the record, and the 31-byte limit
    // leaves the last byte as the terminator.
    pilot.name.fill(0);
    const size_t len = name.size() < kPilotNameMax ? name.size() : kPilotNameMax;
    for (size_t i = 0; i < len; ++i) pilot.name[i] = static_cast<uint8_t>(name[i]);
}

std::vector<uint8_t> EncodePilotRecord(const PilotRecord& pilot)
{
    vorn::ByteWriter w(kPilotRecordSize);
    w.bytes(pilot.name.data(), pilot.name.size());
    WriteOptions(w, pilot.options);
    for (const CampaignProgress& c : pilot.campaigns) WriteProgress(w, c);
    return w.take();
}

std::optional<PilotRecord> DecodePilotRecord(std::span<const uint8_t> bytes)
{
    if (bytes.size() != kPilotRecordSize) return std::nullopt;
    vorn::ByteReader r(bytes.data(), bytes.size());
    PilotRecord pilot;
    ReadBytes(r, pilot.name);
    ReadOptions(r, pilot.options);
    for (CampaignProgress& c : pilot.campaigns) ReadProgress(r, c);
    // The reader is checked once at the end rather than after each field, so a read that ran short
    // refuses the whole record here.
    if (!r.ok() || r.remaining() != 0 || !PilotRecordValid(pilot)) return std::nullopt;
    return pilot;
}

bool PilotRecordValid(const PilotRecord& pilot)
{
    if (PilotName(pilot).size() > kPilotNameMax) return false;
    const PilotOptions& o = pilot.options;
    if (!InRange(o.option405, 0, 5) || !InRange(o.viewSizeLevel, 0, 12) || !InRange(o.musicVolume, 0, 14) ||
        !InRange(o.effectsVolume, 0, 14) || o.mouseShift > 4 || !InRange(o.currentCampaign, 0, kCampaignCount - 1)) {
        return false;
    }
    for (const CampaignProgress& c : pilot.campaigns) {
        if (!InRange(c.grade, 0, 3) || !InRange(c.difficulty, 0, 3) || !InRange(c.currentDay, 0, 255) ||
            !InRange(c.currentMission, 0, 255)) {
            return false;
        }
    }
    return true;
}

const PilotRecord& DefaultPilotRecord()
{
    static const PilotRecord record{};
    return record;
}

PilotState& Pilots() { return State(); }

void ResetPilots() { State() = PilotState{DefaultPilotRecord(), false}; }

void MarkPilotDirty() { State().dirty = true; }

namespace {
std::string PilotPath(std::string_view name, const char* extension)
{
    // The checksum covers all 32 bytes, zeros included, so the padding is part of what names the
    // file. At most 31 bytes are copied, so a longer name gives the same file as its first 31
    // bytes.
    std::array<uint8_t, 32> field{};
    const size_t len = name.size() < kPilotNameMax ? name.size() : kPilotNameMax;
    for (size_t i = 0; i < len; ++i) field[i] = static_cast<uint8_t>(name[i]);
    char path[64];
    std::snprintf(path, sizeof path, "%s%08lx.%s", kPilotDirectory,
                  static_cast<unsigned long>(game_io::Crc32Buffer(field.data(), field.size(), 0)), extension);
    return path;
}
} // namespace

std::string PilotFileName(std::string_view name) { return PilotPath(name, "plr"); }
std::string PilotBackupName(std::string_view name) { return PilotPath(name, "bak"); }

namespace {
// The nameless default pilot has no file of its own: it is never written.
bool WritePilotRecord(const PilotRecord& pilot)
{
    const std::string name = PilotName(pilot);
    // Reports success, so saving while the default pilot is current does not count as a failure.
    if (name.empty()) return true;
    return game_io::WriteFileReplacing(PilotFileName(name), EncodePilotRecord(pilot));
}
} // namespace

bool SavePilotFile() { return WritePilotRecord(CurrentPilot()); }

int PilotFileExists(std::string_view name) { return game_io::Exists(PilotFileName(name)) ? 1 : 0; }

int LoadPilotFile(std::string_view name)
{
    if (Pilots().dirty) SavePilotFile();
    // Cut as SetPilotName cuts, so that the comparison with the stored name below holds for long
    // names: a 40-byte name is looked up, compared and created as its first 31 bytes.
    const std::string wanted(name.substr(0, kPilotNameMax));
    const std::string file = PilotFileName(wanted);
    if (game_io::Exists(file)) {
        // A longer file is read as far as the record goes.
        auto bytes = game_io::ReadFile(file, kPilotRecordSize);
        if (!bytes) return kPilotRefused;
        std::optional<PilotRecord> pilot = DecodePilotRecord(*bytes);
        // A record under another pilot's name would be saved into that
        // pilot's file later.
        if (!pilot || PilotName(*pilot) != wanted) return kPilotRefused;
        CurrentPilot() = *pilot;
        return kPilotLoaded;
    }
    PilotRecord fresh = DefaultPilotRecord();
    SetPilotName(fresh, wanted);
    WritePilotRecord(fresh);
    CurrentPilot() = fresh;
    return kPilotCreated;
}

std::vector<PilotRecord> LoadPilotRoster()
{
    std::vector<PilotRecord> roster;
    // In file-name order: the host lists a directory in no stable order.
    std::vector<std::string> names = game_io::ListFiles(kPilotDirectory, ".plr");
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Counts accepted pilots, so refused files do not use up places.
        if (roster.size() >= static_cast<size_t>(kRosterMax)) break;
        if (!IsPlainFileName(name)) continue;
        auto bytes = game_io::ReadFile(std::string(kPilotDirectory) + name, kPilotRecordSize);
        if (!bytes) continue;
        std::optional<PilotRecord> pilot = DecodePilotRecord(*bytes);
        // A nameless pilot is the default record, which has no file of its own.
        if (pilot && pilot->name[0] != 0) roster.push_back(*pilot);
    }
    if (roster.empty()) roster.push_back(DefaultPilotRecord());
    return roster;
}

int DeletePilot(std::string_view name)
{
    // If the pilot to delete is the current one, this brings its latest state into the file before
    // that becomes the backup.
    if (Pilots().dirty) SavePilotFile();
    const std::string file = PilotFileName(name);
    if (!game_io::Exists(file)) return 0;
    const std::string backup = PilotBackupName(name);
    // Frees the backup name before the rename.
    if (game_io::Exists(backup)) game_io::Delete(backup);
    game_io::Rename(file, backup);
    // With the flag left set, the next LoadPilotFile would save the current pilot and so could
    // create the deleted file again.
    Pilots().dirty = false;
    return 1;
}
