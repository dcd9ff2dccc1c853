// A writer of film files from their layout, independent of the game's
// recorder: signature, the 192-byte set-up record, the names, the two
// markers, frame records and the end marker. Tests and fuzz seeds build
// their films with it and break them byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

struct FilmPacketDesc {
    uint8_t player = 0;
    std::vector<uint8_t> chunks; // the length byte is their size
};

struct FilmRecordDesc {
    uint32_t frame = 0;
    std::vector<FilmPacketDesc> packets;
};

struct FilmDesc {
    int32_t players = 1;
    int32_t localPlayer = 0;
    int32_t missionId = 0x00010203;
    std::string pilotName = "Pilot";
    std::string title = "A film";
    std::string fileName = "film.d";
    int32_t steps = 0;
    int32_t kills = 0;
    int32_t score = 0;
    int32_t seed = 0;
    int32_t difficulty = 0;
    int32_t bonus = 0;
    int32_t startSpots[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t viewPlayer = 0;
    std::vector<std::string> names = {"Pilot"}; // one per player, zero-padded to 40 bytes
    bool markers = true;
    std::vector<FilmRecordDesc> records;
    bool endMarker = true;
};

// The 192-byte set-up record of a film (and of the film list).
std::vector<uint8_t> FilmSetupBytes(const FilmDesc& desc);
std::vector<uint8_t> FilmBytes(const FilmDesc& desc);

// Chunks of a frame packet.
std::vector<uint8_t> StateChunk(uint8_t player, uint32_t mask);
std::vector<uint8_t> CommandChunk(uint8_t player, uint32_t command);
std::vector<uint8_t> PauseChunk(uint8_t player);
std::vector<uint8_t> QuitChunk(uint8_t player, uint32_t value);
std::vector<uint8_t> Concat(std::vector<std::vector<uint8_t>> parts);

} // namespace fixture
