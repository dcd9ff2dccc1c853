/*
 * Runs the sound system on the headless backend and compares captured output, handles, voice
 * volumes and resource references with exact expected values. SoundEngine supplies the timers,
 * background reads, delayed actions and resources that streams depend on, and the tests move time
 * forward by hand. Streams need both audio time and poll points: playback uses up one half while
 * background reads fill the other. Later tests cover CD music, creation and fatal cleanup, and a
 * last one runs against SDL's own threads.
 */
#include "engine/sound/sound_system.h"
#include "engine/mem_res/background_read.h"
#include "engine/mem_res/name_checksum.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/mem_res/shared_data.h"
#include "engine/sound/voices.h"
#include "engine/system/delayed_actions.h"
#include "engine/system/fatal.h"
#include "engine/system/timers.h"
#include "platform/dos_path.h"
#include "platform/headless/headless_audio.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/resource_fixture.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using vorn::test::ArchiveWriter;
using vorn::test::ResourceEngine;

// 16-bit mono data whose frame i holds the value i % 30,000 + 1, so every
// frame of a stream can be told apart from its neighbours and from silence.
std::vector<uint8_t> CountingStream(uint32_t bytes)
{
    std::vector<int16_t> v(bytes / 2);
    // Values run from 1 to 30,000, which fits 16 bits and leaves 0 free to mean silence.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(i % 30000 + 1);
    return fixtures::Pcm16Bytes(v);
}

// Keeps the even samples of the interleaved stereo capture, giving one value per frame.
std::vector<int16_t> Left(const std::vector<int16_t>& capture)
{
    std::vector<int16_t> left;
    for (size_t i = 0; i < capture.size(); i += 2) left.push_back(capture[i]);
    return left;
}

// Drops zeros wherever they occur, gaps in the middle included. An equal count therefore proves
// how much was heard, not that it was heard without a break.
std::vector<int16_t> WithoutSilence(const std::vector<int16_t>& samples)
{
    std::vector<int16_t> out;
    for (int16_t s : samples) {
        if (s != 0) out.push_back(s);
    }
    return out;
}

// Counts since the capture was last cleared, so after several Play calls the number is a running
// total.
size_t Sounding() { return WithoutSilence(Left(platform::HeadlessAudioCapture())).size(); }

// The engine's timers, background reads and delayed actions, the resource
// file system with the shared data, and the sound device on the headless
// backend.
class SoundEngine {
public:
    // The resources member is already built when this body runs. Timers come first because
    // background reads are driven by their ticks.
    SoundEngine()
    {
        platform::SetHeadless(true);
        platform::SetHeadlessAudioAvailable(true);
        platform::ClearDriveMap();
        InitTimers(9);
        InitBackgroundReads();
        InitDelayedActions();
    }
    ~SoundEngine()
    {
        // Stopped or finished streams leave their block and resource stream to delayed actions.
        // Running these first releases both while the reads and the file system still exist; the
        // services then close in reverse order of their start.
        RunDelayedActionsNow();
        ShutdownDelayedActions();
        ShutdownBackgroundReads();
        ShutdownTimers();
        platform::ClearDriveMap();
        platform::ClearHeadlessAudioCapture();
    }
    // The counter gives each archive its own file name, a0.rta, a1.rta and so on, so one test can
    // open several.
    void Archive(const ArchiveWriter& archive) { resources.Open(archive, "a" + std::to_string(archives_++) + ".rta"); }
    // n steps of the background reads, 10,000 bytes each.
    void ServeReads(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The ticks make a read due, but it is carried out only at the poll point.
            platform::FireTimerTicks(kBackgroundReadInterval);
            PollPoint();
        }
    }
    // Plays ms of sound with the game's clock going alongside (6 ticks per
    // 50 ms), so background reads keep up as in the game.
    void Play(int ms, bool serveReads = true)
    {
        // Time advances in whole steps of 50 ms, so other values are rounded up. With serveReads
        // off the game clock stands still, and streams can use only what was already read.
        for (int t = 0; t < ms; t += 50) {
            platform::AdvanceHeadlessAudio(50);
            if (serveReads) {
                platform::FireTimerTicks(6);
                PollPoint();
            }
        }
    }
    int References(const char* name)
    {
        // Shared items are found by the checksum of the name padded to 32 characters. A name that
        // is not loaded has no item and counts as 0 references.
        const SharedItem* item = FindSharedManager(5)->FindItem(Crc32PaddedName(name, 32));
        return item ? item->referenceCount : 0;
    }
    // Shows whether a stopped stream has really given back its slot in the file system, which
    // happens later than the stop itself.
    int OpenStreams()
    {
        int open = 0;
        for (const ResourceStream& s : resources.fs().streams) open += s.source != kStreamFree;
        return open;
    }

    ResourceEngine resources;

