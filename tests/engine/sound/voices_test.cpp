/*
 * Plays voices through a headless audio device and checks what the mixer put out, frame by frame,
 * and which events the voices raised. The fixture opens the device at 22050 Hz and 16 bits; a test
 * then starts voices, advances the device by some milliseconds and reads the interleaved stereo
 * capture. Runs and Sounding reduce one channel to pairs of value and frame count, while callbacks
 * append to g_events, which SetUp empties. The streaming tests also share g_pieces and
 * g_nextPiece, set before the voice starts. The last test leaves the headless device and runs
 * against SDL's own threads.
 */
#include "engine/sound/voices.h"
#include "engine/system/fatal.h"
#include "platform/audio_device.h"
#include "platform/headless/headless_audio.h"
#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Holds (event, voice) pairs in order of arrival, so comparing the whole vector also checks the
// order and that no extra event came.
std::vector<std::pair<int, int>> g_events;
void RecordEvents(int event, int voice) { g_events.emplace_back(event, voice); }

// Runs of equal values of one channel of the capture: (value, frames).
std::vector<std::pair<int, int>> Runs(const std::vector<int16_t>& capture, int channel)
{
    std::vector<std::pair<int, int>> runs;
    // Left and right samples alternate, so starting at the channel number and stepping by 2 stays
    // on one side.
    for (size_t i = channel; i < capture.size(); i += 2) {
        if (!runs.empty() && runs.back().first == capture[i]) ++runs.back().second;
        else runs.emplace_back(capture[i], 1);
    }
    return runs;
}

// Drops leading and trailing runs of silence.
std::vector<std::pair<int, int>> Sounding(std::vector<std::pair<int, int>> runs)
{
    while (!runs.empty() && runs.back().first == 0) runs.pop_back();
    // One erase is enough: Runs merges equal neighbours, so there can be only one silent run in
    // front. Silence between sounding runs is kept, which makes a gap in playback show up as an
    // extra run.
    if (!runs.empty() && runs.front().first == 0) runs.erase(runs.begin());
    return runs;
}

// Root mean square of one channel over a span of frames. The capture must hold at least fromFrame
// + frames frames, and frames must not be 0 because it is the divisor.
double Rms(const std::vector<int16_t>& capture, int channel, size_t fromFrame, size_t frames)
{
    double sum = 0;
    for (size_t f = fromFrame; f < fromFrame + frames; ++f) {
        double v = capture[2 * f + channel];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(frames));
}

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& values)
{
    std::vector<uint8_t> bytes;
    for (int16_t v : values) {
        // Low byte first, as 16-bit PCM is laid out: -4000 is 0xF060 and becomes 0x60, 0xF0.
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
}

// Takes its pointer and byte count from the caller's vector and owns nothing, so the vector has to
// stay alive and unresized while the request is used. Volume, pan, frequency and loop fields are
// left to the tests that need them.
VoiceRequest Request(const std::vector<uint8_t>& data, uint16_t flags)
{
    VoiceRequest r;
    r.data = data.data();
    r.length = static_cast<uint32_t>(data.size());
    r.flags = flags;
    r.callback = RecordEvents;
    r.handle = 0x6001;
    return r;
}

class VoicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both switches come before InitDirectSound, which fails when the headless device is
        // marked as unavailable.
        platform::SetHeadless(true);
        platform::SetHeadlessAudioAvailable(true);
        g_events.clear();
        ASSERT_EQ(InitDirectSound(22050, 16), 0);
        SetMasterVolume(32767);
        // Cleared last, so that each test begins with an empty capture.
        platform::ClearHeadlessAudioCapture();
    }
    void TearDown() override
    {
        ShutdownDirectSound();
        platform::ClearHeadlessAudioCapture();
    }
};

