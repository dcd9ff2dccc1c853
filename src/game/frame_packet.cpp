/*
 * Turns the exchange's packets and records into little-endian bytes and back. The writers append
 * fields in wire order to a ByteWriter, and the fixed-size ones pass through Record to become
 * arrays; the readers take the same fields in the same order, so a change to one side needs the
 * same change to the other. Nothing here keeps state between calls.
 */
#include "game/frame_packet.h"

#include <cstring>

#include "common/byte_io.h"

namespace {

// The writer's first N bytes as a fixed record.
template <size_t N>
std::array<uint8_t, N> Record(const vorn::ByteWriter& w)
{
    // A writer holding fewer than N bytes leaves the tail zero; one holding more is cut at N.
    std::array<uint8_t, N> out{};
    std::memcpy(out.data(), w.data().data(), N < w.size() ? N : w.size());
    return out;
}

} // namespace

int FrameChunkSize(uint8_t code)
{
    switch (code) {
    case kChunkPlayerState:
    case kChunkCommand:
    case kChunkPlayerQuits:
        // Code, player byte and a four-byte value: 1 + 1 + 4.
        return 6;
    case kChunkPauseToggle:
        return 2;
    default:
        return 0;
    }
}

uint8_t PacketChecksum(const uint8_t* packet, size_t size)
{
    uint8_t sum = 0;
    // Starts at 1 because byte 0 holds the sum itself. The sum wraps at 256: bytes 200 and 100
    // give 44.
    for (size_t i = 1; i < size; ++i) sum = static_cast<uint8_t>(sum + packet[i]);
    return sum;
}

uint32_t PacketHead(const uint8_t* packet)
{
    return vorn::ByteReader(packet + 1, 4).u32();
}

bool FrameChunksValid(const uint8_t* chunks, size_t length, int player)
{
    size_t at = 0;
    while (at < length) {
        int size = FrameChunkSize(chunks[at]);
        // Every known size is at least 2, so passing this test also makes the player byte below
        // readable. An unknown code fails here, which also keeps the walk from standing still.
        if (size == 0 || length - at < static_cast<size_t>(size)) return false;
        if (chunks[at + 1] != player) return false;
        at += static_cast<size_t>(size);
    }
    return true;
}

std::array<uint8_t, kResendRequestSize> WriteResendRequest(const ResendRequest& r)
{
    vorn::ByteWriter w(kResendRequestSize);
    // Holds the checksum's place until the other twelve bytes are known.
    w.u8(0);
    // The two parts share no bits, so the sum acts as an OR: with parity set the head is
    // 0xBFFFFFFF.
    w.u32((r.parity & kParityBit) + kResendMark);
    w.i32(r.frame);
    w.i32(r.player);
    auto out = Record<kResendRequestSize>(w);
    out[0] = PacketChecksum(out.data(), out.size());
    return out;
}

bool ReadResendRequest(const uint8_t* packet, size_t size, ResendRequest& r)
{
    if (size != kResendRequestSize) return false;
    vorn::ByteReader in(packet, size);
    in.u8();
    uint32_t head = in.u32();
    // Both tests come before r is written, so a packet refused here leaves it unchanged.
    if ((head & kPacketFrameMask) != kResendMark || (head & kStartBlockBit)) return false;
    r.parity = head & kParityBit;
    r.frame = in.i32();
    r.player = in.i32();
    return in.ok();
}

std::vector<uint8_t> WriteStartBlockPacket(uint8_t count, uint32_t parity, const uint8_t* block, size_t size)
{
    vorn::ByteWriter w(size + kPacketHeadSize);
    // Byte 0 carries the block count here, where a resend request has its checksum.
    w.u8(count);
    w.u32((parity & kParityBit) | kStartBlockBit);
    if (size) w.bytes(block, size);
    return w.take();
}

std::array<uint8_t, kMissionStartBlockSize> WriteMissionStartBlock(const MissionStartBlock& b)
{
    vorn::ByteWriter w(kMissionStartBlockSize);
    w.i32(b.missionId);
    w.i32(b.difficulty);
    w.i32(b.seed);
    w.bytes(b.pilotName.data(), b.pilotName.size());
    return Record<kMissionStartBlockSize>(w);
}

MissionStartBlock ReadMissionStartBlock(const uint8_t* bytes)
{
    vorn::ByteReader in(bytes, kMissionStartBlockSize);
    MissionStartBlock b;
    b.missionId = in.i32();
    b.difficulty = in.i32();
    b.seed = in.i32();
    in.bytes(b.pilotName.data(), b.pilotName.size());
    return b;
}

std::array<uint8_t, kGameSetupSize> WriteGameSetup(const GameSetup& s)
{
    vorn::ByteWriter w(kGameSetupSize);
    w.i32(s.playerCount);
    w.i32(s.localPlayer);
    w.i32(s.missionId);
    w.bytes(s.pilotName.data(), s.pilotName.size());
    w.bytes(s.filmTitle.data(), s.filmTitle.size());
    w.bytes(s.fileName.data(), s.fileName.size());
    w.i32(s.steps);
    w.i32(s.kills);
    w.i32(s.score);
    w.i32(s.seed);
    w.i32(s.difficulty);
    w.i32(s.bonus);
    for (int32_t spot : s.startSpots) w.i32(spot);
    w.i32(s.viewPlayer);
    // The fields above take 176 bytes; these 16 fill the record to 192.
    w.zeros(16);
    return Record<kGameSetupSize>(w);
}

bool ReadGameSetup(const uint8_t* bytes, size_t size, GameSetup& s)
{
    if (size < kGameSetupSize) return false;
    // Longer input is accepted, but only the first 192 bytes are considered, and the 16 reserved
    // ones stay unread.
    vorn::ByteReader in(bytes, kGameSetupSize);
    s.playerCount = in.i32();
    s.localPlayer = in.i32();
    s.missionId = in.i32();
    in.bytes(s.pilotName.data(), s.pilotName.size());
    in.bytes(s.filmTitle.data(), s.filmTitle.size());
    in.bytes(s.fileName.data(), s.fileName.size());
    s.steps = in.i32();
    s.kills = in.i32();
    s.score = in.i32();
    s.seed = in.i32();
    s.difficulty = in.i32();
    s.bonus = in.i32();
    for (int32_t& spot : s.startSpots) spot = in.i32();
    s.viewPlayer = in.i32();
    return in.ok();
}
