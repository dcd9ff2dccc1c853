/*
 * Parses the two speech resources into the current mission's SpeechTables and answers lookups from
 * them. Each reader checks its counts against the bytes left, fills a local vector and moves it
 * into the mission only after the whole resource has parsed. The getters hand out pointers into
 * those vectors, so what they return must not be kept across a reload or a free.
 */
#include "world/data/speech.h"

#include "common/byte_io.h"
#include "world/core/mission_world.h"
#include "world/data/random_numbers.h"
#include "world/data/world_resource.h"

#include <cstdio>
#include <cstring>

namespace {
SpeechTables& Tables() { return CurrentMission().Get<SpeechTables>(); }
} // namespace

void LoadSpeechTable(const std::string& resourceName) { ReadSpeechTable(LoadWholeResource(resourceName), resourceName); }

void LoadSpeechGroups(const std::string& resourceName)
{
    ReadSpeechGroups(LoadWholeResource(resourceName), resourceName);
}

void ReadSpeechTable(const std::vector<uint8_t>& bytes, const std::string& resourceName)
{
    vorn::ByteReader r(bytes);
    const uint32_t n = r.u32();
    // Every entry takes at least its id and a terminator.
    if (!r.ok() || n > r.remaining() / 5) BrokenResource(__LINE__, resourceName);
    std::vector<SpeechEntry> entries(n);
    for (SpeechEntry& e : entries) {
        e.id = r.u32();
        const uint8_t* start = r.data() + r.pos();
        // The search is limited to the unread bytes, so a text without its terminator is fatal
        // instead of running past the buffer.
        const void* end = r.ok() ? std::memchr(start, 0, r.remaining()) : nullptr;
        if (!end) BrokenResource(__LINE__, resourceName);
        const size_t length = static_cast<const uint8_t*>(end) - start;
        e.text.assign(reinterpret_cast<const char*>(start), length);
        r.skip(length + 1);
    }
    Tables().entries = std::move(entries);
}

void ReadSpeechGroups(const std::vector<uint8_t>& bytes, const std::string& resourceName)
{
    vorn::ByteReader r(bytes);
    const uint32_t g = r.u32();
    // A group takes at least its two header words, 8 bytes, so a count too large for the data is
    // refused before the vector is allocated.
    if (!r.ok() || g > r.remaining() / 8) BrokenResource(__LINE__, resourceName);
    std::vector<SpeechGroup> groups(g);
    for (SpeechGroup& group : groups) {
        const uint32_t n = r.u32();
        group.unused = r.u32();
        // With n ids known to fit in the bytes left, the loop below can read them without checking
        // each one.
        if (!r.ok() || n > r.remaining() / 4) BrokenResource(__LINE__, resourceName);
        group.ids.resize(n);
        for (int32_t& id : group.ids) id = r.i32();
    }
    Tables().groups = std::move(groups);
}

// Swapping with an empty temporary gives the memory back, which clear() need not do.
void FreeSpeechTable() { std::vector<SpeechEntry>().swap(Tables().entries); }
void FreeSpeechGroups() { std::vector<SpeechGroup>().swap(Tables().groups); }

const char* GetSpeechEntry(int32_t speechId)
{
    const std::vector<SpeechEntry>& entries = Tables().entries;
    if (entries.empty()) return "";
    for (const SpeechEntry& e : entries)
        if (e.id == static_cast<uint32_t>(speechId)) return e.text.c_str();
    return entries.front().text.c_str();
}

const char* SpeechFileName(int32_t speechId)
{
    static char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Speech_%03i.%s", speechId, "RUS");
    return buffer;
}

const int32_t* GetSpeechGroup(int32_t group, int32_t* count)
{
    const std::vector<SpeechGroup>& groups = Tables().groups;
    // The sign test comes first because a negative group cast to size_t would become a huge index.
    if (group < 0 || static_cast<size_t>(group) >= groups.size()) {
        if (count) *count = 0;
        return nullptr;
    }
    const SpeechGroup& g = groups[static_cast<size_t>(group)];
    if (count) *count = static_cast<int32_t>(g.ids.size());
    return g.ids.data();
}

int32_t PickSpeech(int32_t group)
{
    int32_t n = 0;
    const int32_t* ids = GetSpeechGroup(group, &n);
    // An empty group can still give a non-null pointer, so the count is tested too; with n = 0 the
    // draw would return 0 and read past the end.
    if (!ids || n <= 0) return -1;
    return ids[FreeRandom(0, n - 1)];
}