TEST_F(VoicesTest, OneShotGetsItsOwnSizeAndEndsWithEventsZeroThenTwo)
{
    // 8-bit samples are unsigned around 0x80, so 0xC0 is 0x40 above silence and comes out as 0x40
    // << 8 = 16384 in the 16-bit capture.
    std::vector<uint8_t> data(1000, 0xC0);
    int v = StartVoice(Request(data, VRF_8BIT));
    ASSERT_EQ(v, 0);
    EXPECT_EQ(GetVoiceBufferSize(v), 1000u);
    EXPECT_FALSE(IsVoiceRing(v));
    EXPECT_EQ(FindVoice(0x6001), v);
    EXPECT_EQ(GetVoiceHandle(v), 0x6001);
    // 1000 frames at 22050 Hz last about 45 ms, so the voice is over well within 100 ms and its
    // slot and handle are free again.
    platform::AdvanceHeadlessAudio(100);
    EXPECT_EQ(g_events, (std::vector<std::pair<int, int>>{{0, v}, {2, v}}));
    EXPECT_EQ(IsVoiceFree(v), 1);
    EXPECT_EQ(FindVoice(0x6001), -1);
    EXPECT_EQ(GetVoiceHandle(v), -1);
    EXPECT_EQ(Sounding(Runs(platform::HeadlessAudioCapture(), 0)), (std::vector<std::pair<int, int>>{{0x40 << 8, 1000}}));
}

TEST_F(VoicesTest, LoopRegionPlaysHeadLoopPassesAndTail)
{
    std::vector<uint8_t> data;
    data.insert(data.end(), 400, 0x90);
    data.insert(data.end(), 400, 0xA0);
    data.insert(data.end(), 400, 0xB0);
    VoiceRequest r = Request(data, VRF_8BIT | VRF_LOOPING | VRF_LOOP_REGION);
    r.loopStart = 400;
    r.loopLength = 400;
    // The count is the total number of passes: 400 head + 3 * 400 loop + 400 tail = 2000 frames.
    // The three passes have the same value, so they merge into one run of 1200.
    r.loopCount = 3;
    int v = StartVoice(r);
    ASSERT_GE(v, 0);
    EXPECT_TRUE(IsVoiceRing(v));
    // A looping voice plays through a ring whose size does not follow from the 1200 bytes of data;
    // it equals VoiceRingBytes(1104), the value checked for 8-bit mono further down.
    EXPECT_EQ(GetVoiceBufferSize(v), 8192u);
    platform::AdvanceHeadlessAudio(600);
    EXPECT_EQ(Sounding(Runs(platform::HeadlessAudioCapture(), 0)),
              (std::vector<std::pair<int, int>>{{0x10 << 8, 400}, {0x20 << 8, 1200}, {0x30 << 8, 400}}));
    EXPECT_EQ(g_events, (std::vector<std::pair<int, int>>{{0, v}, {2, v}}));
    EXPECT_EQ(IsVoiceFree(v), 1);
}

TEST_F(VoicesTest, EndlessLoopNeverReachesTheTailUntilItsPassesAreSet)
{
    std::vector<uint8_t> data;
    data.insert(data.end(), 400, 0x90);
    data.insert(data.end(), 400, 0xA0);
    data.insert(data.end(), 400, 0xB0);
    VoiceRequest r = Request(data, VRF_8BIT | VRF_LOOPING | VRF_LOOP_REGION);
    r.loopStart = 400;
    r.loopLength = 400;
    r.loopCount = -1;
    int v = StartVoice(r);
    ASSERT_GE(v, 0);
    platform::AdvanceHeadlessAudio(1000);
    auto runs = Sounding(Runs(platform::HeadlessAudioCapture(), 0));
    // Exactly two runs means that the tail value 0x30 << 8 has not been heard and that no gap
    // broke the loop.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (std::pair<int, int>{0x10 << 8, 400}));
    // Only the value is compared, as the length of this run is whatever part of the 1000 ms the
    // head left over.
    EXPECT_EQ(runs[1].first, 0x20 << 8);
    EXPECT_EQ(IsVoiceFree(v), 0);
    EXPECT_TRUE(g_events.empty());
    // One more pass, then the tail.
    SetVoiceLoops(v, 1);
    // The ring can hold 8192 bytes of 8-bit mono, about 372 ms written ahead. 500 ms covers that
    // plus the last pass and the tail, 800 frames or 36 ms.
    platform::AdvanceHeadlessAudio(500);
    runs = Sounding(Runs(platform::HeadlessAudioCapture(), 0));
    EXPECT_EQ(runs.back(), (std::pair<int, int>{0x30 << 8, 400}));
    EXPECT_EQ(IsVoiceFree(v), 1);
}

