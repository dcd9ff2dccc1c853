/*
 * Moves the setup choices between SetupState and the two files, and builds the drive list, pilot
 * list, launch arguments and test sample. InitialSetupState comes first, since LoadSetupSettings
 * looks the CD drive up in the drive strings it fills. Loading keeps the decoded config record in
 * the state; SaveSetupSettings overwrites its own fields in that record and writes it back with
 * the others as they were. Failed reads turn into defaults or empty results, failed writes into a
 * list of paths.
 */
#include "setup/setup_settings.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/byte_io.h"
#include "engine/system/file_layer.h"
#include "game/game_io.h"
#include "game/options_file.h"
#include "game/pilot_file.h"
#include "platform/dos_path.h"

namespace {

constexpr int kDriveLetters = 26;
constexpr size_t kTrailerSize = 16;

// The cast keeps bytes from 0x80 up from reaching toupper as negative values, which it does not
// accept.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

} // namespace

SetupState InitialSetupState()
{
    SetupState s;
    s.driveStrings = DriveStringsFromMap();
    return s;
}

std::vector<std::string> DriveStringsFromMap()
{
    std::vector<std::string> out;
    for (int i = 0; i < kDriveLetters; ++i) {
        if (!platform::DriveDirectory(i).empty()) out.push_back(std::string(1, static_cast<char>('A' + i)) + ":\\");
    }
    return out;
}

std::vector<std::string> DriveListItems(const std::vector<std::string>& driveStrings)
{
    // The blank entry comes first, so drive string i is item i + 1, and index -1 corresponds to
    // item 0.
    std::vector<std::string> items = {kEmptyDriveChoice};
    for (const std::string& d : driveStrings) {
        const size_t colon = d.find(':');
        items.push_back(colon == std::string::npos ? d : d.substr(0, colon + 1));
    }
    return items;
}

// With "C:\" and "E:\" listed, 4 gives index 1, while 3 (D:) is not listed and gives 0. Saving
// that 0 writes 2, the byte for C:.
int DriveIndexFromConfigByte(uint8_t value, const std::vector<std::string>& driveStrings)
{
    if (value == kNoCdDrive) return -1;
    if (value < kDriveLetters) {
        const char letter = static_cast<char>('A' + value);
        for (size_t i = 0; i < driveStrings.size(); ++i) {
            if (!driveStrings[i].empty() && Upper(driveStrings[i][0]) == letter) return static_cast<int>(i);
        }
    }
    return driveStrings.empty() ? -1 : 0;
}

uint8_t ConfigByteFromDriveIndex(int index, const std::vector<std::string>& driveStrings)
{
    if (index < 0 || static_cast<size_t>(index) >= driveStrings.size()) return kNoCdDrive;
    const std::string& d = driveStrings[static_cast<size_t>(index)];
    const char letter = d.empty() ? '\0' : Upper(d[0]);
    if (letter < 'A' || letter > 'Z') return kNoCdDrive;
    return static_cast<uint8_t>(letter - 'A');
}

ConfigRecord DefaultSetupImage()
{
    std::array<uint8_t, kConfigRecordSize> bytes;
    bytes.fill(0xFF);
    std::memcpy(bytes.data() + 28, "None", 5);
    std::memcpy(bytes.data() + 60, "None", 5);
    bytes[94] = 0;
    // The dereference relies on DecodeConfigRecord accepting this full-length image.
    return *DecodeConfigRecord(bytes);
}

