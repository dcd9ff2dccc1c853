/*
 * Turns a text list of players into IPv4 addresses and exchanges datagrams with them over one
 * socket, naming each player by its index in the list. ParsePeerList checks and resolves the list,
 * Open binds the local player's port, and SendTo addresses a peer by index. Receive first drains
 * the socket into one queue per player, matching senders by address and port, then hands out that
 * player's oldest datagram. Sending and receiving do not block, and nothing is sent twice.
 */
#include "platform/udp/udp_carrier.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Both sides hold network byte order, so the raw values can be compared without conversion.
bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool ParseEntry(std::string_view entry, sockaddr_in& out, std::string& error)
{
    const std::string shown(entry);
    size_t colon = entry.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        error = "\"" + shown + "\" is not host:port";
        return false;
    }
    std::string host(entry.substr(0, colon));
    std::string_view portText = entry.substr(colon + 1);
    long port = 0;
    if (portText.empty() || portText.size() > 5) port = -1;
    for (char c : portText) {
        if (c < '0' || c > '9') { port = -1; break; }
        // The digits build the port from the left: "7000" goes 7, 70, 700, 7000.
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) {
        error = "\"" + shown + "\" has no port from 1 to 65535";
        return false;
    }
    // Restricting the lookup to IPv4 is what allows the result to be copied into a sockaddr_in
    // below. If a name has several addresses, the first is taken.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        error = "\"" + host + "\" does not resolve to an IPv4 address";
        return false;
    }
    std::memcpy(&out, found->ai_addr, sizeof out);
    freeaddrinfo(found);
    // The lookup was given no service, so the port has to be filled in here, in network byte
    // order.
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<uint16_t>(port));
    return true;
}

} // namespace

// The order of entries sets the player numbers, which is why each machine needs the same list. On
// failure peers keeps the entries accepted so far, so callers must go by the return value.
bool ParsePeerList(std::string_view text, std::vector<sockaddr_in>& peers, std::string& error)
{
    peers.clear();
    while (true) {
        size_t comma = text.find(',');
        // Without a comma, npos makes substr take the rest of the text. An empty text or a
        // trailing comma ("a:1,") yields an empty entry and fails.
        std::string_view entry = Trim(text.substr(0, comma));
        if (entry.empty()) {
            error = "an entry is empty";
            return false;
        }
        sockaddr_in a{};
        if (!ParseEntry(entry, a, error)) return false;
        // Compared after resolving, so two names for one host with the same port count as a
        // duplicate. Drain could not tell such players apart.
        for (const sockaddr_in& p : peers)
            if (SameAddress(p, a)) {
                error = "\"" + std::string(entry) + "\" is listed twice";
                return false;
            }
        peers.push_back(a);
        // Tested after adding, so the eleventh entry ends the parse.
        if (peers.size() > static_cast<size_t>(kMaxPeers)) {
            error = "more than 10 players are listed";
            return false;
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (peers.size() < static_cast<size_t>(kMinPeers)) {
        error = "at least 2 players must be listed";
        return false;
    }
    return true;
}

std::unique_ptr<UdpCarrier> UdpCarrier::Open(const std::vector<sockaddr_in>& peers, int localPlayer,
                                             std::string& error)
{
    if (localPlayer < 0 || static_cast<size_t>(localPlayer) >= peers.size()) {
        error = "this machine's player is not listed";
        return nullptr;
    }
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return nullptr;
    }
    // A copy, so that the wildcard address used below does not alter the list or the address named
    // in the error.
    sockaddr_in own = peers[static_cast<size_t>(localPlayer)];
    int rc = bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own);
    // Only an address that is not local gets the second try; a port already in use, for instance,
    // is reported as an error.
    if (rc != 0 && errno == EADDRNOTAVAIL) {
        // The listed address is how the others reach this machine (a router's,
        // say), not one of its own: take the port on every address.
        own.sin_addr.s_addr = htonl(INADDR_ANY);
        rc = bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own);
    }
    if (rc != 0) {
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &peers[static_cast<size_t>(localPlayer)].sin_addr, text, sizeof text);
        error = std::string("cannot bind ") + text + ":" +
                std::to_string(ntohs(peers[static_cast<size_t>(localPlayer)].sin_port)) + ": " +
                std::strerror(errno);
        close(fd);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot call it. The new object owns fd and closes
    // it.
    return std::unique_ptr<UdpCarrier>(new UdpCarrier(fd, peers, localPlayer));
}