private:
    int archives_ = 0;
};

class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config_.assign(128, 0);
        system_ = std::make_unique<SoundSystem>(config_.data(), &result_, SOUND_DIGITAL);
        platform::ClearHeadlessAudioCapture();
    }
    // Destroys the system before any member goes, including the disc directory of the derived CD
    // fixture, which would otherwise be deleted first.
    void TearDown() override { system_.reset(); }

    // Declared before system_ because the sound system needs the timers and resources during its
    // whole life.
    SoundEngine engine_;
    std::vector<uint8_t> config_;
    // Starts at a value that none of the expected results uses, so a constructor that failed to
    // write it would show.
    int32_t result_ = -99;
    std::unique_ptr<SoundSystem> system_;
};

TEST_F(SoundSystemTest, ConstructionReportsWhatIsAvailable)
{
    engine_.Archive(ArchiveWriter().Add("S", std::vector<uint8_t>(100, 0x90)));
    vorn::test::TempDir discDir;
    const std::string disc = discDir.Path();
    // The result adds 1 for working digital sound and 2 for a CD drive that was found, so asking
    // for both gives 3. In the state fields -1 means not available; a found CD drive reports -2
    // and open digital sound 0.
    struct Case { int32_t flags; bool cdDrive; bool audio; int32_t result; int32_t cdWord; int32_t digital; };
    const Case cases[] = {
        {0, true, true, 0, -1, -1},
        {SOUND_DIGITAL, false, true, 1, -1, 0},
        {SOUND_DIGITAL, false, false, 0, -1, -1},
        {SOUND_CD_MUSIC, false, true, 0, -1, -1},
        {SOUND_CD_MUSIC, true, true, 2, -2, -1},
        {SOUND_CD_MUSIC | SOUND_DIGITAL, true, true, 3, -2, 0},
    };
    // The fixture's own system goes first, so each case builds the only one.
    system_.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        platform::ClearDriveMap();
        if (c.cdDrive) platform::SetDriveDirectory(3, disc, true);
        platform::SetHeadlessAudioAvailable(c.audio);
        // A filled block instead of zeros shows which bytes the constructor changes.
        std::vector<uint8_t> config(128, 0x55);
        // The stereo setting is read from this byte and comes back through IsStereoReversed.
        config[59] = c.flags & 1;
        int32_t result = -99;
        SoundSystem s(config.data(), &result, c.flags);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(s.GetDigitalState(), c.digital);
        EXPECT_EQ(s.GetCdState(), c.cdWord);
        // The CD state is also stored in the first four bytes, lowest byte first. Byte 4 must keep
        // its fill, which proves that no more than four were written. The cast keeps the top
        // byte's shift out of the sign bit.
        int32_t word = static_cast<int32_t>(config[0] | (config[1] << 8) | (config[2] << 16) |
                                            (static_cast<uint32_t>(config[3]) << 24));
        EXPECT_EQ(word, c.cdWord);
        EXPECT_EQ(config[4], 0x55);
        EXPECT_EQ(s.IsStereoReversed(), c.flags & 1);
        EXPECT_EQ(s.GetMusicVolume(), 127u);
        EXPECT_EQ(s.GetEffectsVolume(), 32767);
        if (c.digital == -1) {
            // Without digital sound the start calls fail before a resource is loaded, so no
            // reference can be left behind.
            EXPECT_EQ(s.PlaySample("S", nullptr, -1), -1);
            EXPECT_EQ(s.PlayStream("S", 10, nullptr, 0), -1);
            EXPECT_EQ(s.StartFeedStream(nullptr, 0, nullptr, 0), -1);
            EXPECT_EQ(engine_.References("S"), 0);
        }
    }
    // Availability is shared by the whole process, and the last case must not decide it for later
    // tests.
    platform::SetHeadlessAudioAvailable(true);
}