TEST_F(VoicesTest, LoopRegionPastTheDataIsCutToIt)
{
    std::vector<uint8_t> data(1000, 0xA0);
    VoiceRequest r = Request(data, VRF_8BIT | VRF_LOOPING | VRF_LOOP_REGION);
    r.loopStart = 800;
    r.loopLength = 100000;
    r.loopCount = 2;
    ASSERT_GE(StartVoice(r), 0);
    platform::AdvanceHeadlessAudio(400);
    // Head 800, then the 200 bytes up to the end twice.
    EXPECT_EQ(Sounding(Runs(platform::HeadlessAudioCapture(), 0)), (std::vector<std::pair<int, int>>{{0x20 << 8, 1200}}));

    r.loopStart = 5000; // past the end: everything is head
    ASSERT_GE(StartVoice(r), 0);
    // The first voice has finished by now, and dropping its frames leaves only the second one to
    // compare. No frame is rendered between StartVoice and this call.
    platform::ClearHeadlessAudioCapture();
    platform::AdvanceHeadlessAudio(400);
    EXPECT_EQ(Sounding(Runs(platform::HeadlessAudioCapture(), 0)), (std::vector<std::pair<int, int>>{{0x20 << 8, 1000}}));
}

TEST_F(VoicesTest, SeventeenthVoiceIsRefused)
{
    std::vector<uint8_t> data(4000, 0x80);
    for (int i = 0; i < kVoiceCount; ++i) {
        VoiceRequest r = Request(data, VRF_8BIT | VRF_LOOPING);
        // Endless voices keep their slots, so the table fills up completely and the slots are
        // given out in order from 0.
        r.loopCount = -1;
        ASSERT_EQ(StartVoice(r), i);
    }
    EXPECT_EQ(StartVoice(Request(data, VRF_8BIT)), -1);
    StopVoice(5);
    EXPECT_EQ(IsVoiceFree(5), 1);
    // The only free slot is the one just stopped, so the new voice must get number 5.
    EXPECT_EQ(StartVoice(Request(data, VRF_8BIT)), 5);
}

TEST_F(VoicesTest, StopEndsAVoiceWithItsEventsAndLeavesAFreeOneAlone)
{
    std::vector<uint8_t> data(40000, 0x90);
    int oneShot = StartVoice(Request(data, VRF_8BIT));
    VoiceRequest r = Request(data, VRF_8BIT | VRF_LOOPING);
    r.loopCount = -1;
    int ring = StartVoice(r);
    // The device is not advanced in this test, so the events come from the StopVoice calls
    // themselves. The one-shot reports 0 and then 2, the ring only 2, and stopping the ring a
    // second time adds nothing.
    StopVoice(oneShot);
    StopVoice(ring);
    StopVoice(ring);
    EXPECT_EQ(g_events, (std::vector<std::pair<int, int>>{{0, oneShot}, {2, oneShot}, {2, ring}}));
}

