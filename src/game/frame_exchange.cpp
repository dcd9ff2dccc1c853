/*
 * Keeps the players of a mission in step by exchanging one packet per player and frame. Before the
 * frames, a start block exchange gives each player the others' blocks and flips the parity that
 * tells this game's packets from the last one's. Then, for each frame, the local packet is begun,
 * filled and ended, which sends it and keeps it for resending; gathering is repeated until the
 * slots are filled, and asks again for packets that stay away. The functions work on the current
 * exchange. In local mode the same calls work without sending anything.
 */
#include "game/frame_exchange.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/byte_io.h"
#include "common/cp866.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "game/command_line.h"
#include "game/text_table.h"
#include "platform/settings.h"
#include "platform/udp/udp_carrier.h"

namespace {

constexpr const char* kModule = "vorn_mp";
constexpr int kTextExchangeStart = 20;
constexpr int kTextExchangePlayers = 21;
// Datagrams taken from one player when its waiting ones are thrown away.
constexpr int kDrainLimit = 256;

// Stands for a packet without chunks. A slot needs a non-null address here, because null means
// that the player's packet has not arrived.
const uint8_t kNoChunks[1] = {0};

FrameExchange& ProcessExchange()
{
    static FrameExchange x;
    return x;
}
// Null selects the process's own exchange.
FrameExchange* g_current = nullptr;

void PrintLine(const std::string& text)
{
    if (text.empty()) return;
    std::string line = Cp866ToUtf8(text);
    if (line.back() != '\n') line += '\n';
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

void Allocate(FrameExchange& x)
{
    x.out.assign(kOutgoingBufferSize, 0);
    x.outLength = 0;
    for (auto& h : x.history) {
        h.buffer.assign(kOutgoingBufferSize, 0);
        h.length = 0;
        // No packet carries frame -1, so an unused entry never matches a resend request.
        h.frame = -1;
    }
    x.historyIndex = 0;
    x.currentFrame = 0;
    x.parity = 0;
    x.resendCount = kDefaultResendCount;
    // The player records are replaced, so slot pointers from an earlier gather are no longer
    // valid.
    x.players.assign(static_cast<size_t>(x.playerCount), FrameExchange::Player{});
    for (auto& p : x.players) {
        p.area.assign(kReceiveAreaSize, 0);
        p.chunks.reserve(kMaxFramePacket);
        p.later.reserve(kMaxFramePacket);
    }
    x.startBlock.active = false;
    x.finalStartPacket.clear();
}

bool ValidPlayer(const FrameExchange& x, int p)
{
    // Both bounds are needed: SetExchangePlayers can lower the count while the vector keeps its
    // size.
    return p >= 0 && p < x.playerCount && static_cast<size_t>(p) < x.players.size();
}

bool Networked(const FrameExchange& x)
{
    return !x.localMode && x.playerCount > 1 && x.carrier;
}

void SendTo(FrameExchange& x, int player, const uint8_t* data, size_t size)
{
    if (Networked(x)) x.carrier->SendTo(player, data, size);
}

void DrainOthers(FrameExchange& x)
{
    for (int p = 0; p < x.playerCount; ++p) {
        if (p == x.localPlayer) continue;
        int32_t length = 0;
        // The limit ends the loop even when a player sends as fast as its packets are thrown away.
        for (int i = 0; i < kDrainLimit && ReceivePacket(p, &length); ++i) {
        }
    }
}

// A packet to be used as this player's frame packet: its size and chunks.
bool FramePacketValid(const uint8_t* packet, size_t size, int player, GatherShape shape)
{
    // A spot choice packet is recognised by its size alone and is not searched for chunks.
    if (shape == GatherShape::SpotChoice && size == kSpotPacketSize) return true;
    if (size < kPacketHeadSize || size > kMaxFramePacket) return false;
    return FrameChunksValid(packet + kPacketHeadSize, size - kPacketHeadSize, player);
}

void AnswerResendRequest(FrameExchange& x, int player, const ResendRequest& r)
{
    // All the wait counts start again, so this machine's own requests are put off by a full round
    // of gathers.
    for (auto& p : x.players) p.waitCount = 0;
    const FrameExchange::History& older = x.history[x.historyIndex ^ 1];
    const FrameExchange::History& newer = x.history[x.historyIndex];
    // With frames 7 and 8 kept, a request for 7 is answered with 7 and then 8, a request for 8
    // with 8 alone, and a request for 9 with nothing. A frame older than both gets just the newer
    // packet.
    if (older.frame == r.frame && older.length >= kPacketHeadSize) SendTo(x, player, older.buffer.data(), older.length);
    if (r.frame <= newer.frame && newer.length >= kPacketHeadSize) SendTo(x, player, newer.buffer.data(), newer.length);
}

void FillSlot(FrameExchange::Player& pl, const uint8_t* packet, size_t size, const uint8_t** slot, int32_t* frame,
              int32_t* length)
{
    // The chunks are copied because the receive area is overwritten by the player's next datagram.
    // The slot then points into this copy, which lasts until the player's next slot is filled.
    pl.chunks.assign(packet + kPacketHeadSize, packet + size);
    *slot = pl.chunks.empty() ? kNoChunks : pl.chunks.data();
    *frame = static_cast<int32_t>(PacketHead(packet) & kPacketFrameMask);
    *length = static_cast<int32_t>(size - kPacketHeadSize);
}

[[noreturn]] void PeersFatal(const std::string& why, int line)
{
    std::string msg = "VORN_PEERS: " + why;
    FatalError(msg.c_str(), kModule, line);
}

} // namespace

FrameExchange::FrameExchange()
{
    Allocate(*this);
}

FrameExchange& CurrentFrameExchange()
{
    return g_current ? *g_current : ProcessExchange();
}

FrameExchange* SetCurrentFrameExchange(FrameExchange* x)
{
    // The previous pointer is returned so that the caller can put it back afterwards.
    FrameExchange* previous = g_current;
    g_current = x;
    return previous;
}

void StartFrameExchange(const ExchangeSetup& setup)
{
    FrameExchange& x = CurrentFrameExchange();
    PrintLine(FormatTextString(kTextExchangeStart, {}));
    x.ownedCarrier.reset();
    x.carrier = setup.carrier;
    x.localMode = setup.carrier == nullptr;
    if (x.localMode) {
        x.playerCount = 1;
        x.localPlayer = 0;
        x.leader = 0;
    } else {
        // Values out of range are corrected rather than refused: the count is held between 1 and
        // the maximum, and a bad local player or leader becomes player 0.
        x.playerCount = setup.playerCount < 1 ? 1 : (setup.playerCount > kMaxExchangePlayers ? kMaxExchangePlayers : setup.playerCount);
        x.localPlayer = setup.localPlayer >= 0 && setup.localPlayer < x.playerCount ? setup.localPlayer : 0;
        x.leader = setup.leader >= 0 && setup.leader < x.playerCount ? setup.leader : 0;
    }
    // RestoreExchangePlayers goes back to these after SetExchangePlayers has changed the current
    // values.
    x.savedPlayerCount = x.playerCount;
    x.savedLocalPlayer = x.localPlayer;
    // Must follow the player count, which sets how many player records are made.
    Allocate(x);
    x.started = true;
    // Players are numbered from 0 inside and from 1 in the message, so player 0 of 2 is shown as 1
    // and 2.
    PrintLine(FormatTextString(kTextExchangePlayers, {x.localPlayer + 1, x.playerCount}));
}

void StartFrameExchange()
{
    const GameOptions& o = Options();
    if (o.networkMode < 0) {
        StartFrameExchange(ExchangeSetup{});
        return;
    }
    std::vector<sockaddr_in> peers;
    std::string error;
    const std::string text = platform::SettingText("VORN_PEERS");
    if (text.empty()) PeersFatal("-multiplay needs the list of every player's host:port", __LINE__);
    if (!platform::ParsePeerList(text, peers, error)) PeersFatal(error, __LINE__);
    const int count = static_cast<int>(peers.size());
    // Tested here because the other overload would quietly turn a number out of range into player
    // 0.
    if (o.localPlayerNumber < 0 || o.localPlayerNumber >= count)
        PeersFatal("this machine's player " + std::to_string(o.localPlayerNumber) + " is not one of the " +
                       std::to_string(count) + " listed",
                   __LINE__);
    if (o.leaderIndex < 0 || o.leaderIndex >= count)
        PeersFatal("the leader " + std::to_string(o.leaderIndex) + " is not one of the " + std::to_string(count) +
                       " listed",
                   __LINE__);
    std::unique_ptr<platform::UdpCarrier> udp = platform::UdpCarrier::Open(peers, o.localPlayerNumber, error);
    if (!udp) PeersFatal(error, __LINE__);
    platform::PacketCarrier* carrier = udp.get();
    StartFrameExchange(ExchangeSetup{carrier, count, o.localPlayerNumber, o.leaderIndex});
    // Handed over after the start, which drops whatever ownedCarrier held. Until this line the
    // local pointer keeps the carrier alive.
    CurrentFrameExchange().ownedCarrier = std::move(udp);
}

void StopFrameExchange()
{
    FrameExchange& x = CurrentFrameExchange();
    if (!x.started) return;
    // Has to run while the carrier is still set; without one ReceivePacket returns nothing and the
    // waiting datagrams would stay.
    DrainOthers(x);
    x.started = false;
    x.carrier = nullptr;
    x.ownedCarrier.reset();
    x.localMode = true;
    x.playerCount = x.savedPlayerCount = 1;
    x.localPlayer = x.savedLocalPlayer = 0;
    x.leader = 0;
    Allocate(x);
}

void ResetFrameExchange(int32_t count)
{
    FrameExchange& x = CurrentFrameExchange();
    for (auto& p : x.players) p.waitCount = 0;
    // 0 or less would mean "never" or "every time": one gather is the least.
    x.resendCount = count < 1 ? 1 : count;
}

void SetExchangePlayers(int count, int localPlayer)
{
    FrameExchange& x = CurrentFrameExchange();
    x.playerCount = count < 1 ? 1 : (count > kMaxExchangePlayers ? kMaxExchangePlayers : count);
    x.localPlayer = localPlayer >= 0 && localPlayer < x.playerCount ? localPlayer : 0;
    // The vector only grows, so a lowered count can be raised again with the old player records
    // intact.
    if (x.players.size() < static_cast<size_t>(x.playerCount)) {
        size_t had = x.players.size();
        x.players.resize(static_cast<size_t>(x.playerCount));
        // The carrier writes into this area and is told its size, so a new player without one
        // would have no room for a datagram.
        for (size_t i = had; i < x.players.size(); ++i) x.players[i].area.assign(kReceiveAreaSize, 0);
    }
}

void RestoreExchangePlayers()
{
    FrameExchange& x = CurrentFrameExchange();
    SetExchangePlayers(x.savedPlayerCount, x.savedLocalPlayer);
}

void MarkPlayerGone(int player)
{
    FrameExchange& x = CurrentFrameExchange();
    // From now on gathers fill this player's open slot with an empty packet, until the next start
    // block exchange marks everyone present again.
    if (ValidPlayer(x, player)) x.players[static_cast<size_t>(player)].present = false;
}

int ExchangePlayerCount() { return CurrentFrameExchange().playerCount; }
int ExchangeLocalPlayer() { return CurrentFrameExchange().localPlayer; }
int ExchangeLeader() { return CurrentFrameExchange().leader; }
bool ExchangeLocalMode() { return CurrentFrameExchange().localMode; }

void BeginFramePacket(int32_t frame)
{
    FrameExchange& x = CurrentFrameExchange();
    // Switching between the two entries keeps the previous frame's packet for a player that still
    // asks for it. One begin per frame is therefore the rule; a second would overwrite that
    // packet.
    x.historyIndex ^= 1;
    x.currentFrame = static_cast<int32_t>(static_cast<uint32_t>(frame) & kPacketFrameMask);
    // The entry takes the new number now but its bytes only in EndFramePacket, so nothing should
    // be gathered between the two calls.
    x.history[x.historyIndex].frame = x.currentFrame;
    x.outLength = kPacketHeadSize;
    uint32_t head = static_cast<uint32_t>(x.currentFrame) | x.parity;
    // Byte 0 is the sum of all bytes after it, modulo 256. Frame 300 with parity 0 gives 2C 01 00
    // 00 and the sum 2D; AppendPacketField goes on adding to it.
    uint8_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        x.out[1 + i] = static_cast<uint8_t>(head >> (8 * i));
        sum = static_cast<uint8_t>(sum + x.out[1 + i]);
    }
    x.out[0] = sum;
}

