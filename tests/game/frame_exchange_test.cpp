// The frame exchange of one machine against packets a test hands it from the
// other players: gathering, resend requests and their answers, the
// start-of-game exchange, and what it does with packets no honest peer sends.
#include "engine/system/engine_context.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "game/frame_exchange.h"
#include "game/frame_packet.h"
#include "platform/headless/inprocess_network.h"
#include "platform/periodic_timer.h"
#include "game/text_table.h"
#include "game_test_base.h"
#include "support/game_files_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kScanEscape = 0x01, kScanOne = 0x02;

// A frame packet with its checksum: head, then the chunk bytes as given.
Bytes Packet(uint32_t head, const Bytes& chunks)
{
    // Byte 0 stays zero until the head and chunks are in place, then takes the checksum, the low
    // byte of the sum of the rest. The head goes low byte first and carries the frame in its low
    // bits and the parity in its top bit: Packet(5, {}) gives 05 05 00 00 00.
    Bytes b = {0, static_cast<uint8_t>(head), static_cast<uint8_t>(head >> 8), static_cast<uint8_t>(head >> 16),
               static_cast<uint8_t>(head >> 24)};
    b.insert(b.end(), chunks.begin(), chunks.end());
    b[0] = PacketChecksum(b.data(), b.size());
    return b;
}
Bytes Request(uint32_t parity, int32_t frame, int32_t player)
{
    // The player field names the machine that is asked, not the one asking. A request injected
    // from player 1 therefore carries 0, while one this machine sends to player 1 carries 1.
    auto r = WriteResendRequest({parity, frame, player});
    return Bytes(r.begin(), r.end());
}
Bytes Request(int32_t frame, int32_t player) { return Request(0, frame, player); }
// One whole state chunk, always six bytes: the kind, the player it speaks for, then the mask low
// byte first. Tests that compare lengths rely on the six.
Bytes State(uint8_t player, uint32_t mask)
{
    return {kChunkPlayerState, player, static_cast<uint8_t>(mask), static_cast<uint8_t>(mask >> 8),
            static_cast<uint8_t>(mask >> 16), static_cast<uint8_t>(mask >> 24)};
}

// This machine is player 0 of three; the test speaks for players 1 and 2.
class FrameExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the throwing handler a fatal error surfaces as an exception, which is what gives
        // EXPECT_NO_THROW in the hostile packet test its meaning.
        previousFatal_ = SetFatalHandler(ThrowingFatalHandler);
        // The exchange functions work on the current exchange, so x_ has to be installed before
        // StartFrameExchange fills it in. TearDown stops it while it is still current and only
        // then puts the previous one back.
        previous_ = SetCurrentFrameExchange(&x_);
        StartFrameExchange(ExchangeSetup{&net_.Carrier(0), 3, 0, 0});
        ClearSlots();
    }
    void TearDown() override
    {
        StopFrameExchange();
        SetCurrentFrameExchange(previous_);
        SetFatalHandler(previousFatal_);
    }
    void ClearSlots()
    {
        for (int p = 0; p < 3; ++p) {
            slots_[p] = nullptr;
            // -7 is neither a frame nor a length used here, so an entry the gather left alone can
            // be told from one it set to 0.
            frames_[p] = lengths_[p] = -7;
        }
    }
    // Plays this machine's own turn for a frame. Ending the packet puts it in the history and
    // sends it to both other players, so tests that look only at requests or answers call
    // ClearSent afterwards. The frame begun here is also the one later gathers wait for.
    void Send(int32_t frame, const Bytes& chunks = {})
    {
        BeginFramePacket(frame);
        for (uint8_t b : chunks) AppendPacketField(0x200, 1, b);
        EndFramePacket();
    }
    void Gather(GatherShape shape = GatherShape::Chunks) { GatherFramePackets(slots_, frames_, lengths_, shape); }
    void From(int player, const Bytes& datagram) { net_.Inject(player, 0, datagram); }
    // Copies the chunk bytes out of a slot. A missing slot and a packet without chunks both come
    // back empty, so tests that must tell them apart look at slots_[p] itself.
    Bytes Slot(int p) const { return slots_[p] ? Bytes(slots_[p], slots_[p] + lengths_[p]) : Bytes{}; }
    const std::vector<Bytes>& SentTo(int p) const { return net_.Sent(0, p); }

    platform::InProcessNetwork net_{3};
    FrameExchange x_;
    FrameExchange* previous_ = nullptr;
    FatalHandler previousFatal_ = nullptr;
    const uint8_t* slots_[3] = {};
    int32_t frames_[3] = {};
    int32_t lengths_[3] = {};
};

