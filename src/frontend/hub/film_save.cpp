/*
 * Gives a film file a new title and name, and reads the player names stored behind its head.
 * Saving checks the name, moves the file, then patches the record inside it; the caller's record
 * changes only after the file has, and a failed patch moves the file back. Both jobs find the file
 * through record.fileName or, for the last mission, a fixed path, so the record must still match
 * the file on disk.
 */
#include "frontend/hub/film_save.h"

#include "engine/system/file_layer.h"
#include "game/film_file.h"
#include "game/frame_packet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

constexpr const char* kFilmFolder = ".\\films\\";
constexpr const char* kLastMission = ".\\r\\lastmiss.d";
constexpr int32_t kRecordOffset = 16;

// The dot, the colon and both slashes are outside the set, so a name cannot change the folder or
// the extension put around it.
bool ValidName(const char* name)
{
    const size_t n = std::strlen(name);
    if (n < 1 || n > 8) return false;
    for (size_t i = 0; i < n; ++i) {
        // What the name's line edit lets through (no blank, restricted set).
        const auto c = static_cast<unsigned char>(name[i]);
        const bool allowed = (c >= 0x5F && c <= 0x7E) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '!';
        if (!allowed) return false;
    }
    return true;
}

// Zeroes the whole field so that no tail of a longer old text remains, and copies at most N - 1
// characters to keep a terminator.
template <size_t N>
void SetField(std::array<char, N>& field, const std::string& text)
{
    field.fill(0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), N - 1));
}

// Rewrites the head's record in the open file; false when it is not read or
// written whole (a write that failed part-way puts the old record back).
bool RewriteRecord(int fd, const std::string& title, const std::string& fileName, GameSetup* out)
{
    std::array<uint8_t, kGameSetupSize> old{};
    if (FileLength(fd) < static_cast<int32_t>(kFilmHeadSize)) return false;
    if (FileSeek(fd, kRecordOffset, kSeekStart) != kRecordOffset) return false;
    if (FileRead(fd, old.data(), static_cast<int32_t>(old.size())) != static_cast<int32_t>(old.size())) return false;
    GameSetup head;
    if (!ReadGameSetup(old.data(), old.size(), head)) return false;
    SetField(head.filmTitle, title);
    SetField(head.fileName, fileName);
    const auto bytes = WriteGameSetup(head);
    // Reading left the file position behind the record, so it has to go back before the write.
    if (FileSeek(fd, kRecordOffset, kSeekStart) != kRecordOffset) return false;
    if (FileWrite(fd, bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size())) {
        if (FileSeek(fd, kRecordOffset, kSeekStart) == kRecordOffset)
            FileWrite(fd, old.data(), static_cast<int32_t>(old.size()));
        return false;
    }
    *out = head;
    return true;
}

} // namespace

FilmSaveResult SaveFilmFile(GameSetup& record, bool lastMission, const char* title, const char* name)
{
    if (!ValidName(name)) return FilmSaveResult::kBadName;
    const std::string newPath = std::string(kFilmFolder) + name + ".d";
    const std::string oldPath = lastMission ? std::string(kLastMission) : kFilmFolder + FieldText(record.fileName);
    // An unchanged name skips this test, since the film's own file would count as taken; the
    // record is then rewritten in place.
    if (newPath != oldPath && FileExists(newPath.c_str())) return FilmSaveResult::kNameTaken;
    const bool moved = newPath != oldPath;
    if (moved && MoveFile(oldPath.c_str(), newPath.c_str()) != 0) return FilmSaveResult::kFailed;

    std::string capitals = title;
    for (char& c : capitals)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    GameSetup head;
    bool ok = false;
    const int fd = FileOpen(newPath.c_str(), 2);
    if (fd >= 0) {
        ok = RewriteRecord(fd, capitals, std::string(name) + ".d", &head);
        // Closed before the move back below, which would otherwise meet an open file.
        FileClose(fd);
    }
    if (!ok) {
        if (moved) MoveFile(newPath.c_str(), oldPath.c_str());
        return FilmSaveResult::kFailed;
    }
    SetField(record.filmTitle, capitals);
    SetField(record.fileName, std::string(name) + ".d");
    return FilmSaveResult::kSaved;
}

// The result also keeps the reads below within the 10 names of the array: 3 stays 3, while 0 and
// 12 become 1.
int32_t FilmViewerCount(const GameSetup& record)
{
    return record.playerCount >= 1 && record.playerCount <= 10 ? record.playerCount : 1;
}

std::array<std::string, 10> ReadFilmPlayerNames(const GameSetup& record, bool lastMission)
{
    std::array<std::string, 10> names;
    const std::string path = lastMission ? std::string(kLastMission) : kFilmFolder + FieldText(record.fileName);
    const int fd = FileOpen(path.c_str(), kFileRead);
    if (fd < 0) return names;
    const int32_t count = FilmViewerCount(record);
    if (FileSeek(fd, static_cast<int32_t>(kFilmHeadSize), kSeekStart) == static_cast<int32_t>(kFilmHeadSize)) {
        // Each read continues where the last one ended. With three players but only 100 bytes
        // left, two names are filled, the third read comes up short and ends the loop, and the
        // third name stays empty.
        for (int32_t i = 0; i < count; ++i) {
            std::array<char, 40> field{};
            if (FileRead(fd, field.data(), static_cast<int32_t>(field.size())) != static_cast<int32_t>(field.size()))
                break;
            names[static_cast<size_t>(i)] = FieldText(field);
        }
    }
    FileClose(fd);
    return names;
}