TEST_F(SoundSystemTest, HandlesCountAcrossKindsAndNameTheirKind)
{
    // The stream entry is longer than the 10,000-byte half asked for below, because a shorter one
    // would be played as a sample.
    engine_.Archive(ArchiveWriter().Add("A", std::vector<uint8_t>(2000, 0x90)).Add("Long", CountingStream(40000)));
    SoundHandle a = system_->PlaySample("A", nullptr, -1);
    SoundHandle b = system_->PlayStream("Long", 10000, nullptr, 0);
    SoundHandle c = system_->StartFeedStream(nullptr, 0, nullptr, 0);
    SoundHandle d = system_->PlaySample("A", nullptr, -1);
    EXPECT_EQ(a & SH_KIND_MASK, SH_SAMPLE);
    EXPECT_EQ(b & SH_KIND_MASK, SH_STREAM);
    EXPECT_EQ(c & SH_KIND_MASK, SH_FEED);
    EXPECT_EQ(d & SH_KIND_MASK, SH_SAMPLE);
    // The low 13 bits hold one counter shared by samples, streams and feeds. The mask on the sum
    // covers the wrap from 8,191 to 0.
    EXPECT_EQ((b & 0x1FFF), ((a & 0x1FFF) + 1) & 0x1FFF);
    EXPECT_EQ((c & 0x1FFF), ((b & 0x1FFF) + 1) & 0x1FFF);
    EXPECT_EQ((d & 0x1FFF), ((c & 0x1FFF) + 1) & 0x1FFF);
    for (SoundHandle h : {a, b, c, d}) EXPECT_EQ(system_->IsSoundPlaying(h), 1);
    EXPECT_EQ(system_->IsSoundPlaying(-1), 0);
}

TEST_F(SoundSystemTest, SampleKeysAreGivenBackOnceTheVoiceHasFinished)
{
    engine_.Archive(ArchiveWriter().Add("Short", std::vector<uint8_t>(1000, 0x90)));
    SoundHandle h = system_->PlaySample("Short", nullptr, -1);
    ASSERT_NE(h, -1);
    EXPECT_EQ(engine_.References("Short"), 1);
    // At one byte per frame the sample lasts about 45 ms, so 200 ms is well past its end.
    engine_.Play(200);
    EXPECT_EQ(system_->IsSoundPlaying(h), 0);
    EXPECT_EQ(engine_.References("Short"), 1); // given back on the game thread, at the next call
    system_->StopAllSounds();
    EXPECT_EQ(engine_.References("Short"), 0);

    // Stopped samples and a full house of voices.
    PlayParams endless;
    // A loop of -1 repeats without end, which keeps the voices occupied while the test fills them.
    endless.loop = -1;
    for (int i = 0; i < kVoiceCount; ++i) ASSERT_NE(system_->PlaySample("Short", &endless, -1), -1);
    EXPECT_EQ(system_->PlaySample("Short", nullptr, -1), -1);
    // The refused play must return the reference it took; otherwise the count would be one higher
    // than the number of voices.
    EXPECT_EQ(engine_.References("Short"), kVoiceCount);
    system_->StopAllSounds();
    EXPECT_EQ(engine_.References("Short"), 0);
    system_->PlaySample("Short", &endless, -1);
    // Destroying the system while a sample still plays has to release its reference as well.
    system_.reset();
    EXPECT_EQ(engine_.References("Short"), 0);
}

TEST_F(SoundSystemTest, MissingSampleIsTheFileSystemsFatalError)
{
    try {
        system_->PlaySample("SFX.Nowhere", nullptr, -1);
        FAIL() << "no fatal error";
    } catch (const FatalErrorException& e) {
        // A result of 0 from rfind with start position 0 means that the message begins with this
        // text; whatever follows is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Resource/file SFX.Nowhere not found!\n", 0), 0u) << e.what();
    }
}

