// Seeds for the frame exchange: datagrams from the other players.
#include "seeds/seeds.h"

#include "game/frame_packet.h"

namespace {

std::vector<uint8_t> Packet(uint32_t head, std::vector<uint8_t> chunks)
{
    std::vector<uint8_t> b = {0, static_cast<uint8_t>(head), static_cast<uint8_t>(head >> 8),
                              static_cast<uint8_t>(head >> 16), static_cast<uint8_t>(head >> 24)};
    b.insert(b.end(), chunks.begin(), chunks.end());
    b[0] = PacketChecksum(b.data(), b.size());
    return b;
}

// One record of the target's input: control, length, datagram.
void Record(std::vector<uint8_t>& in, uint8_t control, const std::vector<uint8_t>& datagram)
{
    in.push_back(control);
    in.push_back(static_cast<uint8_t>(datagram.size()));
    in.insert(in.end(), datagram.begin(), datagram.end());
}

} // namespace

VORN_FUZZ_SEEDS(frame_exchange)
{
    // Frames 1 and 2 from both players, a resend request, a damaged packet.
    std::vector<uint8_t> frames = {0};
    Record(frames, 4, Packet(1, {1, 1, 0x10, 0, 0, 0, 2, 1, 5, 0, 0, 0}));
    Record(frames, 5, Packet(1, {3, 2}));
    auto request = WriteResendRequest({0, 1, 0});
    Record(frames, 4, std::vector<uint8_t>(request.begin(), request.end()));
    Record(frames, 6, Packet(2, {0xFE, 1, 1, 0, 0, 0}));
    std::vector<uint8_t> damaged = Packet(2, {1, 2, 0, 0, 0, 0});
    damaged[3] ^= 1;
    Record(frames, 5, damaged);
    Record(frames, 6, Packet(3, {}));
    sink.Put(0, frames);

    // A start-of-game exchange of 16-byte blocks, then a frame.
    std::vector<uint8_t> start = {1};
    const uint8_t block[16] = {9, 9, 9, 9};
    Record(start, 8, WriteStartBlockPacket(3, kParityBit, block, 16));
    Record(start, 9, WriteStartBlockPacket(3, kParityBit, block, 16));
    Record(start, 8, {});
    Record(start, 8, {});
    Record(start, 4, Packet(kParityBit | 1, {1, 1, 0, 0, 0, 0}));
    sink.Put(1, start);

    // A spot pass.
    std::vector<uint8_t> spots = {2};
    Record(spots, 4, Packet(1, {3, 0, 0, 0}));
    Record(spots, 5, Packet(1, {0xFF, 0xFF, 0xFF, 0xFF}));
    sink.Put(2, spots);
}