// Checks the conversions without a device. Attenuations and pan are in hundredths of a decibel, so
// -3000 is 30 dB down; the tone test below turns them into amplitude ratios with 10^(value /
// 2000).
TEST(VoiceValues, VolumePanFrequencyAndBufferSizes)
{
    EXPECT_EQ(VoiceVolumeAttenuation(32767), 0);
    EXPECT_EQ(VoiceVolumeAttenuation(24577), -249);
    EXPECT_EQ(VoiceVolumeAttenuation(24576), -749);
    EXPECT_EQ(VoiceVolumeAttenuation(0), -3000);
    EXPECT_EQ(MasterVolumeAttenuation(32767), 0);
    EXPECT_EQ(MasterVolumeAttenuation(0), -3000);
    EXPECT_EQ(VoicePanValue(0), -3000);
    EXPECT_EQ(VoicePanValue(0x8000), 0);
    EXPECT_EQ(VoicePanValue(0xFFFF), 3000);
    // The factor is 16.16 fixed point, with 0x10000 meaning the base rate. 0x100000 is 16 times
    // 22050 = 352800, held to the upper limit of 100000; 0x100 is 22050 / 256 = 86, raised to the
    // lower limit of 100.
    EXPECT_EQ(VoiceFrequencyHz(0x100000, 22050), 100000);
    EXPECT_EQ(VoiceFrequencyHz(0x100, 22050), 100);
    EXPECT_EQ(VoiceFrequencyHz(0x10000, 22050), 22050);
    EXPECT_EQ(VoiceFrequencyHz(0x7FFFFFFF, 22050), 100000); // no 32-bit overflow
    // The chunk sizes agree with a twentieth of a second rounded up to 4 bytes: 22050 / 20 gives
    // 1104, and with 4 bytes a frame 4410 gives 4412. The ring sizes agree with four chunks
    // rounded up to 4096: 4416 to 8192 and 17648 to 20480.
    EXPECT_EQ(VoiceChunkBytes(1, 8, 22050), 1104u);
    EXPECT_EQ(VoiceRingBytes(1104), 8192u);
    EXPECT_EQ(VoiceChunkBytes(2, 16, 22050), 4412u);
    EXPECT_EQ(VoiceRingBytes(4412), 20480u);
}

TEST_F(VoicesTest, FrequencyResamplesTheData)
{
    struct Case { int32_t factor; int frames; };
    // Half the rate stretches 1000 samples to 2000 frames, and twice the rate squeezes them to
    // 500. The longest case takes about 91 ms of the 200 ms advanced.
    for (Case c : {Case{0x10000, 1000}, Case{0x8000, 2000}, Case{0x20000, 500}}) {
        SCOPED_TRACE(c.factor);
        platform::ClearHeadlessAudioCapture();
        std::vector<uint8_t> data(1000, 0xA0);
        VoiceRequest r = Request(data, VRF_8BIT | VRF_SET_FREQUENCY);
        r.frequency = static_cast<uint32_t>(c.factor);
        ASSERT_GE(StartVoice(r), 0);
        platform::AdvanceHeadlessAudio(200);
        auto runs = Sounding(Runs(platform::HeadlessAudioCapture(), 0));
        // The data is constant, so resampling must not change its value; a wrong sample in the
        // middle would split the run.
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_NEAR(runs[0].second, c.frames, 1);
    }
}

TEST_F(VoicesTest, ToneLevelFollowsVolumeAndPanInEachChannel)
{
    // A 16-bit 1 kHz tone of amplitude 16,384, endless.
    std::vector<int16_t> tone(22050);
    // One second of samples holds exactly 1000 periods, so the endless loop joins its end to its
    // start without a jump that would disturb the measured level.
    for (size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<int16_t>(std::lround(16384 * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 22050)));
    }
    std::vector<uint8_t> data = Pcm16(tone);
    struct Case { int32_t volume; int32_t pan; double left; double right; };
    // Expected levels relative to full: -749 gives about 0.422, -1500 about 0.178 and -3000 about
    // 0.032. Pan lowers only the side turned away from and leaves the other at 1.0.
    const Case cases[] = {
        {32767, 0x8000, 1.0, 1.0},
        {24576, 0x8000, std::pow(10.0, -749 / 2000.0), std::pow(10.0, -749 / 2000.0)},
        {32767, 0x4000, 1.0, std::pow(10.0, -1500 / 2000.0)},  // pan -1,500: right side down
        {32767, 0xFFFF, std::pow(10.0, -3000 / 2000.0), 1.0}, // pan 3,000: left side down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        SCOPED_TRACE(c.pan);
        VoiceRequest r = Request(data, VRF_LOOPING | VRF_SET_VOLUME | VRF_SET_PAN);
        r.loopCount = -1;
        r.volume = c.volume;
        r.pan = static_cast<uint32_t>(c.pan);
        int v = StartVoice(r);
        ASSERT_GE(v, 0);
        // Cleared after the start and before advancing, so frame 0 of the capture belongs to this
        // case.
        platform::ClearHeadlessAudioCapture();
        platform::AdvanceHeadlessAudio(500);
        auto capture = platform::HeadlessAudioCapture();
        // A sine of amplitude A has an RMS of A / sqrt(2). The 11025 frames measured are 500 ms,
        // which is 500 whole periods.
        const double full = 16384 / std::sqrt(2.0);
        EXPECT_NEAR(Rms(capture, 0, 0, 11025) / full, c.left, 0.01);
        EXPECT_NEAR(Rms(capture, 1, 0, 11025) / full, c.right, 0.01);
        // The voice is endless and would otherwise be mixed into the next case.
        StopVoice(v);
    }
}