TEST_F(SoundSystemTest, SampleVolumeComesFromParamsOrArgumentScaledByEffects)
{
    engine_.Archive(ArchiveWriter().Add("S", std::vector<uint8_t>(40000, 0x90)));
    // A volume in the params wins over the argument, -1 means not given, and with neither the
    // volume is full. The effects volume then scales the outcome: 20,000 * 16,384 / 32,767 is
    // 10,000.
    struct Case { int32_t paramsVolume; int32_t argument; int32_t effects; int32_t voiceVolume; };
    const Case cases[] = {
        {-1, -1, 32767, 32767},
        {-1, 20000, 32767, 20000},
        {10000, 20000, 32767, 10000},
        {-1, 20000, 16384, 10000},
    };
    for (const Case& c : cases) {
        system_->SetEffectsVolume(c.effects);
        PlayParams p;
        p.volume = c.paramsVolume;
        SoundHandle h = system_->PlaySample("S", &p, c.argument);
        EXPECT_EQ(GetVoiceVolume(FindVoice(h)), c.voiceVolume);
        // Frees the voice, so the next case starts its sample afresh under the new effects volume.
        system_->StopSound(h);
    }
}

TEST_F(SoundSystemTest, SampleLoopRegionFromParams)
{
    std::vector<uint8_t> data;
    // Three levels mark the lead-in and the two parts of the loop. Bytes are unsigned around 0x80,
    // so 0x90 comes out as 0x10 << 8.
    data.insert(data.end(), 400, 0x90);
    data.insert(data.end(), 400, 0xA0);
    data.insert(data.end(), 400, 0xB0);
    engine_.Archive(ArchiveWriter().Add("Loop", data));
    PlayParams p;
    p.loop = 2;
    p.loopStart = 400;
    p.loopLength = 0; // to the end
    ASSERT_NE(system_->PlaySample("Loop", &p, -1), -1);
    engine_.Play(500);
    auto sounding = WithoutSilence(Left(platform::HeadlessAudioCapture()));
    // The first 400 frames play once and the 800 from the loop start twice, as loop gives the
    // total number of passes. The second pass therefore begins at index 1,200.
    ASSERT_EQ(sounding.size(), 400u + 2 * 800u);
    EXPECT_EQ(sounding[399], 0x10 << 8);
    EXPECT_EQ(sounding[400], 0x20 << 8);
    EXPECT_EQ(sounding[1200], 0x20 << 8);
    EXPECT_EQ(sounding.back(), 0x30 << 8);
}

TEST_F(SoundSystemTest, StreamHandsOverHalvesOnlyOnceTheyAreReadAndEnds)
{
    // 600,000 bytes make two full halves of 250,000 and a rest of 100,000, so the test covers both
    // a normal handover and a short final one.
    const std::vector<uint8_t> data = CountingStream(600000);
    engine_.Archive(ArchiveWriter().Add("Speech", data));
    SoundHandle h = system_->PlayStream("Speech", 250000, nullptr, 0);
    ASSERT_EQ(h & SH_KIND_MASK, SH_STREAM);
    // The first half is loaded during the call, and the read for the second is already waiting.
    EXPECT_EQ(BackgroundReadCount(), 1);
    // Without reads only the first half plays; then silence, never stale bytes.
    engine_.Play(7000, false);
    // Seven seconds would be 154,350 frames, but the half holds 125,000. The stream then stays
    // silent and still counts as playing, because more data is due.
    EXPECT_EQ(Sounding(), 125000u);
    EXPECT_EQ(system_->IsSoundPlaying(h), 1);
    // 25 reads of 10,000 bytes fill the second half exactly.
    engine_.ServeReads(25); // the second half
    engine_.Play(7000, false);
    EXPECT_EQ(Sounding(), 250000u);
    engine_.ServeReads(10); // the last 100,000 bytes
    engine_.Play(4000, false);
    std::vector<int16_t> expected(data.size() / 2);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int16_t>(i % 30000 + 1);
    // Comparing the full sequence also catches repeated, lost or swapped blocks, which the counts
    // above would miss.
    EXPECT_EQ(WithoutSilence(Left(platform::HeadlessAudioCapture())), expected);
    EXPECT_EQ(system_->IsSoundPlaying(h), 0);
    EXPECT_EQ(BackgroundReadCount(), 0);
    // The voice has ended, but the memory block and the resource stream are released only by
    // delayed actions.
    RunDelayedActionsNow(); // its block and its stream
    EXPECT_EQ(engine_.OpenStreams(), 0);
}