int AppendPacketField(int32_t kind, int32_t size, intptr_t value)
{
    FrameExchange& x = CurrentFrameExchange();
    uint8_t bytes[4];
    const uint8_t* from = bytes;
    size_t n = 0;
    const uint32_t v = static_cast<uint32_t>(value);
    // The three listed kinds take the number itself, low byte first: 0x300 with 0x1234 appends 34
    // 12. For other kinds the value is the address of size bytes.
    switch (kind) {
    case 0x200: n = 1; break;
    case 0x300: n = 2; break;
    case 0x400: n = 4; break;
    default:
        if (size < 0 || (size > 0 && value == 0)) return 0;
        n = static_cast<size_t>(size);
        from = reinterpret_cast<const uint8_t*>(value);
        break;
    }
    if (from == bytes)
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    // Refuses a field when no packet has been begun or the room is too small. This precedes the
    // first byte, so a refused field leaves packet and checksum unchanged.
    if (x.outLength < kPacketHeadSize || n > kOutgoingBufferSize - x.outLength) return 0;
    for (size_t i = 0; i < n; ++i) {
        x.out[x.outLength++] = from[i];
        x.out[0] = static_cast<uint8_t>(x.out[0] + from[i]);
    }
    return 1;
}

void EndFramePacket()
{
    FrameExchange& x = CurrentFrameExchange();
    FrameExchange::History& h = x.history[x.historyIndex];
    // The copy is both what resend requests are answered from and what the local player's own slot
    // points to.
    std::memcpy(h.buffer.data(), x.out.data(), x.outLength);
    h.length = x.outLength;
    if (Networked(x)) x.carrier->SendToOthers(h.buffer.data(), h.length);
}