// Without a carrier the exchange runs in local mode: the own packet fills the only slot in the
// first gather, and the start block goes straight to the table with result 1 instead of -1 for
// still waiting. The parity stays 0, since there is no other machine to tell one game from the
// next.
TEST(FrameExchangeLocal, AFrameCompletesFromTheOwnPacketAndTheStartBlockAtOnce)
{
    FrameExchange x;
    FrameExchange* previous = SetCurrentFrameExchange(&x);
    StartFrameExchange(ExchangeSetup{});
    EXPECT_TRUE(ExchangeLocalMode());
    EXPECT_EQ(ExchangePlayerCount(), 1);
    EXPECT_EQ(ExchangeLocalPlayer(), 0);
    EXPECT_EQ(x.resendCount, 200);

    BeginFramePacket(4);
    AppendPacketField(0x200, 1, kChunkPauseToggle);
    AppendPacketField(0x200, 1, 0);
    EndFramePacket();
    const uint8_t* slot = nullptr;
    int32_t frame = 0, length = 0;
    GatherFramePackets(&slot, &frame, &length);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(frame, 4);
    EXPECT_EQ(Bytes(slot, slot + length), (Bytes{kChunkPauseToggle, 0}));

    const uint8_t block[4] = {1, 2, 3, 4};
    uint8_t table[4] = {};
    EXPECT_EQ(ExchangeStartBlock(block, 4, table, nullptr), 1);
    EXPECT_EQ(Bytes(table, table + 4), Bytes(block, block + 4));
    EXPECT_EQ(x.parity, 0u);
    StopFrameExchange();

    // A game of one over a carrier sends nothing either.
    platform::InProcessNetwork net(2);
    StartFrameExchange(ExchangeSetup{&net.Carrier(0), 1, 0, 0});
    BeginFramePacket(1);
    EndFramePacket();
    // Neither the frame packet, the resend request nor the start block may reach the second seat
    // of the network, because the game has one player although the carrier has two.
    SendResendRequest(0);
    EXPECT_EQ(ExchangeStartBlock(block, 4, table, nullptr), 1);
    EXPECT_TRUE(net.Sent(0, 1).empty());
    StopFrameExchange();
    SetCurrentFrameExchange(previous);
}

class FrameExchangeStartTest : public GameDirTest {};

TEST_F(FrameExchangeStartTest, WritesTheTwoLinesOfTheTextTable)
{
    // Entries 20 and 21 are the two lines printed, so the table needs 22 strings. Both go through
    // formatting: the doubled percent sign comes out as one.
    std::vector<std::string> strings(22, "");
    strings[20] = "Network 100%%";
    strings[21] = "Player %d of %d";
    fixture::WriteBytes(dir() / "r" / "pstr.001", fixture::TextTableBytes(strings));
    LoadTextTable(1);
    FrameExchange x;
    FrameExchange* previous = SetCurrentFrameExchange(&x);
    platform::InProcessNetwork net(3);
    ::testing::internal::CaptureStdout();
    // The setup holds the carrier, the player count, the local player and the leader. The local
    // player counts from 0 but is printed from 1, so player 1 of three reads "Player 2 of 3".
    StartFrameExchange(ExchangeSetup{&net.Carrier(1), 3, 1, 2});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Network 100%\nPlayer 2 of 3\n");
    EXPECT_EQ(ExchangeLeader(), 2);
    StopFrameExchange();
    SetCurrentFrameExchange(previous);
    FreeTextTable();
}