TEST_F(SoundSystemTest, StreamPlaysThroughWithTheGameClockGoing)
{
    engine_.Archive(ArchiveWriter().Add("Speech", CountingStream(600000)));
    SoundHandle h = system_->PlayStream("Speech", 250000, nullptr, 0);
    // 300,000 frames last about 13.6 seconds, so 16 seconds leave room for the end to be noticed.
    engine_.Play(16000);
    auto sounding = WithoutSilence(Left(platform::HeadlessAudioCapture()));
    ASSERT_EQ(sounding.size(), 300000u);
    // No gap in the middle: the sound is one stretch.
    auto left = Left(platform::HeadlessAudioCapture());
    size_t first = 0;
    while (left[first] == 0) ++first;
    // The capture holds exactly 300,000 sounding frames. If the last of them lies 299,999 after
    // the first, no silent frame can lie between them.
    EXPECT_NE(left[first + 299999], 0);
    EXPECT_EQ(system_->IsSoundPlaying(h), 0);
}

TEST_F(SoundSystemTest, LoopingStreamStartsAgainAtZero)
{
    engine_.Archive(ArchiveWriter().Add("Music", CountingStream(600000)));
    PlayParams p;
    p.loop = 1;
    SoundHandle h = system_->PlayStream("Music", 250000, &p, 0);
    engine_.Play(16000);
    EXPECT_EQ(system_->IsSoundPlaying(h), 1);
    auto sounding = WithoutSilence(Left(platform::HeadlessAudioCapture()));
    ASSERT_GT(sounding.size(), 300001u);
    // The last frame has the value 29,999 + 1 = 30,000. The next two must be 1 and 2, with no
    // silence or repeated frame at the seam.
    EXPECT_EQ(sounding[299999], static_cast<int16_t>(299999 % 30000 + 1));
    EXPECT_EQ(sounding[300000], 1);
    EXPECT_EQ(sounding[300001], 2);
    system_->StopSound(h);
    EXPECT_EQ(system_->IsSoundPlaying(h), 0);
    // Stopping cancels the waiting read at once, while the resource stream stays open until the
    // delayed actions run.
    EXPECT_EQ(BackgroundReadCount(), 0);
    RunDelayedActionsNow();
    EXPECT_EQ(engine_.OpenStreams(), 0);
}

TEST_F(SoundSystemTest, StreamEdges)
{
    engine_.Archive(ArchiveWriter().Add("Short", std::vector<uint8_t>(100000, 0x90)).Add("Long", CountingStream(600000)));
    // A missing stream is reported by the return value, unlike a missing sample, which is a fatal
    // error.
    EXPECT_EQ(system_->PlayStream("Missing", 250000, nullptr, 0), -1);
    // An entry below the half size plays as a sample.
    EXPECT_EQ(system_->PlayStream("Short", 250000, nullptr, 0) & SH_KIND_MASK, SH_SAMPLE);
    // The fallback takes a sample reference, so such a sound is released the way samples are.
    EXPECT_EQ(engine_.References("Short"), 1);
    SoundHandle one = system_->PlayStream("Long", 250000, nullptr, 0);
    SoundHandle two = system_->PlayStream("Long", 250000, nullptr, 1);
    EXPECT_NE(one, -1);
    EXPECT_NE(two, -1);
    EXPECT_EQ(system_->PlayStream("Long", 250000, nullptr, 0), -1); // at most two
    EXPECT_EQ(engine_.OpenStreams(), 2);
    // Stopping one cancels its pending read and frees it.
    EXPECT_EQ(BackgroundReadCount(), 2);
    system_->StopSound(one);
    EXPECT_EQ(BackgroundReadCount(), 1);
    RunDelayedActionsNow();
    EXPECT_EQ(engine_.OpenStreams(), 1);
    // A new stream can start once the stopped one has given back its slot.
    EXPECT_NE(system_->PlayStream("Long", 250000, nullptr, 0), -1);
}