std::string ExtraOptionsFromFile(std::span<const uint8_t> bytes)
{
    std::string line;
    for (uint8_t b : bytes) {
        // Tested before the byte is added, so the line cannot grow past the limit. A zero byte
        // ends it just as a line feed does.
        if (b == '\n' || b == 0 || line.size() == kExtraOptionsMax) break;
        line += static_cast<char>(b);
    }
    // The format has no line end: a CR of a CRLF ending is not part of the options.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void LoadSetupSettings(SetupState& s)
{
    // Stays empty both when the file cannot be read and when decoding fails, so the two cases
    // share the defaults below.
    std::optional<ConfigRecord> record;
    if (auto bytes = game_io::ReadFile(kConfigFilePath, kConfigRecordSize)) record = DecodeConfigRecord(*bytes);
    if (record) {
        s.image = *record;
        s.intro = (record->flags & kConfigIntroOn) ? 1 : 0;
        s.cdDriveIndex = DriveIndexFromConfigByte(record->cdDrive, s.driveStrings);
        s.pilotName = ConfigPilotName(*record).value_or("");
        s.swapChannels = record->swapChannels;
        s.video = (record->flags & kConfigVga) ? 0 : 1;
    } else {
        s.image = DefaultSetupImage();
        s.intro = 1;
        s.cdDriveIndex = -1;
        s.pilotName.clear();
        s.video = 1;
        s.swapChannels = 0;
    }
    // Read independently of the record: either file can be missing without changing what the other
    // one gives.
    if (auto opt = game_io::ReadFile(kOptionsFilePath, kExtraOptionsMax + 2))
        s.extraOptions = ExtraOptionsFromFile(*opt);
    else
        s.extraOptions.clear();
}

std::vector<std::string> SaveSetupSettings(SetupState& s)
{
    std::vector<std::string> failed;
    ConfigRecord& c = s.image;
    // Replaces two bits and keeps the others: flags 0xFF with intro 0 and video 1 lose both bits
    // and nothing else. A video of -1, the initial value, is saved like SVGA, because the VGA bit
    // needs exactly 0.
    c.flags = static_cast<uint8_t>((c.flags & ~(kConfigIntroOn | kConfigVga)) | (s.intro ? kConfigIntroOn : 0) |
                                   (s.video == 0 ? kConfigVga : 0));
    c.cdDrive = ConfigByteFromDriveIndex(s.cdDriveIndex, s.driveStrings);
    c.pilotName.fill(0);
    // Copying stops one byte short of the field, so the zeros filled in above leave a terminator;
    // a longer name is cut.
    std::memcpy(c.pilotName.data(), s.pilotName.data(), std::min(s.pilotName.size(), c.pilotName.size() - 1));
    c.swapChannels = static_cast<uint8_t>(s.swapChannels);
    const auto image = EncodeConfigRecord(c);
    // A failure is noted and the options file is still tried, so one call can report both paths.
    if (!game_io::WriteFileReplacing(kConfigFilePath, image)) failed.push_back(kConfigFilePath);

    const std::string options = s.extraOptions.substr(0, kExtraOptionsMax);
    if (!game_io::WriteFileReplacing(kOptionsFilePath, std::span(reinterpret_cast<const uint8_t*>(options.data()),
                                                                 options.size())))
        failed.push_back(kOptionsFilePath);
    return failed;
}

std::vector<std::string> ListPilots()
{
    std::vector<std::string> names = {kEmptyPilotChoice};
    std::vector<std::string> files = game_io::ListFiles(kPilotDirectory, ".plr");
    // The order the original platform lists a directory in: by file name.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        // Case is folded so that "bob.plr" comes before "CARL.plr", although 'b' is above 'C' as a
        // byte. The names shown come from inside the files, so the list itself can look unsorted.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return Upper(x) < Upper(y); });
    });
    for (const std::string& file : files) {
        auto head = game_io::ReadFile(std::string(kPilotDirectory) + file, 32);
        if (!head || head->empty() || (*head)[0] == 0) continue;
        auto end = std::find(head->begin(), head->end(), uint8_t{0});
        if (end == head->end()) continue;  // a name that does not end in its field
        names.emplace_back(head->begin(), end);
    }
    return names;
}

std::vector<std::string> LaunchArguments(const std::string& gamePath, const std::string& pilotName)
{
    std::vector<std::string> argv = {gamePath, "-login"};
    // The name is passed whole or not at all, never trimmed or quoted: "ACE" gives -login ACE,
    // while "ACE ONE" gives -login alone.
    bool whole = !pilotName.empty() && pilotName[0] != '@';
    for (char ch : pilotName) {
        const auto b = static_cast<uint8_t>(ch);
        if ((b >= 1 && b <= 32) || b == '"' || b == 0x7F || b == 0) whole = false;
    }
    if (whole) argv.push_back(pilotName);
    return argv;
}

std::optional<SampleSpan> ParseSampleTrailer(std::span<const uint8_t> trailer, uint64_t fileSize)
{
    // Just the first 8 trailer bytes are used. The file size test also keeps the subtraction below
    // from wrapping.
    if (trailer.size() < 8 || fileSize < kTrailerSize) return std::nullopt;
    vorn::ByteReader r(trailer.data(), trailer.size());
    SampleSpan span;
    span.offset = r.u32();
    span.size = r.u32();
    if (span.size == 0 || (span.size & 1) != 0) return std::nullopt;
    // The sum is made in 64 bits so that a huge offset cannot wrap past the test. A 1016-byte file
    // has a limit of 1000: offset 900 with size 100 fits, with size 102 it does not.
    if (static_cast<uint64_t>(span.offset) + span.size > fileSize - kTrailerSize) return std::nullopt;
    return span;
}

std::optional<std::vector<uint8_t>> ReadTestSample()
{
    const int handle = FileOpen(kSoundArchivePath, kFileRead);
    if (handle < 0) return std::nullopt;
    // After the open there is no early return, so every path reaches FileClose.
    std::optional<std::vector<uint8_t>> result;
    const int32_t length = FileLength(handle);
    std::array<uint8_t, kTrailerSize> trailer{};
    // The cast keeps the comparison signed; as an unsigned value, a negative length would pass as
    // a huge one.
    if (length >= static_cast<int32_t>(kTrailerSize) &&
        FileSeek(handle, length - static_cast<int32_t>(kTrailerSize), kSeekStart) >= 0 &&
        FileRead(handle, trailer.data(), kTrailerSize) == static_cast<int32_t>(kTrailerSize)) {
        if (auto span = ParseSampleTrailer(trailer, static_cast<uint64_t>(length))) {
            std::vector<uint8_t> data(span->size);
            // The trailer check bounded offset plus size by the file length, so both casts to
            // int32_t keep their values. A short read leaves the result empty.
            if (FileSeek(handle, static_cast<int32_t>(span->offset), kSeekStart) >= 0 &&
                FileRead(handle, data.data(), static_cast<int32_t>(data.size())) == static_cast<int32_t>(data.size()))
                result = std::move(data);
        }
    }
    FileClose(handle);
    return result;
}
