// The radio lines: "GAME.Speech.<suffix>" (id and text per line) and
// "GAME.SpeechGroups" (groups of ids a unit picks one line from), loaded by
// LoadGameTables and kept in the mission; the status bar turns an id into
// its text and sample name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SpeechEntry {
    uint32_t id = 0;
    std::string text;
};

struct SpeechGroup {
    uint32_t unused = 0;
    std::vector<int32_t> ids;
};

struct SpeechTables {
    std::vector<SpeechEntry> entries;
    std::vector<SpeechGroup> groups;
};

// Both fatal, naming the resource, when the data is broken.
void LoadSpeechTable(const std::string& resourceName);
void LoadSpeechGroups(const std::string& resourceName);
// The same from a resource's bytes.
void ReadSpeechTable(const std::vector<uint8_t>& bytes, const std::string& resourceName);
void ReadSpeechGroups(const std::vector<uint8_t>& bytes, const std::string& resourceName);
void FreeSpeechTable();
void FreeSpeechGroups();

// The text of the first entry with that id, else of the first entry; ""
// without entries.
const char* GetSpeechEntry(int32_t speechId);
// "Speech_%03i.RUS", in one buffer the next call overwrites.
const char* SpeechFileName(int32_t speechId);
// The group's ids and their count; null and 0 for an unknown group.
const int32_t* GetSpeechGroup(int32_t group, int32_t* count);
// One id of the group drawn with FreeRandom; -1 for an empty or unknown
// group.
int32_t PickSpeech(int32_t group);
