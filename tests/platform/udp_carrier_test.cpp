// The UDP carrier on the loopback: the peer list, two game exchanges talking
// through real sockets, and datagrams it must not take.
#include "engine/system/fatal.h"
#include "game/command_line.h"
#include "game/frame_exchange.h"
#include "platform/udp/udp_carrier.h"
#include "support/exchange_rig.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A free loopback port: bound once, read back and let go.
int FreePort()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 is still in the zeroed address, so the system picks a free one; getsockname then
    // reads back which.
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

// Joins the ports with commas, each behind the loopback address and with no comma after the last.
// The place in the list is the player number.
std::string Peers(const std::vector<int>& ports)
{
    std::string s;
    for (int p : ports) s += (s.empty() ? "" : ",") + std::string("127.0.0.1:") + std::to_string(p);
    return s;
}

TEST(PeerList, GoodAndBadTexts)
{
    struct Case {
        const char* text;
        size_t players; // 0: refused
    };
    // A list needs 2 to 10 players. Spaces around an entry are allowed, and so is the same port on
    // another address, but the same address and port twice is refused, as are empty entries and
    // ports outside 1 to 65535.
    const Case cases[] = {
        {"127.0.0.1:4000,127.0.0.1:4001", 2},
        {" 127.0.0.1:4000 , localhost:4001 ,127.0.0.2:4000", 3},
        {"127.0.0.1:1,127.0.0.1:2,127.0.0.1:3,127.0.0.1:4,127.0.0.1:5,127.0.0.1:6,127.0.0.1:7,127.0.0.1:8,127.0.0.1:9,"
         "127.0.0.1:10",
         10},
        {"127.0.0.1:1,127.0.0.1:2,127.0.0.1:3,127.0.0.1:4,127.0.0.1:5,127.0.0.1:6,127.0.0.1:7,127.0.0.1:8,127.0.0.1:9,"
         "127.0.0.1:10,127.0.0.1:11",
         0},
        {"", 0},
        {"127.0.0.1:4000", 0},
        {"127.0.0.1:4000,", 0},
        {"127.0.0.1:4000,,127.0.0.1:4001", 0},
        {"127.0.0.1,127.0.0.1:4001", 0},
        {":4000,127.0.0.1:4001", 0},
        {"127.0.0.1:0,127.0.0.1:4001", 0},
        {"127.0.0.1:65536,127.0.0.1:4001", 0},
        {"127.0.0.1:40a0,127.0.0.1:4001", 0},
        {"127.0.0.1:-1,127.0.0.1:4001", 0},
        {"127.0.0.1:4000,127.0.0.1:4000", 0},
        {"127.0.0.1:4000;127.0.0.1:4001", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<sockaddr_in> peers;
        std::string error;
        EXPECT_EQ(platform::ParsePeerList(c.text, peers, error), c.players > 0);
        if (c.players) {
            EXPECT_EQ(peers.size(), c.players);
            EXPECT_EQ(ntohs(peers[0].sin_port), c.players == 10 ? 1 : 4000);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// Opens one carrier for each of two players on the same peer list. The index is the player number
// throughout: in the ports, the peers and the carriers. Each carrier must sit on the port of its
// own entry, since that is where the other side sends.
class UdpCarrierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ports_ = {FreePort(), FreePort()};
        std::string error;
        ASSERT_TRUE(platform::ParsePeerList(Peers(ports_), peers_, error)) << error;
        for (int p = 0; p < 2; ++p) {
            carriers_.push_back(platform::UdpCarrier::Open(peers_, p, error));
            ASSERT_TRUE(carriers_.back()) << error;
            EXPECT_EQ(carriers_.back()->LocalPort(), ports_[static_cast<size_t>(p)]);
        }
    }
    std::vector<int> ports_;
    std::vector<sockaddr_in> peers_;
    std::vector<std::unique_ptr<platform::UdpCarrier>> carriers_;
};

TEST_F(UdpCarrierTest, TwoGamesExchangeStartBlocksAndTwoHundredFrames)
{
    vorn::test::ExchangeRig rig({carriers_[0].get(), carriers_[1].get()});
    std::vector<std::vector<uint8_t>> blocks = {std::vector<uint8_t>(48, 0x11), std::vector<uint8_t>(48, 0x22)};
    auto r = rig.RunGame(blocks, 200, 200000);
    ASSERT_TRUE(r.finished) << r.rounds;
    // Both sides must hold the same table of 96 bytes: the 48 of player 0 and then the 48 of
    // player 1, whichever arrived first.
    std::vector<uint8_t> table(48, 0x11);
    table.insert(table.end(), 48, 0x22);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.startResults[static_cast<size_t>(i)], 1);
        EXPECT_EQ(r.tables[static_cast<size_t>(i)], table);
        ASSERT_EQ(r.frames[static_cast<size_t>(i)].size(), 201u);
    }
    EXPECT_EQ(r.frames[0], r.frames[1]);
    EXPECT_EQ(carriers_[0]->Dropped(), 0u);
}

