/*
 * Tests the setup program's sixteen-voice mixer and the Test FX dialog that plays through it,
 * mostly on a headless device where the test advances time by hand. A fixture test starts voices,
 * advances the clock, then checks the captured stereo mix and the events the voices reported. Work
 * that Test FX posts in answer to those events waits in a queue until the test runs it. The last
 * test uses a running mixer timer with SDL's dummy driver instead, so it has to lock and wait
 * rather than step.
 */
#include "setup/setup_sound.h"
#include "setup/test_fx.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/headless/headless_audio.h"
#include "platform/periodic_timer.h"
#include "support/setup_files_writer.h"

using namespace setup_sound;

namespace {

struct Event {
    int zero, event, voice;
    bool operator==(const Event&) const = default;
};

class SetupSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        platform::SetHeadlessAudioAvailable(true);
        ASSERT_EQ(StartSetupSound(22050, 16), 0);
        // The capture outlives a single test, so it is emptied here to let Runs and Sides see only
        // what this test mixes.
        platform::ClearHeadlessAudioCapture();
    }
    void TearDown() override { StopSetupSound(); }

    // The description points into data without owning it, so the vector must stay alive and
    // unresized while the description is used. The callback also holds the fixture itself, whose
    // events list it fills.
    SampleDesc Desc(const std::vector<uint8_t>& data, uint32_t flags)
    {
        SampleDesc d;
        d.data = data.data();
        d.size = static_cast<uint32_t>(data.size());
        d.flags = flags;
        d.endCallback = [this](int z, int e, int v) { events.push_back({z, e, v}); };
        return d;
    }
    // Runs of equal values of one channel of the mix: (value, frames), silence dropped at both ends.
    static std::vector<std::pair<int, int>> Runs(int channel)
    {
        std::vector<std::pair<int, int>> runs;
        const auto c = platform::HeadlessAudioCapture();
        // The capture interleaves left and right, so stepping by 2 from 0 or 1 stays on one
        // channel. Left values 0 0 5 5 5 0 become (0,2) (5,3) (0,1), and trimming leaves (5,3).
        for (size_t i = static_cast<size_t>(channel); i < c.size(); i += 2) {
            if (!runs.empty() && runs.back().first == c[i])
                ++runs.back().second;
            else
                runs.emplace_back(c[i], 1);
        }
        while (!runs.empty() && runs.back().first == 0) runs.pop_back();
        // Equal neighbours are already merged, so there is at most one silent run to drop here. An
        // all-silent capture was emptied by the loop above, hence the check.
        if (!runs.empty() && runs.front().first == 0) runs.erase(runs.begin());
        return runs;
    }

    std::vector<Event> events;
};

TEST(SetupSoundFormulas, VolumePanAndFrequencyAsTheDeviceGetsThem)
{
    // Results between whole steps round toward zero: 16384 lies 16383 below full, and 16383 * 3000
    // / 32767 is 1499.95, expected as -1499.
    struct Volume { int32_t in, out; } volumes[] = {{32767, 0}, {0, -3000}, {16384, -1499}, {1, -2999}, {32766, 0}};
    for (const auto& v : volumes) EXPECT_EQ(VoiceVolumeToDb(v.in), v.out) << v.in;
    // The centre is 32768. One step to its left must already give -1 rather than 0, so this scale
    // does not round the way the volume does.
    struct Pan { int32_t in, out; } pans[] = {{0, -3000}, {32768, 0}, {65535, 3000}, {32767, -1}, {1, -3000}};
    for (const auto& p : pans) EXPECT_EQ(VoicePanToDb(p.in), p.out) << p.in;
    // A factor of 65536 means the unchanged rate, so 32768 halves it. With 97392 the product is
    // 2147493600, just beyond a signed 32-bit value, and dividing by 65536 gives 32768. Factor 1
    // would yield 0 Hz and is raised to 100.
    struct Freq { int32_t rate, factor; uint32_t hz; } freqs[] = {
        {22050, 65536, 22050}, {22050, 32768, 11025}, {22050, 1, 100},   // the lower clamp
        {22050, 97392, 32768}, {22050, 0x7FFFFFFF, 100000},              // 64-bit product, the upper clamp
        {22050, -65536, 100},
    };
    for (const auto& f : freqs) EXPECT_EQ(VoiceFrequencyToHz(f.rate, f.factor), f.hz) << f.factor;
}