TEST_F(VoicesTest, StereoDataKeepsItsSides)
{
    std::vector<int16_t> frames;
    for (int i = 0; i < 2000; ++i) {
        frames.push_back(8000);
        frames.push_back(-4000);
    }
    std::vector<uint8_t> data = Pcm16(frames);
    // Without VRF_8BIT the data is read as 16-bit. The 4000 samples are 2000 stereo frames, and
    // different values on the two sides would expose a swap or a mix.
    ASSERT_GE(StartVoice(Request(data, VRF_STEREO)), 0);
    platform::AdvanceHeadlessAudio(200);
    auto capture = platform::HeadlessAudioCapture();
    EXPECT_EQ(Sounding(Runs(capture, 0)), (std::vector<std::pair<int, int>>{{8000, 2000}}));
    EXPECT_EQ(Sounding(Runs(capture, 1)), (std::vector<std::pair<int, int>>{{-4000, 2000}}));
}

// A stream voice: each event 0 hands over the next piece until none is left.
std::vector<std::vector<uint8_t>> g_pieces;
// Index of the piece to hand over next. The tests pass piece 0 to StartVoice themselves and
// therefore set this to 1.
size_t g_nextPiece = 0;
void StreamCallback(int event, int voice)
{
    g_events.emplace_back(event, voice);
    if (event == VOICE_DATA_USED && g_nextPiece < g_pieces.size()) {
        VoiceRequest r;
        r.data = g_pieces[g_nextPiece].data();
        r.length = static_cast<uint32_t>(g_pieces[g_nextPiece].size());
        r.flags = VRF_STREAMED;
        r.callback = StreamCallback;
        // Counted before the submit, so that an event raised from inside SubmitVoiceData would
        // find the following piece and not this one again. Once the pieces run out nothing is
        // submitted and the stream comes to its end.
        ++g_nextPiece;
        SubmitVoiceData(voice, r);
    }
}

TEST_F(VoicesTest, StreamPlaysEveryHandedPieceWithoutGapsThenEndsAfterItsSilence)
{
    g_pieces.clear();
    g_nextPiece = 1;
    // All pieces are in place before the voice starts, because the requests point into these
    // vectors and a later push_back could move them.
    for (int16_t value : {1000, 2000, 3000}) g_pieces.push_back(Pcm16(std::vector<int16_t>(5000, value)));
    VoiceRequest r = Request(g_pieces[0], VRF_STREAMED);
    r.callback = StreamCallback;
    int v = StartVoice(r);
    ASSERT_GE(v, 0);
    platform::AdvanceHeadlessAudio(2000);
    auto runs = Runs(platform::HeadlessAudioCapture(), 0);
    EXPECT_EQ(Sounding(runs), (std::vector<std::pair<int, int>>{{1000, 5000}, {2000, 5000}, {3000, 5000}}));
    // Three pieces give three events 0; the third finds nothing left to hand over, and the final 2
    // follows. The 15000 frames take about 680 ms of the 2000 advanced.
    EXPECT_EQ(g_events, (std::vector<std::pair<int, int>>{{0, v}, {0, v}, {0, v}, {2, v}}));
    EXPECT_EQ(IsVoiceFree(v), 1);
}

