// The frame exchange: carries every player's frame packets from machine to
// machine so that all of them step the same simulation, and hands every
// player's start block to every player before a game. The frame tick, the
// mission run and the network set-up call it on the game thread.
//
// The state is one FrameExchange object; the functions act on the current one
// (the process's own unless a test made another current).
#pragma once

#include "game/frame_packet.h"
#include "platform/packet_carrier.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr size_t kOutgoingBufferSize = 1024;
inline constexpr size_t kReceiveAreaSize = 2048;
inline constexpr int kMaxExchangePlayers = 10;
inline constexpr int32_t kDefaultResendCount = 200;

struct FrameExchange {
    struct History {
        std::vector<uint8_t> buffer; // 1 KB
        size_t length = 0;
        int32_t frame = -1;
    };
    struct Player {
        bool present = true;
        int32_t waitCount = 0;
        std::vector<uint8_t> area;   // the latest datagram taken from this player (2 KB)
        int32_t areaLength = 0;
        bool blockHeld = false;      // the area holds this player's start block
        std::vector<uint8_t> chunks; // the chunks of the packet in its slot
        std::vector<uint8_t> later;  // the newest packet of a later frame, kept for its frame
        int32_t laterFrame = -1;
        bool framePacketSeen = false; // a frame packet of this game came from it
    };

    bool started = false;
    bool localMode = true;
    int playerCount = 1;
    int localPlayer = 0;
    int leader = 0;
    int savedPlayerCount = 1;
    int savedLocalPlayer = 0;
    platform::PacketCarrier* carrier = nullptr;
    std::unique_ptr<platform::PacketCarrier> ownedCarrier;

    std::vector<uint8_t> out; // the packet being built (1 KB)
    size_t outLength = 0;
    int32_t currentFrame = 0;
    uint32_t parity = 0;
    History history[2];
    int historyIndex = 0;
    std::vector<Player> players;
    int32_t resendCount = kDefaultResendCount;

    // The start-of-game exchange under way, and the last one's final packet,
    // which answers a player that missed it until the next exchange.
    struct StartBlockRun {
        bool active = false;
        const uint8_t* block = nullptr;
        size_t size = 0;
        uint8_t* destinations = nullptr;
        std::atomic<int32_t>* sendFlag = nullptr;
        std::atomic<int32_t> ownFlag{0};
        std::vector<uint8_t> packet;
    } startBlock;
    std::vector<uint8_t> finalStartPacket;

    FrameExchange();
};

FrameExchange& CurrentFrameExchange();
// Makes x current (nullptr: the process's own) and returns the previous one.
FrameExchange* SetCurrentFrameExchange(FrameExchange* x);

// How the exchange runs when it is not in local mode: its carrier (not owned)
// and the players. Without a carrier it runs in local mode.
struct ExchangeSetup {
    platform::PacketCarrier* carrier = nullptr;
    int playerCount = 1;
    int localPlayer = 0;
    int leader = 0;
};

// From the "-multiplay" option: its first value at -1 (or below 0) is local
// mode; 0 or more opens the UDP carrier with the players that VORN_PEERS
// lists, this machine being the option's second value and the leader its
// third. A list that does not parse or resolve, a player or leader it does
// not hold, or a port that cannot be bound is a fatal error naming VORN_PEERS.
// Writes text-table strings 20 and 21 to the standard output.
void StartFrameExchange();
void StartFrameExchange(const ExchangeSetup& setup);
void StopFrameExchange();
// Clears every wait count; the resend count becomes count (at least 1).
void ResetFrameExchange(int32_t count);
// A film or the one-player default mission plays with its own players
// (count 1 to 10, local player inside it); RestoreExchangePlayers sets back
// those StartFrameExchange set.
void SetExchangePlayers(int count, int localPlayer);
void RestoreExchangePlayers();
void MarkPlayerGone(int player);

int ExchangePlayerCount();
int ExchangeLocalPlayer();
int ExchangeLeader();
bool ExchangeLocalMode();

// Building and sending this player's packet. AppendPacketField: kind 0x200
// one byte of value, 0x300 two, 0x400 four (least significant first), any
// other kind size bytes at the address value holds. Returns 1, or 0 when the
// field does not fit the 1 KB buffer (nothing is appended then).
void BeginFramePacket(int32_t frame);
int AppendPacketField(int32_t kind, int32_t size, intptr_t value);
void EndFramePacket();

// What GatherFramePackets takes as a frame packet: frame chunks, or also the
// one bare 4-byte value that the network set-up's spot passes send. In the
// mission's start sync (frame 0, whose packets hold no chunks) a packet or
// resend request of a later frame also counts as its sender's frame-0
// packet: that player has finished the sync already.
enum class GatherShape { Chunks, SpotChoice, StartSync };
// Per player: fills the empty slot with the chunks of its packet of the
// current frame, their frame number and length; filled slots stay.
void GatherFramePackets(const uint8_t** slots, int32_t* frames, int32_t* lengths,
                        GatherShape shape = GatherShape::Chunks);
void SendResendRequest(int player);

// The start-of-game exchange: every player's block of size bytes into
// destinations (player p's at p * size). Returns 1 when all have come, 0 when
// the player pressed Esc. The send flag is a word someone sets periodically
// to have the own block sent again; nullptr sends it once.
int ExchangeStartBlock(const void* block, int32_t size, void* destinations, std::atomic<int32_t>* sendFlag);
// The same in steps, for a caller that runs several exchanges side by side:
// Begin returns 1 when it is done at once, else -1; each Pass returns 1, 0
// (Esc) or -1 while it waits. ExchangeStartBlock is Begin and then a Pass
// after every idle wait.
int BeginStartBlockExchange(const void* block, int32_t size, void* destinations, std::atomic<int32_t>* sendFlag);
int StartBlockExchangePass();

// The next datagram from player (in its receive area) and its length; nullptr
// when none waits.
const uint8_t* ReceivePacket(int player, int32_t* length);