// SetExchangePlayers overrides the count and local player for a while, and the started values are
// kept apart so that RestoreExchangePlayers can bring back 3 and 0. The per-player state must grow
// with the count, or player 4 of five would index past its end.
TEST_F(FrameExchangeTest, AFilmsPlayersAreSetBackToTheStartedOnes)
{
    SetExchangePlayers(5, 4);
    EXPECT_EQ(ExchangePlayerCount(), 5);
    EXPECT_EQ(ExchangeLocalPlayer(), 4);
    EXPECT_GE(x_.players.size(), 5u);
    SetExchangePlayers(1, 3); // a number outside the game is player 0
    EXPECT_EQ(ExchangeLocalPlayer(), 0);
    RestoreExchangePlayers();
    EXPECT_EQ(ExchangePlayerCount(), 3);
    EXPECT_EQ(ExchangeLocalPlayer(), 0);
}

TEST_F(FrameExchangeTest, StoppingDrainsWhatWaits)
{
    From(1, Packet(1, {}));
    From(2, Packet(1, {}));
    // Packets left in the network could otherwise be read by the next game on the same carrier. A
    // repeated stop has to be harmless, as TearDown stops the exchange once more after this test.
    StopFrameExchange();
    EXPECT_EQ(net_.InFlight(), 0u);
    EXPECT_TRUE(ExchangeLocalMode());
    StopFrameExchange(); // twice: nothing
}

// Slots persist over gathers: the second gather leaves the filled slot 1 alone. The length 6
// covers the chunk bytes without the five bytes of checksum and head. Player 2 sent nothing, so
// its wait count goes up by one in each of the two gathers.
TEST_F(FrameExchangeTest, APacketOfTheCurrentFrameFillsItsSlotOnce)
{
    Send(5);
    From(1, Packet(5, State(1, 0x42)));
    From(1, Packet(5, State(1, 0x43))); // a second copy of frame 5 does not replace it
    Gather();
    Gather();
    EXPECT_EQ(Slot(1), State(1, 0x42));
    EXPECT_EQ(frames_[1], 5);
    EXPECT_EQ(lengths_[1], 6);
    EXPECT_EQ(slots_[2], nullptr);
    EXPECT_EQ(x_.players[2].waitCount, 2);
}

// Five gathers bring the wait count to 5. The frame-4 packet is too old for the slot but shows
// that player 1 is alive, so the count drops to 0 and the same gather, still lacking frame 5,
// raises it to 1.
TEST_F(FrameExchangeTest, APacketOneFrameBehindIsIgnoredNotMissing)
{
    Send(4);
    Send(5);
    for (int i = 0; i < 5; ++i) Gather();
    EXPECT_EQ(x_.players[1].waitCount, 5);
    net_.ClearSent();
    From(1, Packet(4, State(1, 1)));
    Gather();
    EXPECT_EQ(slots_[1], nullptr);
    EXPECT_EQ(x_.players[1].waitCount, 1); // heard from: the count starts again
    EXPECT_TRUE(SentTo(1).empty());
}

TEST_F(FrameExchangeTest, AResendRequestIsAnsweredFromTheHistoryToItsSenderOnly)
{
    Send(4, {kChunkPauseToggle, 0});
    Send(5);
    const Bytes older = Packet(4, {kChunkPauseToggle, 0});
    const Bytes newer = Packet(5, {});
    struct Case {
        int32_t frame;
        std::vector<Bytes> answer;
    };
    // The history holds frames 4 and 5. Asking for 4 brings both, older first; asking for 5 brings
    // that one; 3 is no longer held, so the newest packet is sent instead; 6 has not been made
    // yet, so nothing goes out.
    for (const Case& c : std::vector<Case>{{4, {older, newer}}, {5, {newer}}, {3, {newer}}, {6, {}}}) {
        SCOPED_TRACE(c.frame);
        // Starts player 2 at 9 to show that a request from player 1 clears the counts of the other
        // players too: 9 becomes 0, and this gather makes it 1.
        x_.players[2].waitCount = 9;
        net_.ClearSent();
        From(1, Request(c.frame, 0));
        Gather();
        EXPECT_EQ(SentTo(1), c.answer);
        EXPECT_TRUE(SentTo(2).empty());
        EXPECT_EQ(x_.players[2].waitCount, 1); // every count cleared, then this gather's
    }
}

