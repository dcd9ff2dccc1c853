/*
 * Tests the queue of background reads, which copies parts of resource streams into the caller's
 * buffers one chunk at a time. The fixture makes a small archive and starts the timers and the
 * queue; each test then adds requests, fires timer ticks by hand and calls the poll point, so
 * progress is exact and needs no waiting. A request reports its end through an atomic flag that
 * goes from 0 to 1. The buffers are compared with the byte pattern the archive was made from.
 */
#include "engine/mem_res/background_read.h"

#include "engine/mem_res/resource_archive.h"
#include "engine/system/timers.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/resource_fixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using vorn::test::ArchiveWriter;
using vorn::test::ResourceEngine;

// The seed makes S1 and S2 differ at every offset, so a chunk from the wrong stream is noticed.
// The pattern repeats after 256 bytes; a chunk of 10,000 is no multiple of that, so a read that is
// one chunk off is noticed too.
std::vector<uint8_t> Bytes(size_t n, int seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + seed);
    return v;
}

class BackgroundReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        InitTimers(9);
        InitBackgroundReads();
        engine.Open(ArchiveWriter().Add("S1", Bytes(30000, 1)).Add("S2", Bytes(30000, 2)).Add("Short", Bytes(500, 3)));
    }
    void TearDown() override
    {
        // Reverse order of SetUp. The engine is a member and is destroyed only after TearDown.
        ShutdownBackgroundReads();
        ShutdownTimers();
    }
    // One step: 12 ticks, then the poll point.
    void Step()
    {
        platform::FireTimerTicks(kBackgroundReadInterval);
        PollPoint();
    }

    ResourceEngine engine;
};

TEST_F(BackgroundReadTest, ReadsInStepsOfTenThousandBytes)
{
    int32_t s = OpenResourceStream(engine.fs(), "S1");
    std::vector<uint8_t> dst(25000, 0);
    std::atomic<int32_t> done{0};
    // The 25,000 bytes take three steps of 10,000, 10,000 and 5,000, and the flag stays 0 until
    // the last one.
    EXPECT_EQ(AddBackgroundRead(s, 1000, 25000, dst.data(), &done), 2);
    PollPoint(); // no tick yet: nothing runs
    EXPECT_EQ(dst[0], 0);

    platform::FireTimerTicks(1);
    PollPoint(); // the first step runs at once
    // Buffer byte 9999 is stream byte 1000 + 9999 = 10999. The source bytes at the other probed
    // places are not zero, so a zero there means not read yet.
    EXPECT_EQ(dst[9999], Bytes(30000, 1)[10999]);
    EXPECT_EQ(dst[10000], 0);
    platform::FireTimerTicks(11);
    PollPoint();
    EXPECT_EQ(dst[10000], 0); // 11 ticks: not yet
    platform::FireTimerTicks(1);
    PollPoint();
    EXPECT_NE(dst[19999], 0);
    EXPECT_EQ(done.load(), 0);
    Step();
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(BackgroundReadCount(), 0);
    std::vector<uint8_t> whole = Bytes(30000, 1);
    EXPECT_EQ(dst, std::vector<uint8_t>(whole.begin() + 1000, whole.begin() + 26000));
}

TEST_F(BackgroundReadTest, RequestsTakeTurnsAndCancellingMovesTheTurnOn)
{
    int32_t s1 = OpenResourceStream(engine.fs(), "S1");
    int32_t s2 = OpenResourceStream(engine.fs(), "S2");
    std::vector<uint8_t> d1(20000, 0), d2(20000, 0), d3(500, 0);
    std::atomic<int32_t> done1{0}, done2{0}, done3{0};
    int32_t id1 = AddBackgroundRead(s1, 0, 20000, d1.data(), &done1);
    int32_t id2 = AddBackgroundRead(s2, 0, 20000, d2.data(), &done2);
    EXPECT_EQ(id2, id1 + 1);
    // Both requests need two chunks, and the four steps serve s1, s2, s1, s2.
    Step();
    EXPECT_NE(d1[9999], 0);
    EXPECT_EQ(d2[0], 0);
    Step();
    EXPECT_NE(d2[9999], 0);
    Step();
    EXPECT_EQ(done1.load(), 1);
    EXPECT_EQ(done2.load(), 0);
    Step();
    EXPECT_EQ(done2.load(), 1);
    const std::vector<uint8_t> w1 = Bytes(30000, 1), w2 = Bytes(30000, 2);
    EXPECT_EQ(d1, std::vector<uint8_t>(w1.begin(), w1.begin() + 20000));
    EXPECT_EQ(d2, std::vector<uint8_t>(w2.begin(), w2.begin() + 20000));

    // Three requests; the one served next is cancelled.
    int32_t s3 = OpenResourceStream(engine.fs(), "Short");
    int32_t a = AddBackgroundRead(s1, 0, 20000, d1.data(), &done1);
    int32_t b = AddBackgroundRead(s2, 0, 20000, d2.data(), &done2);
    AddBackgroundRead(s3, 0, 500, d3.data(), &done3);
    Step(); // a's first chunk; b is next
    EXPECT_EQ(BackgroundReadNextIndex(), 1);
    // With b gone from index 1 the short request moves up into its place, so the next index must
    // stay 1 or that request would lose its turn.
    CancelBackgroundRead(b);
    CancelBackgroundRead(9999); // unknown
    EXPECT_EQ(BackgroundReadCount(), 2);
    Step(); // the short one, which followed b
    EXPECT_EQ(done3.load(), 1);
    // The finished request has left the list, so the turn wraps to index 0, where a still waits.
    EXPECT_EQ(BackgroundReadNextIndex(), 0);
    CancelBackgroundRead(a);
    EXPECT_EQ(BackgroundReadCount(), 0);
}

TEST_F(BackgroundReadTest, ShortStreamsEmptyRequestsAndTheNinthRequest)
{
    int32_t s = OpenResourceStream(engine.fs(), "Short");
    std::vector<uint8_t> dst(20000, 0xEE);
    std::atomic<int32_t> ends{0}, empty{0};
    AddBackgroundRead(s, 100, 20000, dst.data(), &ends); // the stream has 400 bytes left
    AddBackgroundRead(-1, 0, 0, dst.data() + 10000, &empty);
    Step();
    // Meeting the end of the stream completes the request in one step, though 20,000 bytes would
    // need two. The flag is the same 1 as for a full read.
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(dst[399], Bytes(500, 3)[499]);
    EXPECT_EQ(dst[400], 0xEE);
    Step();
    EXPECT_EQ(empty.load(), 1);
    EXPECT_EQ(dst[10000], 0xEE);

    std::atomic<int32_t> flags[9];
    // Both earlier requests are done and no step runs here, so these eight fill the list.
    for (int i = 0; i < 8; ++i) EXPECT_GT(AddBackgroundRead(s, 0, 10, dst.data(), &flags[i]), 0);
    EXPECT_EQ(AddBackgroundRead(s, 0, 10, dst.data(), &flags[8]), -1);
}

TEST_F(BackgroundReadTest, RequestsMayComeFromAnotherThread)
{
    int32_t s = OpenResourceStream(engine.fs(), "S1");
    std::vector<uint8_t> dst(30000, 0);
    std::atomic<int32_t> done{0};
    std::thread sound([&] { AddBackgroundRead(s, 0, 30000, dst.data(), &done); });
    // The join puts the add before the first step, so the two do not overlap.
    sound.join();
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(done.load(std::memory_order_acquire), 1);
    EXPECT_EQ(dst, Bytes(30000, 1));
}

} // namespace