TEST_F(SoundSystemTest, MusicAndEffectsVolumesReachTheirStreams)
{
    engine_.Archive(ArchiveWriter().Add("Long", CountingStream(600000)));
    // The last argument chooses the volume group: 1 follows the music volume, 0 the effects
    // volume.
    SoundHandle music = system_->PlayStream("Long", 250000, nullptr, 1);
    SoundHandle effect = system_->PlayStream("Long", 250000, nullptr, 0);
    // Music volume runs from 0 to 255 and counts 128 voice units per step: 127 gives 16,256 and
    // 255 gives 32,640.
    EXPECT_EQ(GetVoiceVolume(FindVoice(music)), 16256); // 127 by default
    system_->SetMusicVolume(255);
    EXPECT_EQ(GetVoiceVolume(FindVoice(music)), 32640);
    EXPECT_EQ(GetVoiceVolume(FindVoice(effect)), 32767);
    system_->SetEffectsVolume(16384);
    EXPECT_EQ(GetVoiceVolume(FindVoice(effect)), 16384);
    EXPECT_EQ(GetVoiceVolume(FindVoice(music)), 32640);
    // A volume set on a single sound is still scaled by its group, so full volume here stays at
    // the effects level of 16,384.
    system_->SetSoundVolume(effect, 32767);
    EXPECT_EQ(GetVoiceVolume(FindVoice(effect)), 16384);
}

TEST_F(SoundSystemTest, FeedPlaysItsFirst64KBThenChunksThenSilence)
{
    // Only 65,536 bytes, or 32,768 frames, of the opening data are taken; the other 17,232 frames
    // are dropped.
    std::vector<int16_t> first(50000, 1111); // 100,000 bytes
    auto firstBytes = fixtures::Pcm16Bytes(first);
    SoundHandle h = system_->StartFeedStream(firstBytes.data(), static_cast<uint32_t>(firstBytes.size()), nullptr, 0);
    ASSERT_EQ(h & SH_KIND_MASK, SH_FEED);
    engine_.Play(2000);
    EXPECT_EQ(Sounding(), 32768u);
    // A feed that has run dry plays silence and goes on waiting, so it ends only when it is
    // stopped.
    EXPECT_EQ(system_->IsSoundPlaying(h), 1);
    auto chunk = fixtures::Pcm16Bytes(std::vector<int16_t>(1000, 2222));
    system_->FeedStream(h, chunk.data(), static_cast<uint32_t>(chunk.size()));
    system_->FeedStream(h, chunk.data(), static_cast<uint32_t>(chunk.size()));
    engine_.Play(1000);
    auto sounding = WithoutSilence(Left(platform::HeadlessAudioCapture()));
    // Both chunks follow in full, although they were queued back to back while the feed was
    // silent.
    ASSERT_EQ(sounding.size(), 32768u + 2000u);
    EXPECT_EQ(sounding.back(), 2222);
    system_->StopFeedStream(h);
    EXPECT_EQ(system_->IsSoundPlaying(h), 0);
}

TEST_F(SoundSystemTest, FeedChunksAreDroppedWhenNothingTakesThem)
{
    auto chunk = fixtures::Pcm16Bytes(std::vector<int16_t>(100, 3333));
    // All voices busy: the fed stream does not start and says so.
    engine_.Archive(ArchiveWriter().Add("S", std::vector<uint8_t>(4000, 0x80)));
    PlayParams endless;
    endless.loop = -1;
    for (int i = 0; i < kVoiceCount; ++i) system_->PlaySample("S", &endless, -1);
    SoundHandle failed = system_->StartFeedStream(chunk.data(), static_cast<uint32_t>(chunk.size()), nullptr, 0);
    EXPECT_EQ(failed, -1);
    // A caller may go on feeding a stream that never started; chunks for the handle -1 are
    // ignored.
    for (int i = 0; i < 300; ++i) system_->FeedStream(failed, chunk.data(), static_cast<uint32_t>(chunk.size()));
    system_->StopAllSounds();

    // A full queue drops what does not fit and the game goes on.
    SoundHandle h = system_->StartFeedStream(nullptr, 0, nullptr, 0);
    ASSERT_NE(h, -1);
    for (int i = 0; i < 300; ++i) system_->FeedStream(h, chunk.data(), static_cast<uint32_t>(chunk.size()));
    engine_.Play(3000);
    // The queue takes 255 of the 300 chunks, and the other 45 are lost. Three seconds are enough
    // to play the 25,500 frames that were kept.
    EXPECT_EQ(Sounding(), 255u * 100u);
}