// The slot of a gone player gets a non-null pointer with length 0 and the current frame, so the
// frame can complete without it. A null slot would mean still waiting, as it does for player 1.
TEST_F(FrameExchangeTest, AGonePlayersSlotCountsAsThereWithNoChunks)
{
    Send(3);
    MarkPlayerGone(2);
    MarkPlayerGone(7); // no such player: nothing
    Gather();
    ASSERT_NE(slots_[2], nullptr);
    EXPECT_EQ(lengths_[2], 0);
    EXPECT_EQ(frames_[2], 3);
    EXPECT_EQ(slots_[1], nullptr);
}

TEST_F(FrameExchangeTest, PacketsOfTheOtherParityAreIgnored)
{
    Send(3);
    // Four gathers without a packet and a fifth with one of the wrong parity give 5. Had the
    // packet been taken as a sign of life, the count would be 1, as in the test with a packet one
    // frame behind.
    for (int i = 0; i < 4; ++i) Gather();
    net_.ClearSent();
    From(1, Packet(kParityBit | 3, State(1, 5)));
    From(2, Request(kParityBit, 3, 0));
    Gather();
    EXPECT_EQ(slots_[1], nullptr);
    EXPECT_EQ(x_.players[1].waitCount, 5);
    EXPECT_TRUE(SentTo(1).empty());
    EXPECT_TRUE(SentTo(2).empty());
}

TEST_F(FrameExchangeTest, ABadChecksumSendsTheResendRequestToItsSender)
{
    Send(8);
    Bytes damaged = Packet(8, State(2, 5));
    // Byte 6 is the player byte of the state chunk, behind five bytes of checksum and head and the
    // chunk kind. Flipping one bit after the checksum was taken makes the two disagree.
    damaged[6] ^= 0x10;
    From(2, damaged);
    Gather();
    EXPECT_EQ(slots_[2], nullptr);
    ASSERT_EQ(SentTo(2).size(), 2u); // the own packet, then the request
    // The request names the frame being gathered, not one read from the damaged packet, whose
    // content cannot be relied on.
    EXPECT_EQ(SentTo(2)[1], Request(8, 2));
    EXPECT_EQ(SentTo(1).size(), 1u);
}

TEST_F(FrameExchangeTest, AMissingPacketIsAskedForAfterTheResendCount)
{
    // With a resend count of 3 the first two gathers stay silent and the third sends exactly one
    // request. Player 2's packet has arrived, so it is not asked.
    ResetFrameExchange(3);
    Send(2);
    net_.ClearSent();
    From(2, Packet(2, {}));
    for (int i = 0; i < 3; ++i) Gather();
    EXPECT_EQ(SentTo(1), std::vector<Bytes>{Request(2, 1)});
    EXPECT_TRUE(SentTo(2).empty());

    ResetFrameExchange(0); // at least one gather
    EXPECT_EQ(x_.resendCount, 1);
    net_.ClearSent();
    Gather();
    EXPECT_EQ(SentTo(1), std::vector<Bytes>{Request(2, 1)});
}

// Each player has room for one packet ahead of its frame, and the newer one wins. Player 2's frame
// 7 is held when its frame 6 arrives, so frame 6 is lost and its slot stays empty in that frame,
// while frame 7 is still there when its turn comes. Player 1's frame 6 fills its slot without a
// new datagram.
TEST_F(FrameExchangeTest, APacketOfALaterFrameIsKeptForItsFrame)
{
    Send(5);
    From(1, Packet(6, State(1, 0x61)));
    From(2, Packet(7, State(2, 0x71)));
    Gather();
    EXPECT_EQ(slots_[1], nullptr);
    From(2, Packet(6, State(2, 0x62))); // older than the one kept: dropped
    Gather();
    From(1, Packet(5, {}));
    From(2, Packet(5, {}));
    Gather();
    ASSERT_NE(slots_[1], nullptr);
    ASSERT_NE(slots_[2], nullptr);

    ClearSlots();
    Send(6);
    Gather();
    EXPECT_EQ(Slot(1), State(1, 0x61)); // no datagram came: the kept one
    EXPECT_EQ(frames_[1], 6);
    EXPECT_EQ(slots_[2], nullptr);
    ClearSlots();
    Send(7);
    Gather();
    EXPECT_EQ(Slot(2), State(2, 0x71));
}

