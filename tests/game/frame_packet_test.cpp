// The exact bytes of frame packets, resend requests, start-block packets and
// the game's set-up record.
#include "game/frame_exchange.h"
#include "game/frame_packet.h"
#include "platform/headless/inprocess_network.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Runs player 0 of two on an in-process network. With one other player, each packet sent ends up
// in the single list Sent(0, 1), where its exact bytes can be compared. The exchange is installed
// as the current one before it is started and stopped before the previous one returns.
class FramePacketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = SetCurrentFrameExchange(&x_);
        StartFrameExchange(ExchangeSetup{&net_.Carrier(0), 2, 0, 0});
    }
    void TearDown() override
    {
        StopFrameExchange();
        SetCurrentFrameExchange(previous_);
    }
    // The packet as it went to the other player.
    Bytes LastSent() const
    {
        const auto& sent = net_.Sent(0, 1);
        return sent.empty() ? Bytes{} : sent.back();
    }

    platform::InProcessNetwork net_{2};
    FrameExchange x_;
    FrameExchange* previous_ = nullptr;
};

TEST_F(FramePacketTest, BeginAppendEndGiveTheHeadParityChunksAndTheirChecksum)
{
    // Static, so the captureless lambdas in the table can use it. Kind 0x100 takes the address
    // through the value parameter and copies as many bytes as the length says.
    static const uint8_t kRaw[3] = {0x10, 0x20, 0x30};
    struct Case {
        const char* what;
        uint32_t parity;
        int32_t frame;
        std::function<void()> append;
        Bytes bytes;
    };
    // The kind alone sets the width of a value: 0x200, 0x300 and 0x400 write its low one, two or
    // four bytes, low byte first, whatever the length parameter says. 0x1FE thus leaves FE and
    // 0x1ABCD leaves CD AB. The checksum adds up the bytes behind it: in the case with three
    // values they sum to 801, and 801 modulo 256 is 33, or 0x21.
    const std::vector<Case> cases = {
        {"empty packet", 0, 5, [] {}, {0x05, 0x05, 0x00, 0x00, 0x00}},
        {"parity bit in the head", kParityBit, 0x12345, [] {}, {0xE9, 0x45, 0x23, 0x01, 0x80}},
        {"frame cut to 30 bits", 0, static_cast<int32_t>(0xC0000007), [] {}, {0x07, 0x07, 0x00, 0x00, 0x00}},
        {"one, two and four bytes of a value",
         0,
         1,
         [] {
             EXPECT_EQ(AppendPacketField(0x200, 0, 0x1FE), 1);
             EXPECT_EQ(AppendPacketField(0x300, 0, 0x1ABCD), 1);
             EXPECT_EQ(AppendPacketField(0x400, 0, 0x11223344), 1);
         },
         {0x21, 0x01, 0x00, 0x00, 0x00, 0xFE, 0xCD, 0xAB, 0x44, 0x33, 0x22, 0x11}},
        {"bytes from an address",
         kParityBit,
         2,
         [] { EXPECT_EQ(AppendPacketField(0x100, 3, reinterpret_cast<intptr_t>(kRaw)), 1); },
         {0xE2, 0x02, 0x00, 0x00, 0x80, 0x10, 0x20, 0x30}},
        {"a state chunk as the frame tick appends it",
         0,
         9,
         [] {
             AppendPacketField(0x200, 1, kChunkPlayerState);
             AppendPacketField(0x200, 1, 0);
             AppendPacketField(0x400, 4, static_cast<intptr_t>(0x80000001u));
         },
         {0x8B, 0x09, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x_.parity = c.parity;
        BeginFramePacket(c.frame);
        c.append();
        EndFramePacket();
        EXPECT_EQ(LastSent(), c.bytes);
        // The history must hold the same bytes that were sent, because resend requests are
        // answered from it. Its frame is cut to 30 bits like the one in the head: 0xC0000007 is
        // kept as 7, leaving the top two bits for the parity and the start-block mark.
        const auto& h = x_.history[x_.historyIndex];
        EXPECT_EQ(Bytes(h.buffer.begin(), h.buffer.begin() + static_cast<long>(h.length)), c.bytes);
        EXPECT_EQ(h.frame, static_cast<int32_t>(static_cast<uint32_t>(c.frame) & kPacketFrameMask));
    }
}

// Two entries are enough to answer for the current frame and the one before. Beginning frame 2
// must move to the other entry, or frame 1 would be overwritten while a peer may still ask for it.
TEST_F(FramePacketTest, BeginAlternatesTheTwoHistoryEntries)
{
    BeginFramePacket(1);
    EndFramePacket();
    const int first = x_.historyIndex;
    BeginFramePacket(2);
    EndFramePacket();
    EXPECT_NE(x_.historyIndex, first);
    EXPECT_EQ(x_.history[first].frame, 1);
    EXPECT_EQ(x_.history[x_.historyIndex].frame, 2);
}

TEST_F(FramePacketTest, AppendsPastTheOutgoingBufferAreRefused)
{
    static const std::vector<uint8_t> kFill(kOutgoingBufferSize, 0x01);
    BeginFramePacket(3);
    // Checksum and head already take five bytes, so this fill reaches the end of the buffer
    // exactly and is still accepted.
    EXPECT_EQ(AppendPacketField(0x100, static_cast<int32_t>(kOutgoingBufferSize - 5), reinterpret_cast<intptr_t>(kFill.data())), 1);
    EXPECT_EQ(x_.outLength, kOutgoingBufferSize);
    const uint8_t checksum = x_.out[0];
    // A refused append returns 0 and changes neither the length nor byte 0, so the packet built so
    // far stays intact. A length of -1 is refused as well, though adding it to the current length
    // would appear to fit.
    EXPECT_EQ(AppendPacketField(0x200, 0, 7), 0);
    EXPECT_EQ(AppendPacketField(0x100, 1, reinterpret_cast<intptr_t>(kFill.data())), 0);
    EXPECT_EQ(AppendPacketField(0x100, -1, reinterpret_cast<intptr_t>(kFill.data())), 0);
    EXPECT_EQ(x_.outLength, kOutgoingBufferSize);
    EXPECT_EQ(x_.out[0], checksum);
}

TEST_F(FramePacketTest, ResendRequestIsThirteenBytesToThePlayerAsked)
{
    x_.parity = kParityBit;
    BeginFramePacket(7);
    EndFramePacket();
    net_.ClearSent();
    SendResendRequest(1);
    // The head is 0xBFFFFFFF: the parity bit with all 30 frame bits set, which marks a request.
    // Frame 7 and player 1 follow as four bytes each. The twelve bytes after the checksum sum to
    // 964, which leaves 0xC4.
    const Bytes want = {0xC4, 0xFF, 0xFF, 0xFF, 0xBF, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    ASSERT_EQ(net_.Sent(0, 1).size(), 1u);
    EXPECT_EQ(net_.Sent(0, 1)[0], want);
    auto written = WriteResendRequest({kParityBit, 7, 1});
    EXPECT_EQ(Bytes(written.begin(), written.end()), want);

    ResendRequest r;
    ASSERT_TRUE(ReadResendRequest(want.data(), want.size(), r));
    EXPECT_EQ(r.parity, kParityBit);
    EXPECT_EQ(r.frame, 7);
    EXPECT_EQ(r.player, 1);
    // The length must be exactly 13: one byte less and one byte more are both refused.
    EXPECT_FALSE(ReadResendRequest(want.data(), 12, r));
    Bytes longer = want;
    longer.push_back(0);
    EXPECT_FALSE(ReadResendRequest(longer.data(), longer.size(), r));
}

TEST_F(FramePacketTest, StartBlockPacketIsCountHeadAndBlock)
{
    const uint8_t block[3] = {0xAA, 0xBB, 0xCC};
    uint8_t table[6] = {};
    ASSERT_EQ(BeginStartBlockExchange(block, 3, table, nullptr), -1);
    EXPECT_EQ(x_.parity, kParityBit); // toggled for the new game
    // With a null flag the pass still sends. The count is 1 because only the own block is held,
    // and 0xC0 joins the parity bit with bit 30, the start-block mark. With parity 0 the same byte
    // is 0x40.
    EXPECT_EQ(StartBlockExchangePass(), -1);
    ASSERT_EQ(net_.Sent(0, 1).size(), 1u);
    EXPECT_EQ(net_.Sent(0, 1)[0], (Bytes{0x01, 0x00, 0x00, 0x00, 0xC0, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(WriteStartBlockPacket(2, 0, block, 3), (Bytes{0x02, 0x00, 0x00, 0x00, 0x40, 0xAA, 0xBB, 0xCC}));
}

TEST(GameSetupRecord, FieldsSitAtTheirOffsets)
{
    GameSetup s;
    s.playerCount = 2;
    s.localPlayer = 1;
    s.missionId = 0x00010203;
    SetFieldText(s.pilotName, "Pilot");
    // The title has room for 31 characters and the zero at offset 91, so the text is cut after
    // "thi" and the file name still starts at 92.
    SetFieldText(s.filmTitle, "A title that is longer than thirty-one bytes");
    SetFieldText(s.fileName, ".\\r\\lastmiss.d");
    s.steps = 108;
    s.kills = 7;
    s.score = -5;
    s.seed = 0x12345678;
    s.difficulty = 3;
    s.bonus = 1;
    for (int i = 0; i < 10; ++i) s.startSpots[static_cast<size_t>(i)] = 100 + i;
    s.viewPlayer = 1;

    auto b = WriteGameSetup(s);
    // Reads four bytes low byte first. The top byte is widened to unsigned before the shift, so a
    // negative value such as the score of -5 does not overflow a signed int.
    auto word = [&](size_t at) {
        return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
    };
    EXPECT_EQ(word(0), 2);
    EXPECT_EQ(word(4), 1);
    EXPECT_EQ(word(8), 0x00010203);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[12])), "Pilot");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[60])), "A title that is longer than thi");
    EXPECT_EQ(b[91], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[92])), ".\\r\\lastmiss.d");
    EXPECT_EQ(word(108), 108);
    EXPECT_EQ(word(112), 7);
    EXPECT_EQ(word(116), -5);
    EXPECT_EQ(word(120), 0x12345678);
    EXPECT_EQ(word(124), 3);
    EXPECT_EQ(word(128), 1);
    EXPECT_EQ(word(132), 100);
    // Ten start spots of four bytes begin at 132, so the last is at 132 + 36 = 168 and holds 100 +
    // 9. The view player follows at 172 and the used part ends at 176.
    EXPECT_EQ(word(168), 109);
    EXPECT_EQ(word(172), 1);
    for (size_t i = 176; i < kGameSetupSize; ++i) EXPECT_EQ(b[i], 0) << i;

    GameSetup back;
    ASSERT_TRUE(ReadGameSetup(b.data(), b.size(), back));
    EXPECT_EQ(back, s);
    EXPECT_FALSE(ReadGameSetup(b.data(), kGameSetupSize - 1, back));
}