const uint8_t* ReceivePacket(int player, int32_t* length)
{
    FrameExchange& x = CurrentFrameExchange();
    if (!Networked(x) || !ValidPlayer(x, player) || player == x.localPlayer) return nullptr;
    FrameExchange::Player& pl = x.players[static_cast<size_t>(player)];
    // The returned pointer leads into the player's receive area, so the next receive for the same
    // player overwrites it. A negative result means nothing was waiting; an empty datagram still
    // counts as received.
    int n = x.carrier->Receive(player, pl.area.data(), pl.area.size());
    if (n < 0) return nullptr;
    pl.areaLength = n;
    if (length) *length = n;
    return pl.area.data();
}

void SendResendRequest(int player)
{
    FrameExchange& x = CurrentFrameExchange();
    if (!ValidPlayer(x, player)) return;
    // The count starts again, so the next request goes out only after another full wait.
    x.players[static_cast<size_t>(player)].waitCount = 0;
    auto request = WriteResendRequest({x.parity, x.currentFrame, player});
    SendTo(x, player, request.data(), request.size());
}

void GatherFramePackets(const uint8_t** slots, int32_t* frames, int32_t* lengths, GatherShape shape)
{
    FrameExchange& x = CurrentFrameExchange();
    const size_t local = static_cast<size_t>(x.localPlayer);
    // Slots that are not null are left alone, so the caller clears them for a new frame and then
    // passes the same arrays until all are filled. The local packet comes from the history, so
    // EndFramePacket has to run first.
    if (!slots[local]) {
        const FrameExchange::History& h = x.history[x.historyIndex];
        size_t length = h.length >= kPacketHeadSize ? h.length - kPacketHeadSize : 0;
        slots[local] = length ? h.buffer.data() + kPacketHeadSize : kNoChunks;
        frames[local] = h.frame;
        lengths[local] = static_cast<int32_t>(length);
    }
    for (int p = 0; p < x.playerCount; ++p) {
        if (p == x.localPlayer) continue;
        FrameExchange::Player& pl = x.players[static_cast<size_t>(p)];
        // A player who has left counts as having sent nothing, so the others need not wait for
        // him.
        if (!pl.present && !slots[p]) {
            slots[p] = kNoChunks;
            frames[p] = x.currentFrame;
            lengths[p] = 0;
        }
        // A packet that came ahead of its frame.
        if (!slots[p] && pl.laterFrame == x.currentFrame && !pl.later.empty()) {
            FillSlot(pl, pl.later.data(), pl.later.size(), &slots[p], &frames[p], &lengths[p]);
            pl.later.clear();
            pl.laterFrame = -1;
        }
        int32_t length = 0;
        const uint8_t* packet = ReceivePacket(p, &length);
        if (!packet) continue;
        const size_t size = static_cast<size_t>(length);
        if (size < kPacketHeadSize) {
            SendResendRequest(p); // no head: as damaged
            continue;
        }
        const uint32_t head = PacketHead(packet);
        // Packets of another kind are dropped without a resend request, among them late ones from
        // the game before, which carry the other parity.
        if ((head & kHeadKindBits) != x.parity) {
            // A start block of this game: the player missed the last one of ours.
            if ((head & kHeadKindBits) == (x.parity | kStartBlockBit) && !x.finalStartPacket.empty() &&
                size == x.finalStartPacket.size() && !pl.framePacketSeen)
                SendTo(x, p, x.finalStartPacket.data(), x.finalStartPacket.size());
            continue;
        }
        // Any packet of this game restarts the wait, even one that turns out damaged, since a
        // request for it follows directly.
        pl.waitCount = 0;
        if (packet[0] != PacketChecksum(packet, size)) {
            SendResendRequest(p);
            continue;
        }
        if ((head & kPacketFrameMask) == kResendMark) {
            ResendRequest r;
            if (!ReadResendRequest(packet, size, r)) {
                SendResendRequest(p);
                continue;
            }
            // A request names the player whose packet is wanted, and only that player answers it.
            if (r.player == x.localPlayer) AnswerResendRequest(x, p, r);
            // A player asking for a later frame is already past this one, so during the start sync
            // he counts as arrived with no chunks.
            if (shape == GatherShape::StartSync && !slots[p] && r.frame > x.currentFrame) {
                slots[p] = kNoChunks;
                frames[p] = x.currentFrame;
                lengths[p] = 0;
            }
            continue;
        }
        if (!FramePacketValid(packet, size, p, shape)) {
            SendResendRequest(p);
            continue;
        }
        pl.framePacketSeen = true;
        const int32_t frame = static_cast<int32_t>(head & kPacketFrameMask);
        if (frame > x.currentFrame) {
            // One early packet is kept per player, the one with the highest frame. While 12 is
            // held, 11 is ignored and 13 replaces it; a packet lost this way is asked for when its
            // frame comes.
            if (frame > pl.laterFrame || pl.later.empty()) {
                pl.later.assign(packet, packet + size);
                pl.laterFrame = frame;
            }
            if (shape == GatherShape::StartSync && !slots[p]) {
                slots[p] = kNoChunks;
                frames[p] = x.currentFrame;
                lengths[p] = 0;
            }
            continue;
        }
        // Duplicates and packets of past frames end here.
        if (slots[p] || frame != x.currentFrame) continue;
        FillSlot(pl, packet, size, &slots[p], &frames[p], &lengths[p]);
    }
    for (int p = 0; p < x.playerCount; ++p) {
        if (slots[p]) continue;
        FrameExchange::Player& pl = x.players[static_cast<size_t>(p)];
        // With a resendCount of 3, the third gather in a row that hears nothing from the player
        // sends the request, and the count returns to 0.
        if (++pl.waitCount >= x.resendCount) SendResendRequest(p);
    }
}