TEST_F(SetupSoundTest, SixteenVoicesAndNoMore)
{
    std::vector<uint8_t> data = fixture::ConstantSample(100, 2000);
    for (int i = 0; i < kSetupVoiceCount; ++i) EXPECT_EQ(StartVoice(Desc(data, 0)), i);
    EXPECT_EQ(StartVoice(Desc(data, 0)), -1);
    // Freeing a voice in the middle shows that a new one takes the free slot, not the next number
    // up.
    StopVoice(5);
    EXPECT_FALSE(VoiceInUse(5));
    EXPECT_EQ(StartVoice(Desc(data, 0)), 5);
}

TEST_F(SetupSoundTest, AVoiceWithoutABufferIsFreedAndAnswersMinusOne)
{
    std::vector<uint8_t> odd(101, 0);  // not whole 16-bit frames
    EXPECT_EQ(StartVoice(Desc(odd, 0)), -1);
    EXPECT_FALSE(VoiceInUse(0));
    EXPECT_TRUE(events.empty());
    platform::AdvanceHeadlessAudio(100);  // the mixer finds nothing to touch
    std::vector<uint8_t> good(100, 0);
    // Getting voice 0 again proves the failed start did not keep its slot.
    EXPECT_EQ(StartVoice(Desc(good, 0)), 0);
}

TEST_F(SetupSoundTest, AStreamedVoiceLoopingThreeTimesMixesItsSectionsInOrderThenEnds)
{
    // 0.1 s before the loop, 0.05 s of loop section, 0.15 s after it.
    std::vector<uint8_t> data = fixture::ConstantSample(1000, 2205);
    auto loop = fixture::ConstantSample(2000, 1102);
    auto tail = fixture::ConstantSample(3000, 3307);
    data.insert(data.end(), loop.begin(), loop.end());
    data.insert(data.end(), tail.begin(), tail.end());
    SampleDesc d = Desc(data, kSampleStreamed | kSampleLoop);
    // Loop positions are in bytes while the sample lengths above are in 16-bit frames, hence the
    // factor of 2.
    d.loopStart = 2205 * 2;
    d.loopLength = 1102 * 2;
    d.loopCount = 3;
    const int v = StartVoice(d);
    ASSERT_EQ(v, 0);
    // The whole play is 2205 + 3 * 1102 + 3307 = 8818 frames, about 0.4 s. The limit of 100 steps
    // of 10 ms keeps a voice that does not end from hanging the test.
    for (int i = 0; i < 100 && VoiceInUse(v); ++i) platform::AdvanceHeadlessAudio(10);
    EXPECT_FALSE(VoiceInUse(v));

    const auto left = Runs(0);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].second, 2205);
    // A count of 3 means three passes in total, not one pass and three repeats. The passes have
    // equal values, so Runs joins them into a single stretch of 3306 frames.
    EXPECT_EQ(left[1].second, 3 * 1102);
    EXPECT_EQ(left[2].second, 3307);
    EXPECT_TRUE(left[0].first < left[1].first && left[1].first < left[2].first);
    EXPECT_EQ(Runs(1), left);
    EXPECT_EQ(events, (std::vector<Event>{{0, kSampleDataWritten, 0}, {0, kSampleFinished, 0}}));
}

TEST_F(SetupSoundTest, AStreamedEightBitVoiceIsFollowedBySilenceNotByWhatTheRingHeld)
{
    // Longer than the ring, so the ring holds older data behind the end.
    std::vector<uint8_t> data(10000, 0xC0);  // 8-bit unsigned: above the middle
    const int v = StartVoice(Desc(data, kSampleStreamed | kSample8Bit));
    ASSERT_EQ(v, 0);
    for (int i = 0; i < 100 && VoiceInUse(v); ++i) platform::AdvanceHeadlessAudio(10);
    EXPECT_FALSE(VoiceInUse(v));
    // Time goes on after the voice has ended so that leftovers from the ring would reach the
    // capture.
    platform::AdvanceHeadlessAudio(100);
    const auto left = Runs(0);
    // Silence in unsigned 8-bit data is 0x80, not 0. Old 0xC0 bytes would lengthen this run beyond
    // 10000 frames, and a fill of zero bytes would add a second, negative run.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_GT(left[0].first, 0);
    EXPECT_EQ(left[0].second, 10000);
}