TEST(GameSetupRecord, BytesBehindATextsEndSurviveARoundTrip)
{
    std::array<uint8_t, kGameSetupSize> raw{};
    // Gives the used bytes varied values, so a field that was moved or cleaned up would show. The
    // rest stays zero, as the writer leaves it. The zero at 20 ends the pilot name after eight
    // characters, and the bytes behind it must still come back unchanged.
    for (size_t i = 0; i < 176; ++i) raw[i] = static_cast<uint8_t>(i * 37 + 1);
    raw[20] = 0; // a name ends early; what follows it is kept
    GameSetup s;
    ASSERT_TRUE(ReadGameSetup(raw.data(), raw.size(), s));
    EXPECT_EQ(WriteGameSetup(s), raw);
}

TEST(MissionStartBlockRecord, IsFortyEightBytes)
{
    MissionStartBlock b;
    // The three numbers lie at 0, 4 and 8 and the name at 12. The mission id is written low byte
    // first as 05 01 02 00, which puts 0x02 at byte 2, and a seed of -1 must survive as a signed
    // value.
    b.missionId = 0x00020105;
    b.difficulty = 2;
    b.seed = -1;
    SetFieldText(b.pilotName, "Ace");
    auto bytes = WriteMissionStartBlock(b);
    EXPECT_EQ(bytes[0], 0x05);
    EXPECT_EQ(bytes[2], 0x02);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes[8], 0xFF);
    EXPECT_EQ(bytes[12], 'A');
    EXPECT_EQ(bytes[15], 0);
    MissionStartBlock back = ReadMissionStartBlock(bytes.data());
    EXPECT_EQ(back.missionId, b.missionId);
    EXPECT_EQ(back.seed, -1);
    EXPECT_EQ(FieldText(back.pilotName), "Ace");
}

} // namespace