// What no honest peer sends: none fills a slot, changes the history or ends
// the game; each is answered only with a resend request to its sender, or not at all.
TEST_F(FrameExchangeTest, HostilePacketsFillNoSlotAndChangeNoHistory)
{
    // The 256 zero bytes become 128 two-byte pause toggles, so the chunks themselves can be read
    // and the length is what stands out.
    Bytes tooLong = Packet(3, Bytes(256, 0));
    for (size_t i = 5; i < tooLong.size(); i += 2) {
        tooLong[i] = kChunkPauseToggle;
        tooLong[i + 1] = 1;
    }
    tooLong[0] = PacketChecksum(tooLong.data(), tooLong.size());
    Bytes twelve = Request(3, 0);
    twelve.pop_back();
    twelve[0] = PacketChecksum(twelve.data(), twelve.size());
    Bytes quitOther = {kChunkPlayerQuits, 2, 0, 0, 0, 0};
    // A start block begins with a count instead of a checksum, and bit 30 of its head marks it,
    // seen as 0x40 in byte 4. It gets no answer here because no start exchange has run and there
    // is no final packet to repeat.
    Bytes startBlockOther = {2, 0, 0, 0, 0x40, 9, 9, 9};

    struct Case {
        const char* what;
        Bytes datagram;
        bool answered; // with a resend request
    };
    const std::vector<Case> cases = {
        {"empty", {}, true},
        {"under five bytes", {0x03, 0x03, 0x00, 0x00}, true},
        {"too long", tooLong, true},
        {"a chunk naming another player", Packet(3, State(0, 0xFFFF)), true},
        {"a quit naming another player", Packet(3, quitOther), true},
        {"an unknown chunk", Packet(3, {0x09, 1, 0, 0, 0, 0}), true},
        {"the film filler", Packet(3, {kChunkFilmFiller}), true},
        {"a cut chunk", Packet(3, {kChunkCommand, 1, 0, 0}), true},
        {"a bare value outside a spot pass", Packet(3, {0x7F, 0x7F, 0x7F, 0x7F}), true},
        {"a twelve-byte request", twelve, true},
        {"a request naming another player", Request(3, 2), false},
        {"a request naming no player", Request(3, -1), false},
        {"a start block", startBlockOther, false},
        {"a start block of another game", {2, 0, 0, 0, 0xC0, 9, 9}, false},
    };
    Send(2, {kChunkPauseToggle, 0});
    Send(3, State(0, 0x33));
    // Copies, not references, so the comparison after each datagram would notice a change in
    // either history entry.
    const FrameExchange::History before[2] = {x_.history[0], x_.history[1]};
    const int index = x_.historyIndex;
    // The cases share one exchange without a reset, so each also shows that the datagrams before
    // it left nothing behind. Neither a filled slot nor a packet held for later may result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net_.ClearSent();
        From(1, c.datagram);
        EXPECT_NO_THROW(Gather());
        EXPECT_EQ(slots_[1], nullptr);
        EXPECT_EQ(x_.players[1].later.size(), 0u);
        EXPECT_EQ(SentTo(1), c.answered ? std::vector<Bytes>{Request(3, 1)} : std::vector<Bytes>{});
        EXPECT_TRUE(SentTo(2).empty());
        EXPECT_EQ(x_.historyIndex, index);
        for (int h = 0; h < 2; ++h) {
            EXPECT_EQ(x_.history[h].frame, before[h].frame);
            EXPECT_EQ(x_.history[h].length, before[h].length);
            EXPECT_EQ(x_.history[h].buffer, before[h].buffer);
        }
    }
    // The player's own honest packet still gets through afterwards.
    From(1, Packet(3, State(1, 1)));
    Gather();
    EXPECT_EQ(Slot(1), State(1, 1));
}