int BeginStartBlockExchange(const void* block, int32_t size, void* destinations, std::atomic<int32_t>* sendFlag)
{
    FrameExchange& x = CurrentFrameExchange();
    auto& run = x.startBlock;
    // Datagrams left over from before are thrown away, so that the passes do not have to work
    // through them.
    DrainOthers(x);
    x.finalStartPacket.clear();
    for (auto& p : x.players) {
        p.present = true;
        p.waitCount = 0;
        p.blockHeld = false;
        p.later.clear();
        p.laterFrame = -1;
        p.framePacketSeen = false;
    }
    x.historyIndex = 0;
    x.history[0].frame = x.history[1].frame = -1;
    x.currentFrame = 0;
    const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
    uint8_t* dest = static_cast<uint8_t*>(destinations);
    // The block may already lie inside the destinations, which memmove allows. The destinations
    // need room for size bytes per player, in player order.
    if (n) std::memmove(dest + n * static_cast<size_t>(x.localPlayer), block, n);
    run.active = false;
    // Alone, the exchange is complete with the player's own block, and 1 tells the caller that no
    // passes are needed.
    if (!Networked(x)) return 1;

    run.block = static_cast<const uint8_t*>(block);
    run.size = n;
    // Only the address is kept, so the destinations, like the send flag, must stay alive until a
    // pass returns 0 or 1.
    run.destinations = dest;
    run.sendFlag = sendFlag ? sendFlag : &run.ownFlag;
    // Set at once, so an early pass sends without waiting. A send clears the flag, and the next
    // one waits until it is set again.
    run.sendFlag->store(1);
    // Each player flips the bit at the start of a game, so both sides agree on the new value and
    // the last game's packets no longer match.
    x.parity ^= kParityBit;
    // The first byte of a start packet holds the number of blocks its sender has, at first just
    // its own, instead of a checksum.
    run.packet = WriteStartBlockPacket(1, x.parity, run.block, n);
    run.active = true;
    return -1;
}