TEST_F(UdpCarrierTest, DatagramsFromAnUnlistedAddressOrTooLongAreDropped)
{
    // The stranger's socket is on the loopback too, but its port is not in the list, so the port
    // has to count when the sender is looked up.
    int stranger = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(stranger, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    const uint8_t packet[5] = {0x01, 0x01, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        sendto(stranger, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&peers_[0]), sizeof peers_[0]);
    uint8_t buffer[platform::kMaxDatagram];
    EXPECT_EQ(carriers_[0]->Receive(1, buffer, sizeof buffer), -1);
    EXPECT_EQ(carriers_[0]->Dropped(), 3u);
    close(stranger);

    std::vector<uint8_t> big(platform::kMaxDatagram + 1, 0);
    carriers_[1]->SendTo(0, big.data(), big.size()); // refused at the sender
    big.pop_back();
    carriers_[1]->SendTo(0, big.data(), big.size());
    carriers_[1]->SendTo(0, packet, sizeof packet);
    // The first datagram to come out is the one of exactly kMaxDatagram bytes, which shows that
    // the one a byte longer did not come through.
    EXPECT_EQ(carriers_[0]->Receive(1, buffer, sizeof buffer), static_cast<int>(platform::kMaxDatagram));
    EXPECT_EQ(carriers_[0]->Receive(1, buffer, sizeof buffer), 5);
    EXPECT_EQ(carriers_[0]->Receive(0, buffer, sizeof buffer), -1); // its own player
    EXPECT_EQ(carriers_[0]->Receive(9, buffer, sizeof buffer), -1);
}

TEST_F(UdpCarrierTest, AFloodKeepsOnlyABoundedQueue)
{
    const uint8_t packet[5] = {0x01, 0x01, 0, 0, 0};
    // All are sent before the first Receive, 20 more than the queue may hold, so that the limit is
    // met.
    for (size_t i = 0; i < platform::kPeerQueueLimit + 20; ++i) carriers_[1]->SendTo(0, packet, sizeof packet);
    uint8_t buffer[platform::kMaxDatagram];
    size_t taken = 0;
    while (carriers_[0]->Receive(1, buffer, sizeof buffer) >= 0) ++taken;
    EXPECT_LE(taken, platform::kPeerQueueLimit + 1);
    EXPECT_GE(taken, platform::kPeerQueueLimit);
}

// "-multiplay" with VORN_PEERS, through the game's own start.
class MultiplayOptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fatal handler throws, so a failed start returns to the test as an exception. Both
        // setters give back what was there before, which TearDown needs.
        previousFatal_ = SetFatalHandler(ThrowingFatalHandler);
        previous_ = SetCurrentFrameExchange(&x_);
        ResetCommandLine();
    }
    void TearDown() override
    {
        // The exchange is stopped while x_ is still the current one; after the next line the call
        // would no longer be about x_.
        StopFrameExchange();
        SetCurrentFrameExchange(previous_);
        SetFatalHandler(previousFatal_);
        ResetCommandLine();
        unsetenv("VORN_PEERS");
    }
    // Sets the options and the peer list that StartFrameExchange goes by. Mode 0 plays over the
    // network and -1 locally; the last argument of setenv lets each call replace the list of an
    // earlier one.
    void Multiplay(int mode, int local, int leader, const std::string& peers)
    {
        Options().networkMode = mode;
        Options().localPlayerNumber = local;
        Options().leaderIndex = leader;
        setenv("VORN_PEERS", peers.c_str(), 1);
    }
    FrameExchange x_;
    FrameExchange* previous_ = nullptr;
    FatalHandler previousFatal_ = nullptr;
};

TEST_F(MultiplayOptionTest, TheListSetsThePlayersAndThisMachinesNumber)
{
    const int a = FreePort(), b = FreePort(), c = FreePort();
    Multiplay(0, 1, 2, Peers({a, b, c}));
    StartFrameExchange();
    EXPECT_FALSE(ExchangeLocalMode());
    EXPECT_EQ(ExchangePlayerCount(), 3);
    EXPECT_EQ(ExchangeLocalPlayer(), 1);
    EXPECT_EQ(ExchangeLeader(), 2);
    ASSERT_NE(x_.ownedCarrier, nullptr);
    // Player 1 must hold the second port of the list; the cast is needed since the exchange keeps
    // its carrier by a more general type.
    EXPECT_EQ(static_cast<platform::UdpCarrier*>(x_.ownedCarrier.get())->LocalPort(), b);
    StopFrameExchange();

    // This text is no valid peer list, so a local start that read it would end in a fatal error.
    Multiplay(-1, 1, 2, "not read");
    StartFrameExchange();
    EXPECT_TRUE(ExchangeLocalMode());
    EXPECT_EQ(ExchangePlayerCount(), 1);
}

TEST_F(MultiplayOptionTest, ABadListOrNumberIsAFatalErrorNamingThePeers)
{
    const int a = FreePort(), b = FreePort();
    // This socket keeps port a taken for the last case, where player 0 has to bind it. The
    // one-entry case names b, so the busy port is not what refuses it.
    int held = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<uint16_t>(a));
    ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    struct Case {
        const char* what;
        int local, leader;
        std::string peers;
    };
    const Case cases[] = {
        {"no list", 0, 0, ""},
        {"one entry", 0, 0, Peers({b})},
        {"no port", 0, 0, "127.0.0.1,127.0.0.1:4001"},
        {"player outside", 2, 0, Peers({a, b})},
        {"negative player", -1, 0, Peers({a, b})},
        {"leader outside", 1, 5, Peers({a, b})},
        {"port in use", 0, 0, Peers({a, b})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Multiplay(0, c.local, c.leader, c.peers);
        bool thrown = false;
        try {
            StartFrameExchange();
        } catch (const FatalErrorException& e) {
            thrown = true;
            // rfind with position 0 matches only at the start, so the message must begin with the
            // name of the variable.
            EXPECT_EQ(std::string(e.what()).rfind("VORN_PEERS: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("File: vorn_mp, Line: "), std::string::npos) << e.what();
        }
        EXPECT_TRUE(thrown);
    }
    close(held);
}

} // namespace