// The shape passed to the gather decides what is valid: these four bytes from player 1 are refused
// by a normal gather but fill the slot in a spot pass. The own packet goes through the same pass.
// Player 2's two bytes are too short for a value and also for the state chunk they begin.
TEST_F(FrameExchangeTest, ASpotPassTakesOneBareValue)
{
    Send(0, {0x02, 0x00, 0x00, 0x00});
    From(1, Packet(0, {0x7F, 0x7F, 0x7F, 0x7F}));
    From(2, Packet(0, {0x01, 0x02}));
    Gather(GatherShape::SpotChoice);
    EXPECT_EQ(Slot(0), (Bytes{0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Slot(1), (Bytes{0x7F, 0x7F, 0x7F, 0x7F}));
    EXPECT_EQ(slots_[2], nullptr); // neither a bare value nor valid chunks
}

class StartBlockTest : public FrameExchangeTest {
protected:
    static constexpr int kSize = 4;
    // -1 means the exchange is still running, 1 that it is complete and 0 that it was given up.
    // Beginning also toggles the parity from 0 to kParityBit, which is why Block uses that bit by
    // default.
    void Begin() { ASSERT_EQ(BeginStartBlockExchange(own_, kSize, table_, &flag_), -1); }
    Bytes Block(uint8_t count, uint8_t fill, uint32_t parity = kParityBit)
    {
        const uint8_t block[kSize] = {fill, fill, fill, fill};
        return WriteStartBlockPacket(count, parity, block, kSize);
    }
    uint8_t own_[kSize] = {0xA0, 0xA1, 0xA2, 0xA3};
    // One row per player in player order, so player 2's block starts at byte 8.
    uint8_t table_[3 * kSize] = {};
    std::atomic<int32_t> flag_{0};
};

// Holding every block is not enough to leave. The first pass collects both blocks and sends this
// machine's packet with count 3; the second finds that the latest packet of each player, the own
// one included, counts three, and ends. Leaving a pass earlier could strand a player that still
// needs this block.
TEST_F(StartBlockTest, EndsWhenEveryLatestPacketCountsEveryPlayerTheOwnToo)
{
    Begin();
    EXPECT_EQ(flag_.load(), 1);
    From(1, Block(3, 0xB1));
    From(2, Block(3, 0xC2));
    // This machine holds all three now but has not yet said so.
    EXPECT_EQ(StartBlockExchangePass(), -1);
    EXPECT_EQ(SentTo(1).back()[0], 3);
    EXPECT_EQ(flag_.load(), 0);
    EXPECT_EQ(StartBlockExchangePass(), 1);
    EXPECT_EQ(Bytes(table_, table_ + 12),
              (Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0xB1, 0xB1, 0xB1, 0xB1, 0xC2, 0xC2, 0xC2, 0xC2}));
}

TEST_F(StartBlockTest, ABlockOfTheWrongSizeOrHeadIsNotHeld)
{
    Begin();
    Bytes longer = Block(3, 0xB1);
    longer.push_back(0);
    From(1, longer);
    From(2, Block(3, 0xC2, 0)); // the earlier game's parity
    for (int i = 0; i < 3; ++i) EXPECT_EQ(StartBlockExchangePass(), -1);
    EXPECT_FALSE(x_.players[1].blockHeld);
    EXPECT_FALSE(x_.players[2].blockHeld);
    From(1, Block(3, 0xB1));
    From(2, Block(3, 0xC2));
    // The passes before have used up the flag, so it is raised by hand. The next pass can then
    // send the own packet with count 3, and the one after it finishes.
    flag_ = 1;
    EXPECT_EQ(StartBlockExchangePass(), -1);
    EXPECT_EQ(StartBlockExchangePass(), 1);
}

TEST_F(StartBlockTest, TheFinalPacketAnswersAPlayerThatMissedIt)
{
    Begin();
    From(1, Block(3, 0xB1));
    From(2, Block(3, 0xC2));
    StartBlockExchangePass();
    ASSERT_EQ(StartBlockExchangePass(), 1);
    // The last packet sent in the exchange is the one kept for latecomers, so the answer further
    // down must match it byte for byte.
    const Bytes final = SentTo(2).back();
    EXPECT_EQ(final[0], 3);

    // Player 2 still waits and sends its block again: it gets the final one,
    // to itself only, until a frame packet shows it has gone on.
    ClearSlots();
    Send(0);
    net_.ClearSent();
    From(2, Block(3, 0xC2));
    Gather();
    EXPECT_EQ(SentTo(2), std::vector<Bytes>{final});
    EXPECT_TRUE(SentTo(1).empty());
    // A start block of the wrong size does not count as a player still waiting, so the number sent
    // stays at 1.
    Bytes shorter = Block(3, 0xC2);
    shorter.pop_back();
    From(2, shorter);
    Gather();
    EXPECT_EQ(SentTo(2).size(), 1u);
    // The head needs the new game's parity, or the packet would be ignored and player 2 would
    // still count as waiting. After it, the same start block brings no answer.
    From(2, Packet(kParityBit | 0, {}));
    Gather();
    From(2, Block(3, 0xC2));
    Gather();
    EXPECT_EQ(SentTo(2).size(), 1u);

    // The next exchange forgets it.
    Begin();
    EXPECT_TRUE(x_.finalStartPacket.empty());
}

class StartBlockEscTest : public StartBlockTest {
protected:
    void SetUp() override
    {
        StartBlockTest::SetUp();
        platform::SetHeadless(true);
        InitTimers(9);
        ResetInputState();
        InitInput();
        // The blocking exchange waits through the idle hook. One timer tick per call keeps time
        // moving on this thread, without a real timer.
        SetIdleHook([] { platform::FireTimerTicks(1); });
    }
    void TearDown() override
    {
        // The hook goes first because it fires timer ticks, which must not happen once the timers
        // are shut down.
        SetIdleHook(nullptr);
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
        StartBlockTest::TearDown();
    }
    ScopedEngineContext context_;
};

// Beginning the exchange toggles the parity and Esc toggles it back, so a later attempt starts
// from the same value. Key 1 is queued ahead of Esc to show that the wait passes over other
// commands instead of stopping at them. The own block is in its table row even though the exchange
// was given up.
TEST_F(StartBlockEscTest, EscTogglesTheParityBackAndAnswersZero)
{
    AddSingleKeyChord(0, kScanEscape, 1, 0);
    AddSingleKeyChord(5, kScanOne, 1, 0);
    OnKeyEvent(1, kScanOne); // another command first: dropped
    OnKeyEvent(1, kScanEscape);
    const uint32_t parity = x_.parity;
    EXPECT_EQ(ExchangeStartBlock(own_, kSize, table_, &flag_), 0);
    EXPECT_EQ(x_.parity, parity);
    for (const auto& p : x_.players) EXPECT_FALSE(p.present);
    EXPECT_EQ(Bytes(table_, table_ + kSize), Bytes(own_, own_ + kSize));
}

} // namespace