TEST_F(VoicesTest, AfterALateTimerTheStreamGoesOnWhereTheMixerPlays)
{
    g_pieces.clear();
    g_nextPiece = 1;
    for (int16_t value : {1000, 2000}) g_pieces.push_back(Pcm16(std::vector<int16_t>(20000, value)));
    VoiceRequest r = Request(g_pieces[0], VRF_STREAMED);
    r.callback = StreamCallback;
    ASSERT_GE(StartVoice(r), 0);
    // The mixer runs on for 300 ms without a refill (the ring plays round),
    // then the timer comes back.
    platform::RenderHeadlessAudio(22050 * 3 / 10);
    // Both pieces together last about 1.8 s, so 3000 ms is enough to play them out after the late
    // start.
    platform::AdvanceHeadlessAudio(3000);
    auto runs = Sounding(Runs(platform::HeadlessAudioCapture(), 0));
    ASSERT_GE(runs.size(), 2u);
    // Nothing of the data is lost or played out of order once the timer runs.
    EXPECT_EQ(runs.back(), (std::pair<int, int>{2000, 20000}));
    EXPECT_EQ(runs[runs.size() - 2].first, 1000);
    // A single run of 2000 shows that no old part of the ring was played again in the middle of
    // the second piece.
    int secondPieceRuns = 0;
    for (const auto& run : runs) secondPieceRuns += run.first == 2000;
    EXPECT_EQ(secondPieceRuns, 1);
}

// Stands outside the fixture, whose SetUp requires a successful init. StartVoice must also refuse
// when the device was never opened.
TEST(VoicesNoDevice, InitFailsWithoutASoundDevice)
{
    platform::SetHeadless(true);
    platform::SetHeadlessAudioAvailable(false);
    EXPECT_EQ(InitDirectSound(22050, 16), -1);
    std::vector<uint8_t> data(100, 0x80);
    EXPECT_EQ(StartVoice(Request(data, VRF_8BIT)), -1);
    platform::SetHeadlessAudioAvailable(true);
}

// The real backend with its own threads: SDL's mixing thread and the refill
// timer against the game thread's calls.
std::atomic<int> g_threadedFinished{0};
// May be called on another thread than the test's, hence the atomic counter. It counts finished
// voices and ignores the other events.
void CountFinished(int event, int) { if (event == VOICE_FINISHED) g_threadedFinished.fetch_add(1); }

TEST(VoicesThreaded, VoicesPlayAndStopWhileTheDeviceThreadsRun)
{
    // SDL reads the driver name when its audio starts, so it has to be set before InitDirectSound.
    // The dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SetHeadless(false);
    if (InitDirectSound(22050, 16) != 0) {
        platform::SetHeadless(true);
        GTEST_SKIP() << "no SDL audio";
    }
    std::vector<uint8_t> data(30000, 0x90);
    g_threadedFinished = 0;
    int started = 0;
    for (int round = 0; round < 20; ++round) {
        VoiceRequest r;
        r.data = data.data();
        r.length = static_cast<uint32_t>(data.size()) - 4 * static_cast<uint32_t>(round);
        r.flags = VRF_8BIT | ((round % 2) ? VRF_LOOPING | VRF_LOOP_REGION : 0);
        r.loopStart = 1000;
        r.loopLength = 2000;
        r.loopCount = 2;
        r.callback = CountFinished;
        // A refused start returns -1 and is not counted, so the wait below expects only voices
        // that really began.
        int v = StartVoice(r);
        if (v >= 0) ++started;
        SetVoiceVolume(v, 20000);
        SetVoicePan(v, 0x3000);
        // 0x18000 is 1.5 times the base rate, 33075 Hz, so about 30000 bytes last 0.9 s. Rounds
        // are 15 ms apart, so many voices overlap while these setters run.
        SetVoiceFrequency(v, 0x18000);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        // Stopped voices are part of started as well, so the wait relies on StopVoice raising the
        // finished event too.
        if (round % 3 == 0) StopVoice(v);
    }
    // The device's thread plays the voices to their end at its own pace, which
    // a loaded machine (or ThreadSanitizer) slows down: the test waits for it
    // however long it takes, with no deadline of its own (a voice that never
    // ends is the test run's time-out).
    while (g_threadedFinished.load() < started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop also ends when the count is above started, so this comparison catches a voice that
    // reports its end twice.
    EXPECT_EQ(g_threadedFinished.load(), started);
    ShutdownDirectSound();
    platform::SetHeadless(true);
}

} // namespace
