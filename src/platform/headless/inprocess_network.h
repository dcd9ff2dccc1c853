// Players of one process joined by an in-memory network, for tests and fuzzing:
// every datagram passes through a replaceable shaper that may lose, delay,
// double or damage it. Time is a count of network ticks the caller advances.
#pragma once

#include "platform/packet_carrier.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class InProcessNetwork {
public:
    struct Delivery {
        int delay = 0; // network ticks before the datagram can be received
        std::vector<uint8_t> bytes;
    };
    // Turns one datagram sent from one player to another into what arrives:
    // no delivery (lost), one, or several (doubled).
    using Shaper = std::function<std::vector<Delivery>(int from, int to, std::vector<uint8_t> bytes)>;

    explicit InProcessNetwork(int players);
    ~InProcessNetwork();
    InProcessNetwork(const InProcessNetwork&) = delete;
    InProcessNetwork& operator=(const InProcessNetwork&) = delete;

    int Players() const { return players_; }
    // The carrier of one player.
    PacketCarrier& Carrier(int player);
    void SetShaper(Shaper shaper) { shaper_ = std::move(shaper); }

    void Advance(int ticks = 1) { now_ += ticks; }
    long long Now() const { return now_; }

    // A datagram that arrives at to as if from from, past the shaper.
    void Inject(int from, int to, std::vector<uint8_t> bytes, int delay = 0);
    // Every datagram sent from one player to another, in order, before shaping.
    const std::vector<std::vector<uint8_t>>& Sent(int from, int to) const;
    void ClearSent();
    // Datagrams still on their way or not yet taken.
    size_t InFlight() const;

private:
    class Endpoint;
    struct Pending {
        long long due;
        std::vector<uint8_t> bytes;
    };
    void Send(int from, int to, const uint8_t* data, size_t size);
    int Receive(int from, int to, uint8_t* out, size_t capacity);
    size_t Index(int from, int to) const { return static_cast<size_t>(from) * players_ + to; }

    int players_;
    long long now_ = 0;
    Shaper shaper_;
    std::vector<std::unique_ptr<Endpoint>> endpoints_;
    std::vector<std::deque<Pending>> queues_;
    std::vector<std::vector<std::vector<uint8_t>>> sent_;
};

} // namespace platform