TEST_F(SetupSoundTest, EndlessLoopsKeepPlayingUntilStopped)
{
    auto data = fixture::ConstantSample(500, 4000);
    SampleDesc d = Desc(data, kSampleStreamed | kSampleLoop);
    d.loopStart = 0;
    d.loopLength = static_cast<uint32_t>(data.size());
    d.loopCount = -1;
    const int v = StartVoice(d);
    platform::AdvanceHeadlessAudio(2000);
    EXPECT_TRUE(VoiceInUse(v));
    EXPECT_TRUE(events.empty());
    const auto left = Runs(0);
    ASSERT_EQ(left.size(), 1u);
    // Two seconds are 44100 frames, eleven passes of the 4000-frame sample; the bound leaves room
    // for start-up delay.
    EXPECT_GT(left[0].second, 40000);
    StopVoice(v);
    // Stopping a voice by hand does not report kSampleFinished; that event is kept for a voice
    // that plays to its end.
    EXPECT_TRUE(events.empty());
}

TEST_F(SetupSoundTest, AVoiceNotStreamedReportsItsDataAtOnceAndItsEndOnceItHasPlayed)
{
    auto data = fixture::ConstantSample(700, 441);  // 20 ms
    const int v = StartVoice(Desc(data, kSamplePan));
    // No time has been advanced yet, so this event must come from within StartVoice.
    EXPECT_EQ(events, (std::vector<Event>{{0, kSampleDataWritten, v}}));
    platform::AdvanceHeadlessAudio(100);
    EXPECT_EQ(events, (std::vector<Event>{{0, kSampleDataWritten, v}, {0, kSampleFinished, v}}));
    EXPECT_FALSE(VoiceInUse(v));
    EXPECT_EQ(Runs(0).size(), 1u);
    EXPECT_EQ(Runs(0)[0].second, 441);
}

TEST_F(SetupSoundTest, SettingsOfAFreeVoiceDoNothing)
{
    SetVoiceVolume(3, 0);
    SetVoicePan(3, 0);
    SetVoiceFrequency(3, 1);
    // Numbers outside the voice range must be ignored just like those of free voices.
    SetVoiceVolume(-1, 0);
    SetVoicePan(99, 0);
    EXPECT_FALSE(VoiceInUse(3));
}

// The Test FX dialog with its posted tasks run by the test, as the dialog's
// thread would run them.
class RecordingFxView : public TestFxView {
public:
    void SetText(const std::string& text) override { texts.push_back(text); }
    void End(int result) override { ended.push_back(result); }
    std::vector<std::string> texts;
    std::vector<int> ended;
};

struct TaskQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    TaskPoster Poster()
    {
        // The poster keeps a pointer to this queue, so the queue has to outlive whatever may still
        // post to it.
        return [this](std::function<void()> t) {
            std::lock_guard<std::mutex> lock(mutex);
            tasks.push_back(std::move(t));
        };
    }
    void RunAll()
    {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Taking the tasks out under the lock and running them after it is released lets a
            // task post another without deadlock. Such a new task waits for the next RunAll.
            now.swap(tasks);
        }
        for (auto& t : now) t();
    }
};

// 'L' where the left side is much louder, 'R' the right, 'B' both alike, in
// the order they come, each once per stretch.
std::string Sides()
{
    const auto c = platform::HeadlessAudioCapture();
    std::string out;
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
        const int l = std::abs(c[i]), r = std::abs(c[i + 1]);
        // Silent frames are skipped without ending a stretch, so a gap between two plays on the
        // same side adds no letter.
        if (l == 0 && r == 0) continue;
        // A side has to be more than four times as loud: 8000 against 1000 is 'L', but 8000
        // against 3000 is 'B'.
        const char side = l > 4 * r ? 'L' : r > 4 * l ? 'R' : 'B';
        if (out.empty() || out.back() != side) out += side;
    }
    return out;
}

TEST_F(SetupSoundTest, TestFxPlaysLeftRightThenBothAndSwappedRightLeftThenBoth)
{
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap);
        platform::ClearHeadlessAudioCapture();
        const auto sample = fixture::ConstantSample(8000, 2205);
        RecordingFxView view;
        TaskQueue queue;
        TestFx fx(view, queue.Poster(), sample, swap);
        fx.Opened();
        fx.Shown();
        // Each play of 2205 frames lasts 0.1 s, so the limit of 2 s is ample for three. Advancing
        // time makes a play end, and running the queue lets the dialog start the next.
        for (int i = 0; i < 200 && view.ended.empty(); ++i) {
            platform::AdvanceHeadlessAudio(10);
            queue.RunAll();
        }
        EXPECT_EQ(view.ended, std::vector<int>{1});
        EXPECT_EQ(view.texts, (std::vector<std::string>{TestFxText(0), TestFxText(1), TestFxText(2)}));
        EXPECT_EQ(Sides(), swap ? "RLB" : "LRB");
        EXPECT_FALSE(VoiceInUse(0));
    }
}

