// The packet carrier between machines: one non-blocking UDP socket per game.
// Every player's address comes from one list (VORN_PEERS), the same on every
// machine; datagrams from any other address are dropped.
#pragma once

#include "platform/packet_carrier.h"

#include <netinet/in.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kMinPeers = 2;
inline constexpr int kMaxPeers = 10;
// Datagrams kept per player until the game takes them; more are dropped.
inline constexpr size_t kPeerQueueLimit = 64;

// Parses "host:port,host:port,...": IPv4 addresses or host names that resolve
// to one, ports 1 to 65535, 2 to 10 entries, no address twice. On failure
// returns false with the reason in error.
bool ParsePeerList(std::string_view text, std::vector<sockaddr_in>& peers, std::string& error);

class UdpCarrier : public PacketCarrier {
public:
    // Binds the socket to the address and port listed for localPlayer (or to
    // every address on that port when the listed address is not this
    // machine's). nullptr with the reason in error when it cannot be bound.
    static std::unique_ptr<UdpCarrier> Open(const std::vector<sockaddr_in>& peers, int localPlayer,
                                            std::string& error);
    ~UdpCarrier() override;

    void SendTo(int player, const uint8_t* data, size_t size) override;
    void SendToOthers(const uint8_t* data, size_t size) override;
    int Receive(int player, uint8_t* out, size_t capacity) override;

    // The port the socket is bound to.
    int LocalPort() const;
    // Datagrams dropped because of their sender or their size.
    size_t Dropped() const { return dropped_; }

private:
    UdpCarrier(int fd, std::vector<sockaddr_in> peers, int localPlayer);
    void Drain();

    int fd_;
    std::vector<sockaddr_in> peers_;
    int localPlayer_;
    std::vector<std::deque<std::vector<uint8_t>>> queues_;
    size_t dropped_ = 0;
};

} // namespace platform