int StartBlockExchangePass()
{
    FrameExchange& x = CurrentFrameExchange();
    auto& run = x.startBlock;
    // Returns 1 when finished or not running, 0 when given up, and -1 while more passes are
    // needed.
    if (!run.active) return 1;

    if (HasCommandEvent()) {
        MouseState mouse{};
        if (WaitCommandEvent(&mouse) == 0) {
            // Takes back the flip made at the start, so the next attempt uses the same parity as
            // this one.
            x.parity ^= kParityBit;
            for (auto& p : x.players) p.present = false;
            run.active = false;
            return 0;
        }
    } else {
        FetchCommandEvents();
    }

    const size_t packetSize = run.size + kPacketHeadSize;
    const uint32_t wantedKind = x.parity | kStartBlockBit;
    int held = 1;
    for (int p = 0; p < x.playerCount; ++p) {
        if (p == x.localPlayer) continue;
        FrameExchange::Player& pl = x.players[static_cast<size_t>(p)];
        int32_t length = 0;
        if (const uint8_t* packet = ReceivePacket(p, &length))
            pl.blockHeld = static_cast<size_t>(length) == packetSize && (PacketHead(packet) & kHeadKindBits) == wantedKind;
        // The flag follows the latest datagram, because the block itself lies in the receive area:
        // when something else overwrites it, the player no longer counts as held.
        if (pl.blockHeld) ++held;
    }

    // Done once every player's latest packet, this one's too, says it holds
    // every block: then no player still waits for a block from another.
    bool everyone = run.packet[0] == x.playerCount;
    for (int p = 0; p < x.playerCount && everyone; ++p) {
        if (p == x.localPlayer) continue;
        const FrameExchange::Player& pl = x.players[static_cast<size_t>(p)];
        // Byte 0 of the player's latest packet is his own count. Among 3 players, a 2 there means
        // that he still lacks a block.
        everyone = pl.blockHeld && pl.area[0] == x.playerCount;
    }
    if (everyone) {
        for (int p = 0; p < x.playerCount; ++p) {
            if (p == x.localPlayer || !run.size) continue;
            // The other players' blocks are copied only on success, so an exchange that is given
            // up leaves their places in the destinations unwritten.
            std::memcpy(run.destinations + run.size * static_cast<size_t>(p),
                        x.players[static_cast<size_t>(p)].area.data() + kPacketHeadSize, run.size);
        }
        // Kept for a player who missed this last packet: GatherFramePackets sends it again when
        // his start block still arrives.
        x.finalStartPacket = run.packet;
        run.active = false;
        return 1;
    }

    if (run.sendFlag->load() != 0) {
        // The count enters the packet only when it is sent. The test above reads it from there, so
        // a player cannot finish before telling the others that he holds every block.
        run.packet[0] = static_cast<uint8_t>(held);
        x.carrier->SendToOthers(run.packet.data(), run.packet.size());
        run.sendFlag->store(0);
    }
    return -1;
}

int ExchangeStartBlock(const void* block, int32_t size, void* destinations, std::atomic<int32_t>* sendFlag)
{
    FrameExchange& x = CurrentFrameExchange();
    if (BeginStartBlockExchange(block, size, destinations, sendFlag) == 1) return 1;
    for (;;) {
        // The exchange is made current for the pass alone, so code that runs during IdleWait finds
        // the one that was current before.
        FrameExchange* previous = SetCurrentFrameExchange(&x);
        int r = StartBlockExchangePass();
        SetCurrentFrameExchange(previous);
        if (r >= 0) return r;
        IdleWait();
    }
}