// Adds a disc with tracks 2 to 9 to the base fixture and replaces the digital system with one for
// CD music.
class SoundSystemCdTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        for (int track = 2; track <= 9; ++track) {
            char name[32];
            std::snprintf(name, sizeof name, "/track%02d.flac", track);
            // Each track lasts half a second at 1,000 times its number, so a captured 9,000 means
            // track 9.
            ASSERT_TRUE(fixtures::WriteSoundFile(disc_ + name, fixtures::TrackFormat::Flac, 22050, 1,
                                                 fixtures::ConstantFrames(11025, 1, static_cast<int16_t>(1000 * track))));
        }
        // The drive has to be in the map before the system is built, because construction decides
        // the CD state.
        platform::SetDriveDirectory(4, disc_, true);
        system_ = std::make_unique<SoundSystem>(config_.data(), &result_, SOUND_CD_MUSIC);
        ASSERT_EQ(system_->GetCdState(), -2);
    }
    // Returns the first sounding level of the next ms, or 0 if all of it is silent. Clearing the
    // capture first keeps an earlier track from being reported.
    int16_t Level(int ms)
    {
        platform::ClearHeadlessAudioCapture();
        platform::AdvanceHeadlessAudio(ms);
        auto s = WithoutSilence(Left(platform::HeadlessAudioCapture()));
        return s.empty() ? 0 : s.front();
    }
    vorn::test::TempDir discDir_;
    std::string disc_ = discDir_.Path();
};

TEST_F(SoundSystemCdTest, MusicNumberComesFromTheLastTwoCharacters)
{
    // Nine counts the data track, so the music numbers run from 0 to 7.
    EXPECT_EQ(system_->GetCdTrackCount(), 9);
    system_->PlayCdMusic("MM07", 0);
    EXPECT_EQ(system_->GetCdTrack(), 7);
    EXPECT_EQ(Level(100), 9000); // music 7 is track 9 behind the data track
    system_->PlayCdMusic("anything00", 0);
    EXPECT_EQ(system_->GetCdTrack(), 0);
    // Only the two digits matter, whatever precedes them: 00 is music 0, which is track 2.
    EXPECT_EQ(Level(100), 2000);
    system_->PlayCdMusic("MM42", 0); // no such track
    // A number without a track leaves no current music, and polling then has nothing to repeat.
    EXPECT_EQ(system_->GetCdTrack(), -1);
    EXPECT_EQ(system_->PollCdMusic(), 0);
    system_->PlayCdMusic("MM03", 0);
    system_->StopCdMusic();
    EXPECT_EQ(system_->GetCdTrack(), -1);
    EXPECT_EQ(Level(100), 0);
}

TEST_F(SoundSystemCdTest, RepeatReplaysAndNoRepeatClears)
{
    system_->PlayCdMusic("MM01", 1);
    EXPECT_EQ(system_->PollCdMusic(), 0); // still playing
    platform::AdvanceHeadlessAudio(600);  // the half-second track has ended
    // The repeat happens in the poll: it finds the track ended, starts it again and returns 1.
    // Without regular polling the music would stay silent.
    EXPECT_EQ(system_->PollCdMusic(), 1);
    EXPECT_EQ(system_->GetCdTrack(), 1);
    EXPECT_EQ(Level(100), 3000);

    system_->PlayCdMusic("MM02", 0);
    platform::AdvanceHeadlessAudio(600);
    // Without repeat the poll clears the current track instead and returns 0, the same answer as
    // for a track that is still playing.
    EXPECT_EQ(system_->PollCdMusic(), 0);
    EXPECT_EQ(system_->GetCdTrack(), -1);
    EXPECT_EQ(Level(100), 0);
}

