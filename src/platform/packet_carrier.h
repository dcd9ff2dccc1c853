// The packet carrier: moves the frame exchange's datagrams between the
// players of a game. The frame exchange calls it on the game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// No datagram the game sends or takes is longer.
inline constexpr size_t kMaxDatagram = 2048;

class PacketCarrier {
public:
    virtual ~PacketCarrier() = default;

    // Sends one datagram to one player, or to every player but this machine's.
    // Delivery is not promised: a datagram may be lost, late or doubled.
    virtual void SendTo(int player, const uint8_t* data, size_t size) = 0;
    virtual void SendToOthers(const uint8_t* data, size_t size) = 0;
    // Copies the next datagram that came from player into out (capacity
    // bytes, at least kMaxDatagram) and returns its length; -1 when none waits.
    virtual int Receive(int player, uint8_t* out, size_t capacity) = 0;
};

// The carrier of a game of one: sends nothing and never receives.
class LocalCarrier : public PacketCarrier {
public:
    void SendTo(int, const uint8_t*, size_t) override {}
    void SendToOthers(const uint8_t*, size_t) override {}
    int Receive(int, uint8_t*, size_t) override { return -1; }
};

} // namespace platform
