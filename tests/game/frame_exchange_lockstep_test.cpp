// Two and three frame exchanges over the in-process network under loss,
// delay, reordering, duplication and damage: every machine must end the
// start-of-game exchange with the same blocks and decode the same chunks in
// every frame. Each run is bounded in network ticks, so a hang fails.
#include "game/frame_exchange.h"
#include "support/exchange_rig.h"
#include "support/packet_faults.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vorn::test::ExchangeRig;
using vorn::test::IsStartBlockPacket;
using vorn::test::MakeFaultShaper;
using vorn::test::PacketFaults;

constexpr int kFrames = 1000;

std::vector<std::vector<uint8_t>> Blocks(int players)
{
    std::vector<std::vector<uint8_t>> blocks;
    for (int p = 0; p < players; ++p) {
        std::vector<uint8_t> b(48);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(p * 50 + i);
        blocks.push_back(b);
    }
    return blocks;
}

// Every machine holds every block and decoded every frame as planned.
void ExpectLockStep(const ExchangeRig::Result& r, int players, int frames)
{
    ASSERT_TRUE(r.finished) << "unfinished after " << r.rounds << " rounds";
    std::vector<uint8_t> table;
    for (const auto& b : Blocks(players)) table.insert(table.end(), b.begin(), b.end());
    for (int i = 0; i < players; ++i) {
        EXPECT_EQ(r.startResults[static_cast<size_t>(i)], 1) << i;
        EXPECT_EQ(r.tables[static_cast<size_t>(i)], table) << i;
        ASSERT_EQ(r.frames[static_cast<size_t>(i)].size(), static_cast<size_t>(frames + 1)) << i;
    }
    for (int f = 0; f <= frames; ++f) {
        std::string want;
        for (int p = 0; p < players; ++p) {
            const auto c = ExchangeRig::PlannedChunks(p, f);
            want += static_cast<char>(p);
            want += static_cast<char>(c.size());
            want.append(c.begin(), c.end());
        }
        for (int i = 0; i < players; ++i)
            ASSERT_EQ(r.frames[static_cast<size_t>(i)][static_cast<size_t>(f)], want) << "machine " << i << " frame " << f;
    }
}

struct FaultCase {
    const char* name;
    PacketFaults faults;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class LockStepUnderFaults : public ::testing::TestWithParam<std::tuple<int, FaultCase>> {};

TEST_P(LockStepUnderFaults, EveryMachineDecodesTheSameFrames)
{
    const int players = std::get<0>(GetParam());
    const PacketFaults base = std::get<1>(GetParam()).faults;
    ExchangeRig rig(players);
    // Each direction has its own share: one heavier, one lighter.
    rig.Net().SetShaper(MakeFaultShaper(players * 977 + base.lossPercent, [base](int from, int to) {
        PacketFaults f = base;
        if ((from + to) % 2) {
            f.lossPercent /= 2;
            f.duplicatePercent /= 2;
            f.damagePercent /= 2;
        }
        return f;
    }));
    ExpectLockStep(rig.RunGame(Blocks(players), kFrames, 600000), players, kFrames);
}

const FaultCase kFaultCases[] = {
    {"None", {}},
    {"Loss", {.lossPercent = 8}},
    {"Delay", {.minDelay = 4, .maxDelay = 4}},
    {"Reordering", {.minDelay = 0, .maxDelay = 9}},
    {"Duplication", {.duplicatePercent = 25}},
    {"Damage", {.damagePercent = 8}},
    {"AllAtOnce", {.lossPercent = 6, .duplicatePercent = 10, .damagePercent = 6, .minDelay = 0, .maxDelay = 6}},
};

INSTANTIATE_TEST_SUITE_P(Faults, LockStepUnderFaults,
                         ::testing::Combine(::testing::Values(2, 3), ::testing::ValuesIn(kFaultCases)),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + "Players" + std::get<1>(info.param).name;
                         });

TEST(LockStep, TheBlockingStartExchangeWaitsThroughTheIdleHook)
{
    ExchangeRig rig(3);
    rig.Net().SetShaper(MakeFaultShaper(5, [](int, int) { return PacketFaults{.lossPercent = 10, .maxDelay = 3}; }));
    ExpectLockStep(rig.RunGame(Blocks(3), 50, 100000, true), 3, 50);
}

// Losing any one start-block packet, each in turn, still completes.
TEST(LockStep, LosingAnyOneStartBlockPacketStillCompletes)
{
    for (int players = 2; players <= 3; ++players) {
        for (int k = 0;; ++k) {
            SCOPED_TRACE("players " + std::to_string(players) + ", start block " + std::to_string(k));
            auto seen = std::make_shared<int>(0);
            ExchangeRig rig(players);
            rig.Net().SetShaper(MakeFaultShaper(
                1, [](int, int) { return PacketFaults{}; },
                [seen, k](int, int, const std::vector<uint8_t>& bytes) {
                    return IsStartBlockPacket(bytes) && (*seen)++ == k;
                }));
            ExpectLockStep(rig.RunGame(Blocks(players), 5, 50000), players, 5);
            if (*seen <= k) break; // fewer were sent than k: every one was tried
            ASSERT_LT(k, 200);
        }
    }
}

// Every packet player 1 sends inside the exchange once it holds every block
// is lost: it leaves when the others' complete packets reach it, and the
// others only finish through the final packet it keeps afterwards (its frame
// packets make them forget its earlier block).
TEST(LockStep, APlayerWhoseCompletePacketsAreAllLostStillLetsTheOthersFinish)
{
    for (int players = 2; players <= 3; ++players) {
        SCOPED_TRACE(players);
        ExchangeRig rig(players);
        ExchangeRig* r = &rig;
        auto dropped = std::make_shared<int>(0);
        rig.Net().SetShaper(MakeFaultShaper(
            2, [](int, int) { return PacketFaults{.minDelay = 1, .maxDelay = 1}; },
            [r, players, dropped](int from, int, const std::vector<uint8_t>& bytes) {
                const bool drop = from == 1 && IsStartBlockPacket(bytes) && bytes[0] == players &&
                                  r->Exchange(1).startBlock.active;
                *dropped += drop;
                return drop;
            }));
        ExpectLockStep(rig.RunGame(Blocks(players), 5, 50000), players, 5);
        EXPECT_GT(*dropped, 0);
    }
}

TEST(LockStep, ALostFirstFramePacketIsResentAtTheTimeout)
{
    ExchangeRig rig(2, 100);
    auto dropped = std::make_shared<int>(0);
    rig.Net().SetShaper(MakeFaultShaper(
        3, [](int, int) { return PacketFaults{}; },
        [dropped](int from, int, const std::vector<uint8_t>& bytes) {
            const bool frameZero = bytes.size() == 5 && !IsStartBlockPacket(bytes) && bytes[1] == 0 && bytes[2] == 0 &&
                                   bytes[3] == 0 && (bytes[4] & 0x3F) == 0;
            return from == 0 && frameZero && (*dropped)++ == 0;
        }));
    auto result = rig.RunGame(Blocks(2), 3, 5000);
    EXPECT_EQ(*dropped, 2); // one lost, its resent copy through
    ExpectLockStep(result, 2, 3);
    EXPECT_GE(result.rounds, 100);
}

} // namespace