TEST_F(SetupSoundTest, ClosingTestFxStopsItsVoiceAndLateEventsFindNoDialog)
{
    const auto sample = fixture::ConstantSample(8000, 2205);
    RecordingFxView view;
    TaskQueue queue;
    {
        TestFx fx(view, queue.Poster(), sample, false);
        fx.Opened();
        fx.Shown();
        EXPECT_TRUE(VoiceInUse(0));
        platform::AdvanceHeadlessAudio(200);  // the first play ends; its task waits
        fx.Closed();
        EXPECT_FALSE(VoiceInUse(0));
    }
    // The dialog object is already destroyed, so the waiting task must notice this and touch
    // neither it nor the view.
    queue.RunAll();
    EXPECT_TRUE(view.ended.empty());
    EXPECT_EQ(view.texts, std::vector<std::string>{TestFxText(0)});
}

TEST_F(SetupSoundTest, TestFxEndsWhenItsSampleCannotPlay)
{
    std::vector<uint8_t> odd(101, 0);
    RecordingFxView view;
    TaskQueue queue;
    TestFx fx(view, queue.Poster(), odd, false);
    fx.Opened();
    fx.Shown();
    // The queue was not run, so the dialog must end directly from its own calls instead of waiting
    // for a voice event that cannot come.
    EXPECT_EQ(view.ended, std::vector<int>{1});
}

TEST(SetupSoundNoDevice, StartFailsWithoutASoundDevice)
{
    platform::SetHeadless(true);
    platform::SetHeadlessAudioAvailable(false);
    EXPECT_EQ(StartSetupSound(22050, 16), -1);
    std::vector<uint8_t> data(100, 0);
    SampleDesc d;
    d.data = data.data();
    d.size = 100;
    EXPECT_EQ(StartVoice(d), -1);
    // Stopping after a failed start must be harmless. Availability is a global setting, so it is
    // put back for later tests.
    StopSetupSound();
    platform::SetHeadlessAudioAvailable(true);
}

TEST(SetupSoundThreaded, VoicesStartAndStopWhileTheMixerTimerRuns)
{
    // The driver has to be chosen before the sound starts, since SDL reads this variable when it
    // initialises audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SetHeadless(false);
    if (StartSetupSound(22050, 16) != 0) {
        platform::SetHeadless(true);
        GTEST_SKIP() << "no SDL audio";
    }
    std::mutex mutex;
    std::condition_variable cv;
    int finished = 0;
    auto data = fixture::ConstantSample(300, 200);
    int expected = 0;
    for (int round = 0; round < 60; ++round) {
        SampleDesc d;
        d.data = data.data();
        d.size = static_cast<uint32_t>(data.size());
        // Odd rounds are streamed and every third round is stopped early, so both kinds of voice
        // meet both endings.
        d.flags = kSamplePan | ((round % 2) ? uint32_t{kSampleStreamed} : 0u);
        d.endCallback = [&](int, int event, int) {
            // kSampleDataWritten reaches this callback too and must not count as an ended voice.
            if (event != kSampleFinished) return;
            std::lock_guard<std::mutex> lock(mutex);
            ++finished;
            cv.notify_all();
        };
        int v = StartVoice(d);
        while (v < 0) {
            // All sixteen busy: wait for the mixer to finish one.
            {
                std::unique_lock<std::mutex> lock(mutex);
                const int seen = finished;
                // The second condition covers voices that all finished between the failed start
                // and this lock. No further notification would come then, so waiting only for a
                // new finish would hang.
                cv.wait(lock, [&] { return finished > seen || finished == expected; });
            }
            v = StartVoice(d);
        }
        SetVoiceVolume(v, 20000);
        SetVoicePan(v, 1000);
        SetVoiceFrequency(v, 70000);
        if (round % 3 == 0)
            StopVoice(v);
        else
            ++expected;
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return finished == expected; });
    }
    StopSetupSound();
    platform::SetHeadless(true);
}

} // namespace
