/*
 * Carries datagrams between players of one process through a queue for each ordered pair. An
 * Endpoint is one player's view and checks player numbers before calling the network. Send records
 * the bytes, lets the optional shaper alter their fate and passes the outcome to Inject, which
 * queues it with a due time. Receive takes only what is due by now_.
 */
#include "platform/headless/inprocess_network.h"

#include <algorithm>
#include <cstring>

namespace platform {

class InProcessNetwork::Endpoint : public PacketCarrier {
public:
    Endpoint(InProcessNetwork& net, int player) : net_(net), player_(player) {}
    void SendTo(int player, const uint8_t* data, size_t size) override
    {
        if (player >= 0 && player < net_.players_ && player != player_) net_.Send(player_, player, data, size);
    }
    void SendToOthers(const uint8_t* data, size_t size) override
    {
        for (int p = 0; p < net_.players_; ++p)
            if (p != player_) net_.Send(player_, p, data, size);
    }
    int Receive(int player, uint8_t* out, size_t capacity) override
    {
        if (player < 0 || player >= net_.players_ || player == player_) return -1;
        return net_.Receive(player, player_, out, capacity);
    }

private:
    InProcessNetwork& net_;
    int player_;
};

// Three players give nine queues, the unused ones to oneself included. players_ must be
// initialised before the vectors sized from it, and is at least 1.
InProcessNetwork::InProcessNetwork(int players)
    : players_(std::max(players, 1)), queues_(static_cast<size_t>(players_) * players_),
      sent_(static_cast<size_t>(players_) * players_)
{
    for (int p = 0; p < players_; ++p) endpoints_.push_back(std::make_unique<Endpoint>(*this, p));
}

InProcessNetwork::~InProcessNetwork() = default;

PacketCarrier& InProcessNetwork::Carrier(int player)
{
    // A player number out of range throws std::out_of_range.
    return *endpoints_.at(static_cast<size_t>(player));
}

void InProcessNetwork::Send(int from, int to, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    // Recorded before shaping and the size check, so Sent also lists datagrams that never arrive.
    sent_[Index(from, to)].push_back(bytes);
    if (!shaper_) {
        Inject(from, to, std::move(bytes));
        return;
    }
    // The shaper's list decides delivery: an empty one loses the datagram, and several entries
    // deliver several.
    for (Delivery& d : shaper_(from, to, std::move(bytes))) Inject(from, to, std::move(d.bytes), d.delay);
}

void InProcessNetwork::Inject(int from, int to, std::vector<uint8_t> bytes, int delay)
{
    if (from < 0 || from >= players_ || to < 0 || to >= players_) return;
    // An oversized datagram is dropped without a word to the sender.
    if (bytes.size() > kMaxDatagram) return;
    queues_[Index(from, to)].push_back({now_ + std::max(delay, 0), std::move(bytes)});
}

int InProcessNetwork::Receive(int from, int to, uint8_t* out, size_t capacity)
{
    std::deque<Pending>& q = queues_[Index(from, to)];
    // The oldest datagram that is due: later ones with shorter delays overtake.
    for (auto it = q.begin(); it != q.end(); ++it) {
        // With A due at 8 queued before B due at 6, a call at time 6 returns B, and A waits.
        if (it->due > now_) continue;
        // What does not fit the capacity is lost, as the whole datagram is then erased. An empty
        // datagram returns 0, which differs from -1 for nothing due.
        size_t n = std::min(it->bytes.size(), capacity);
        if (n) std::memcpy(out, it->bytes.data(), n);
        q.erase(it);
        return static_cast<int>(n);
    }
    return -1;
}

const std::vector<std::vector<uint8_t>>& InProcessNetwork::Sent(int from, int to) const
{
    return sent_.at(Index(from, to));
}

void InProcessNetwork::ClearSent()
{
    for (auto& s : sent_) s.clear();
}

size_t InProcessNetwork::InFlight() const
{
    size_t n = 0;
    // Counts datagrams already due but not yet received as well as delayed ones.
    for (const auto& q : queues_) n += q.size();
    return n;
}

} // namespace platform
