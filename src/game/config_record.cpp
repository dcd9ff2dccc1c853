#include "game/config_record.h"

#include <cstring>
#include <limits>

#include "common/byte_io.h"
#include "game/game_io.h"
#include "game/pilot_file.h"

namespace {

ConfigState& State()
{
    static ConfigState s;
    return s;
}

// The whole file: a longer one keeps its tail when the record is written back.
constexpr size_t kWholeFile = std::numeric_limits<size_t>::max();

} // namespace

std::array<uint8_t, kConfigRecordSize> EncodeConfigRecord(const ConfigRecord& c)
{
    vorn::ByteWriter w(kConfigRecordSize);
    w.i32(c.cdMusicState);
    w.bytes(c.reserved4.data(), c.reserved4.size());
    w.bytes(c.text28.data(), c.text28.size());
    w.u8(c.swapChannels);
    w.bytes(c.text60.data(), c.text60.size());
    w.u8(c.cdDrive);
    w.u8(c.flags);
    w.u8(c.byte94);
    w.u8(c.reserved95);
    w.bytes(c.pilotName.data(), c.pilotName.size());
    std::array<uint8_t, kConfigRecordSize> out{};
    std::memcpy(out.data(), w.data().data(), out.size());
    return out;
}

std::optional<ConfigRecord> DecodeConfigRecord(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kConfigRecordSize) return std::nullopt;
    vorn::ByteReader r(bytes.data(), kConfigRecordSize);
    ConfigRecord c;
    c.cdMusicState = r.i32();
    r.bytes(c.reserved4.data(), c.reserved4.size());
    r.bytes(c.text28.data(), c.text28.size());
    c.swapChannels = r.u8();
    r.bytes(c.text60.data(), c.text60.size());
    c.cdDrive = r.u8();
    c.flags = r.u8();
    c.byte94 = r.u8();
    c.reserved95 = r.u8();
    r.bytes(c.pilotName.data(), c.pilotName.size());
    if (!r.ok()) return std::nullopt;
    return c;
}

std::optional<std::string> ConfigPilotName(const ConfigRecord& c)
{
    for (size_t i = 0; i < c.pilotName.size(); ++i) {
        if (c.pilotName[i] == 0) return std::string(reinterpret_cast<const char*>(c.pilotName.data()), i);
    }
    return std::nullopt;
}

ConfigRecord& Config() { return State().record; }

void ResetConfig() { State() = ConfigState{}; }

int ReadConfig()
{
    if (!game_io::Exists(kConfigFilePath)) return 0;
    auto bytes = game_io::ReadFile(kConfigFilePath, kConfigRecordSize);
    if (!bytes) return 0;
    std::optional<ConfigRecord> record = DecodeConfigRecord(*bytes);
    if (!record) return 0;
    Config() = *record;

    std::optional<std::string> name = ConfigPilotName(Config());
    if (name && PilotFileExists(*name)) {
        if (LoadPilotFile(*name) == kPilotLoaded) return 1;
        // A damaged file: the default pilot plays, and the name stays in the
        // record, so that the file is not forgotten once it is mended.
        CurrentPilot() = DefaultPilotRecord();
        return 1;
    }
    Config().pilotName[0] = 0;
    CurrentPilot() = DefaultPilotRecord();
    return 1;
}

void WriteConfig()
{
    auto existing = game_io::ReadFile(kConfigFilePath, kWholeFile);
    if (!existing) return;
    // The name with its terminator; the bytes after it keep their values.
    // While the nameless default pilot plays, the name read at the start
    // stays (it is empty unless that pilot's file was refused as damaged).
    const std::string name = PilotName(CurrentPilot());
    if (!name.empty()) std::memcpy(Config().pilotName.data(), name.c_str(), name.size() + 1);
    const auto record = EncodeConfigRecord(Config());
    std::vector<uint8_t> file = std::move(*existing);
    if (file.size() < kConfigRecordSize) file.resize(kConfigRecordSize);
    std::memcpy(file.data(), record.data(), record.size());
    game_io::WriteFileReplacing(kConfigFilePath, file);
}
