// The wire and file layouts of the frame exchange: frame packets and their
// chunks, resend requests, start-block packets, the mission's start block and
// the game's set-up record (kept in the film head too). All little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Chunk codes of frame packets and films.
enum FrameChunk : uint8_t {
    kChunkPlayerState = 1,   // player, `ControlBits` mask
    kChunkCommand = 2,       // player, `GameCommand` code
    kChunkPauseToggle = 3,   // player
    kChunkPlayerQuits = 0xFE, // player, end value
    kChunkFilmFiller = 0xFF, // films only
};
// Bytes of a frame packet's chunk with that code, its code included; 0 for a
// code that frame packets do not carry.
int FrameChunkSize(uint8_t code);

inline constexpr uint32_t kPacketFrameMask = 0x3FFFFFFF;
inline constexpr uint32_t kResendMark = 0x3FFFFFFF;    // frame bits of a resend request
inline constexpr uint32_t kStartBlockBit = 0x40000000; // head bit 30
inline constexpr uint32_t kParityBit = 0x80000000;     // head bit 31
inline constexpr uint32_t kHeadKindBits = kStartBlockBit | kParityBit;

inline constexpr size_t kPacketHeadSize = 5;     // checksum and head
inline constexpr size_t kResendRequestSize = 13;
// The longest frame packet taken from a peer: its chunks fit a film packet's
// length byte and the frame buffers.
inline constexpr size_t kMaxFramePacket = kPacketHeadSize + 255;
// The packet of one value that the network set-up's spot passes send.
inline constexpr size_t kSpotPacketSize = kPacketHeadSize + 4;

// The 8-bit sum of bytes 1 to size - 1 (a packet's checksum).
uint8_t PacketChecksum(const uint8_t* packet, size_t size);
// The head word at bytes 1 to 4 (the packet must hold 5 bytes).
uint32_t PacketHead(const uint8_t* packet);
// True when the chunks, walked against their length, are all frame-packet
// chunks of their sizes and each names player.
bool FrameChunksValid(const uint8_t* chunks, size_t length, int player);

struct ResendRequest {
    uint32_t parity = 0; // bit 31
    int32_t frame = 0;   // the exchange frame wanted
    int32_t player = 0;  // the player asked
};
std::array<uint8_t, kResendRequestSize> WriteResendRequest(const ResendRequest& r);
// False unless the packet is a resend request of exactly 13 bytes.
bool ReadResendRequest(const uint8_t* packet, size_t size, ResendRequest& r);

// A start-block packet: the count of blocks its sender holds, the head, the block.
std::vector<uint8_t> WriteStartBlockPacket(uint8_t count, uint32_t parity, const uint8_t* block, size_t size);

// The start block of a mission (48 bytes).
struct MissionStartBlock {
    int32_t missionId = 0;
    int32_t difficulty = 0;
    int32_t seed = 0;
    std::array<char, 36> pilotName{}; // zero-padded
};
inline constexpr size_t kMissionStartBlockSize = 48;
std::array<uint8_t, kMissionStartBlockSize> WriteMissionStartBlock(const MissionStartBlock& b);
MissionStartBlock ReadMissionStartBlock(const uint8_t* bytes);

// `GameSetup`: the 192-byte record of a game's set-up. The texts are kept as
// their fixed fields, byte for byte.
struct GameSetup {
    int32_t playerCount = 0;
    int32_t localPlayer = 0;
    int32_t missionId = 0;
    std::array<char, 48> pilotName{};
    std::array<char, 32> filmTitle{};
    std::array<char, 16> fileName{};
    int32_t steps = 0;
    int32_t kills = 0;
    int32_t score = 0;
    int32_t seed = 0;
    int32_t difficulty = 0;
    int32_t bonus = 0;
    std::array<int32_t, 10> startSpots{};
    int32_t viewPlayer = 0;

    bool operator==(const GameSetup&) const = default;
};
inline constexpr size_t kGameSetupSize = 192;
// The reserved bytes at the end are written as zeroes.
std::array<uint8_t, kGameSetupSize> WriteGameSetup(const GameSetup& s);
// False when fewer than 192 bytes are given.
bool ReadGameSetup(const uint8_t* bytes, size_t size, GameSetup& s);
// A fixed text field's text, up to its first zero byte.
template <size_t N>
std::string FieldText(const std::array<char, N>& field)
{
    size_t n = 0;
    while (n < N && field[n]) ++n;
    return std::string(field.data(), n);
}
// Stores text in a fixed field, cut to N - 1 bytes, zero-padded.
template <size_t N>
void SetFieldText(std::array<char, N>& field, const std::string& text)
{
    field.fill(0);
    for (size_t i = 0; i < text.size() && i + 1 < N; ++i) field[i] = text[i];
}