namespace {

// The start sync after a lost frame-0 packet: a player already in the live
// tick sends its frame-1 packet and asks for frame 2 again and again; either
// counts as its frame-0 packet (frame 0 holds no chunks), and the packet of
// frame 1 is still there for its frame. Other gathers keep waiting.
TEST_F(FrameExchangeTest, InTheStartSyncALaterPacketOrRequestCountsAsFrameZero)
{
    // A count of 100 keeps timeout requests out of this test; the check after the gather shows
    // that the start sync leaves the count as it was set.
    ResetFrameExchange(100);
    Send(0);
    From(1, Request(2, 0));
    From(2, Packet(1, State(2, 0x21)));
    // Both slots must be filled with length 0 and frame 0, not with the frame or chunks of the
    // datagram that stood in. Player 2's state chunk belongs to frame 1 and would be applied a
    // frame early otherwise.
    Gather(GatherShape::StartSync);
    ASSERT_NE(slots_[1], nullptr);
    ASSERT_NE(slots_[2], nullptr);
    EXPECT_EQ(lengths_[1], 0);
    EXPECT_EQ(lengths_[2], 0);
    EXPECT_EQ(frames_[1], 0);
    EXPECT_EQ(frames_[2], 0);
    EXPECT_EQ(x_.resendCount, 100);

    ClearSlots();
    Send(1);
    Gather();
    EXPECT_EQ(Slot(2), State(2, 0x21)) << "the frame-1 packet kept for its frame";

    // Outside the sync the same datagrams fill nothing.
    ClearSlots();
    Send(2);
    From(1, Request(3, 0));
    From(2, Packet(3, State(2, 0x23)));
    // A normal gather for frame 2 must not take frame 3 as a substitute, since a real frame can
    // hold chunks that would be skipped.
    Gather();
    EXPECT_EQ(slots_[1], nullptr);
    EXPECT_EQ(slots_[2], nullptr);
}

} // namespace