// queues_ is sized from peers_, not from the emptied parameter, which relies on peers_ being
// declared before queues_.
UdpCarrier::UdpCarrier(int fd, std::vector<sockaddr_in> peers, int localPlayer)
    : fd_(fd), peers_(std::move(peers)), localPlayer_(localPlayer), queues_(peers_.size())
{
}

UdpCarrier::~UdpCarrier()
{
    close(fd_);
}

int UdpCarrier::LocalPort() const
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0) return -1;
    return ntohs(a.sin_port);
}

void UdpCarrier::SendTo(int player, const uint8_t* data, size_t size)
{
    // A bad index, the local player or an oversized datagram is ignored without a report to the
    // caller.
    if (player < 0 || static_cast<size_t>(player) >= peers_.size() || player == localPlayer_) return;
    if (size > kMaxDatagram) return;
    const sockaddr_in& to = peers_[static_cast<size_t>(player)];
    // A datagram that cannot go now is as good as lost; the exchange asks again.
    (void)sendto(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void UdpCarrier::SendToOthers(const uint8_t* data, size_t size)
{
    for (int p = 0; p < static_cast<int>(peers_.size()); ++p)
        if (p != localPlayer_) SendTo(p, data, size);
}

void UdpCarrier::Drain()
{
    // Bounded, so a flood cannot hold the game thread here.
    uint8_t buffer[kMaxDatagram + 1];
    for (int i = 0; i < 512; ++i) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // With MSG_TRUNC the return value is the datagram's full length even if it did not fit the
        // buffer, so the size test below recognises one that was cut.
        ssize_t n = recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            if (errno == EINTR) continue;
            return; // nothing waits (or an error report of an earlier send)
        }
        int player = -1;
        if (fromLength == sizeof from && from.sin_family == AF_INET)
            for (size_t p = 0; p < peers_.size(); ++p)
                if (static_cast<int>(p) != localPlayer_ && SameAddress(peers_[p], from)) player = static_cast<int>(p);
        // For an unknown sender queues_[0] merely gives the reference something to name; the test
        // below drops the datagram before q is written to.
        auto& q = player >= 0 ? queues_[static_cast<size_t>(player)] : queues_[0];
        // A full queue keeps its 64 older datagrams and drops the new one, which is counted like
        // the others.
        if (player < 0 || static_cast<size_t>(n) > kMaxDatagram || q.size() >= kPeerQueueLimit) {
            ++dropped_;
            continue;
        }
        q.emplace_back(buffer, buffer + n);
    }
}

// Returns one datagram per call, so callers repeat until -1, which means none is waiting or the
// player is not valid. 0 is a real, empty datagram.
int UdpCarrier::Receive(int player, uint8_t* out, size_t capacity)
{
    if (player < 0 || static_cast<size_t>(player) >= peers_.size() || player == localPlayer_) return -1;
    Drain();
    auto& q = queues_[static_cast<size_t>(player)];
    if (q.empty()) return -1;
    std::vector<uint8_t> d = std::move(q.front());
    q.pop_front();
    // A 100-byte datagram read with a capacity of 64 returns 64, and the remaining 36 bytes are
    // discarded.
    size_t n = d.size() < capacity ? d.size() : capacity;
    if (n) std::memcpy(out, d.data(), n);
    return static_cast<int>(n);
}

} // namespace platform