TEST_F(SoundSystemTest, CreateOpensTheArchiveAndTheFatalPathCleansUp)
{
    std::string archive = ArchiveWriter().Add("SFX.Menu", std::vector<uint8_t>(40000, 0x90)).Write(
        engine_.resources.dir().Join("sound.rta"));
    // The fixture's system has to go before CreateSoundSystem sets up the one the game uses.
    system_.reset();
    SoundSystem* s = CreateSoundSystem(config_.data(), archive.c_str(), SOUND_DIGITAL, &result_);
    EXPECT_EQ(engine_.resources.fs().sourceCount, 1u);
    // The created system is registered as the game's, but the caller still deletes it, and its
    // destructor clears the registration.
    EXPECT_EQ(GetGameSoundSystem(), s);
    EXPECT_NE(s->PlaySample("SFX.Menu", nullptr, -1), -1);
    delete s;
    EXPECT_EQ(GetGameSoundSystem(), nullptr);
    EXPECT_EQ(engine_.References("SFX.Menu"), 0);
    // Deleting the system leaves the archive open as a resource source, so it needs this separate
    // call.
    CloseSoundArchive();
    EXPECT_EQ(engine_.resources.fs().sourceCount, 0u);

    // A fatal error with a sound playing deletes the system and closes the
    // archive on its way out.
    EXPECT_EXIT(
        {
            SetFatalHandler(nullptr);
            SoundSystem* game = CreateSoundSystem(config_.data(), archive.c_str(), SOUND_DIGITAL, &result_);
            game->PlaySample("SFX.Menu", nullptr, -1);
            FatalError("Boom", ".\\test", 1);
        },
        ::testing::ExitedWithCode(1), "Boom");
}

} // namespace

namespace {

// The real backend's threads (SDL's mixing thread, the refill timer) against
// the game thread serving reads, feeding chunks and starting and stopping
// sounds.
TEST(SoundSystemThreaded, StreamsFeedAndSamplesWhileTheDeviceThreadsRun)
{
    // Built first and destroyed last, so timers and reads are there for as long as the device
    // threads run.
    SoundEngine engine;
    engine.Archive(ArchiveWriter().Add("Long", CountingStream(120000)).Add("Short", std::vector<uint8_t>(3000, 0xA0)));
    // The dummy driver lets SDL run its audio thread without sound hardware. It has to be chosen
    // before the system opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SetHeadless(false);
    {
        // The inner block ends the system's life before headless mode is switched back on, so the
        // device closes under the backend that opened it.
        std::vector<uint8_t> config(128, 0);
        int32_t result = 0;
        SoundSystem system(config.data(), &result, SOUND_DIGITAL);
        if (system.GetDigitalState() != 0) {
            // The skip returns from the test at once, so the mode is restored here and not by the
            // line at the end.
            platform::SetHeadless(true);
            GTEST_SKIP() << "no SDL audio";
        }
        PlayParams loop;
        loop.loop = 1;
        // Small halves, so the callback hands over halves and asks for reads
        // many times a second.
        SoundHandle stream = system.PlayStream("Long", 6000, &loop, 1);
        // This stream does not loop and may end during the run, so nothing is asserted about it
        // after the loop.
        SoundHandle once = system.PlayStream("Long", 8000, nullptr, 0);
        ASSERT_NE(stream, -1);
        ASSERT_NE(once, -1);
        auto chunk = fixtures::Pcm16Bytes(std::vector<int16_t>(400, 500));
        SoundHandle feed = system.StartFeedStream(chunk.data(), static_cast<uint32_t>(chunk.size()), nullptr, 0);
        ASSERT_NE(feed, -1);
        for (int i = 0; i < 120; ++i) {
            // The game's clock, fired by hand: background reads and delayed
            // actions run at the poll point.
            platform::FireTimerTicks(2);
            PollPoint();
            // A chunk is about 18 ms of sound for a pause of 10 ms, so the feed tends to stay
            // ahead of playback while both sides use the queue.
            system.FeedStream(feed, chunk.data(), static_cast<uint32_t>(chunk.size()));
            if (i % 10 == 0) system.PlaySample("Short", nullptr, 20000);
            // The volume takes the values 0, 25, 50, 75 and 100 while the device thread is mixing.
            if (i % 25 == 0) system.SetMusicVolume(static_cast<uint32_t>(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Only the looping stream is sure to be playing still. The stops that follow then run
        // against a device that is active.
        EXPECT_EQ(system.IsSoundPlaying(stream), 1);
        system.StopSound(stream);
        system.StopFeedStream(feed);
        system.StopAllSounds();
    }
    platform::SetHeadless(true);
}

} // namespace
