#include "engine/sound/sound_system.h"
#include "engine/sound/voices.h"
#include "engine/system/fatal.h"
#include "platform/dos_path.h"
#include "platform/headless/headless_audio.h"
#include "platform/periodic_timer.h"
#include "support/fake_sound_resources.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <memory>

namespace {

using fixtures::FakeSoundResources;

// 16-bit mono data whose frame i holds the value i % 30,000 + 1, so every
// frame of a stream can be told apart from its neighbours and from silence.
std::vector<uint8_t> CountingStream(uint32_t bytes)
{
    std::vector<int16_t> v(bytes / 2);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(i % 30000 + 1);
    return fixtures::Pcm16Bytes(v);
}

std::vector<int16_t> Left(const std::vector<int16_t>& capture)
{
    std::vector<int16_t> left;
    for (size_t i = 0; i < capture.size(); i += 2) left.push_back(capture[i]);
    return left;
}

std::vector<int16_t> WithoutSilence(const std::vector<int16_t>& samples)
{
    std::vector<int16_t> out;
    for (int16_t s : samples) {
        if (s != 0) out.push_back(s);
    }
    return out;
}

class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        platform::SetHeadlessAudioAvailable(true);
        platform::ClearDriveMap();
        SetFatalHandler(ThrowingFatalHandler);
        resources_ = std::make_unique<FakeSoundResources>();
        config_.assign(128, 0);
        system_ = std::make_unique<SoundSystem>(config_.data(), &result_, SOUND_DIGITAL);
        platform::ClearHeadlessAudioCapture();
    }
    void TearDown() override
    {
        system_.reset();
        resources_.reset();
        platform::ClearDriveMap();
        platform::ClearHeadlessAudioCapture();
        SetFatalHandler(nullptr);
    }
    // Plays ms of audio, serving one background-read step every 100 ms.
    void Play(int ms)
    {
        for (int t = 0; t < ms; t += 50) {
            platform::AdvanceHeadlessAudio(50);
            if (t % 100 == 0) resources_->RunBackgroundReads(1);
        }
    }

    std::unique_ptr<FakeSoundResources> resources_;
    std::vector<uint8_t> config_;
    int32_t result_ = -99;
    std::unique_ptr<SoundSystem> system_;
};

TEST_F(SoundSystemTest, ConstructionReportsWhatIsAvailable)
{
    std::string disc = fixtures::MakeTempDirectory("vorn_cd");
    struct Case { int32_t flags; bool cdDrive; bool audio; int32_t result; int32_t cdWord; int32_t digital; };
    const Case cases[] = {
        {0, true, true, 0, -1, -1},
        {SOUND_DIGITAL, false, true, 1, -1, 0},
        {SOUND_DIGITAL, false, false, 0, -1, -1},
        {SOUND_CD_MUSIC, false, true, 0, -1, -1},
        {SOUND_CD_MUSIC, true, true, 2, -2, -1},
        {SOUND_CD_MUSIC | SOUND_DIGITAL, true, true, 3, -2, 0},
    };
    system_.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        platform::ClearDriveMap();
        if (c.cdDrive) platform::SetDriveDirectory(3, disc, true);
        platform::SetHeadlessAudioAvailable(c.audio);
        std::vector<uint8_t> config(128, 0x55);
        config[59] = c.flags & 1;
        int32_t result = -99;
        SoundSystem s(config.data(), &result, c.flags);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(s.GetDigitalState(), c.digital);
        EXPECT_EQ(s.GetCdState(), c.cdWord);
        int32_t word = static_cast<int32_t>(config[0] | (config[1] << 8) | (config[2] << 16) |
                                            (static_cast<uint32_t>(config[3]) << 24));
        EXPECT_EQ(word, c.cdWord);
        EXPECT_EQ(config[4], 0x55);
        EXPECT_EQ(s.IsStereoReversed(), c.flags & 1);
        EXPECT_EQ(s.GetMusicVolume(), 127u);
        EXPECT_EQ(s.GetEffectsVolume(), 32767);
        if (c.digital == -1) {
            resources_->Add("S", std::vector<uint8_t>(100, 0x90));
            EXPECT_EQ(s.PlaySample("S", nullptr, -1), -1);
            EXPECT_EQ(s.PlayStream("S", 10, nullptr, 0), -1);
            EXPECT_EQ(s.StartFeedStream(nullptr, 0, nullptr, 0), -1);
        }
    }
    platform::SetHeadlessAudioAvailable(true);
    std::filesystem::remove_all(disc);
}

TEST_F(SoundSystemTest, HandlesCountAcrossKindsAndNameTheirKind)
{
    resources_->Add("A", std::vector<uint8_t>(2000, 0x90));
    resources_->Add("Long", CountingStream(40000));
    SoundHandle a = system_->PlaySample("A", nullptr, -1);
    SoundHandle b = system_->PlayStream("Long", 10000, nullptr, 0);
    SoundHandle c = system_->StartFeedStream(nullptr, 0, nullptr, 0);
    SoundHandle d = system_->PlaySample("A", nullptr, -1);
    EXPECT_EQ(a & SH_KIND_MASK, SH_SAMPLE);
    EXPECT_EQ(b & SH_KIND_MASK, SH_STREAM);
    EXPECT_EQ(c & SH_KIND_MASK, SH_FEED);
    EXPECT_EQ(d & SH_KIND_MASK, SH_SAMPLE);
    EXPECT_EQ((b & 0x1FFF), ((a & 0x1FFF) + 1) & 0x1FFF);
    EXPECT_EQ((c & 0x1FFF), ((b & 0x1FFF) + 1) & 0x1FFF);
    EXPECT_EQ((d & 0x1FFF), ((c & 0x1FFF) + 1) & 0x1FFF);
    for (SoundHandle h : {a, b, c, d}) EXPECT_EQ(system_->IsSoundPlaying(h), 1);
    EXPECT_EQ(system_->IsSoundPlaying(-1), 0);
}

TEST_F(SoundSystemTest, SampleKeysAreGivenBackOnceTheVoiceHasFinished)
{
    resources_->Add("Short", std::vector<uint8_t>(1000, 0x90));
    SoundHandle h = system_->PlaySample("Short", nullptr, -1);
    ASSERT_NE(h, -1);
    EXPECT_EQ(resources_->HeldSamples(), 1);
    Play(200);
    EXPECT_EQ(system_->IsSoundPlaying(h), 0);
    EXPECT_EQ(resources_->HeldSamples(), 1); // released on the game thread, at the next call
    system_->StopAllSounds();
    EXPECT_EQ(resources_->HeldSamples(), 0);

    // Stopped samples and a full house of voices.
    PlayParams endless;
    endless.loop = -1;
    for (int i = 0; i < kVoiceCount; ++i) ASSERT_NE(system_->PlaySample("Short", &endless, -1), -1);
    EXPECT_EQ(system_->PlaySample("Short", nullptr, -1), -1);
    EXPECT_EQ(resources_->HeldSamples(), kVoiceCount);
    system_->StopAllSounds();
    EXPECT_EQ(resources_->HeldSamples(), 0);
    h = system_->PlaySample("Short", &endless, -1);
    system_.reset();
    EXPECT_EQ(resources_->HeldSamples(), 0);
}

TEST_F(SoundSystemTest, SampleVolumeComesFromParamsOrArgumentScaledByEffects)
{
    resources_->Add("S", std::vector<uint8_t>(40000, 0x90));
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
        system_->StopSound(h);
    }
}

TEST_F(SoundSystemTest, SampleLoopRegionFromParams)
{
    std::vector<uint8_t> data;
    data.insert(data.end(), 400, 0x90);
    data.insert(data.end(), 400, 0xA0);
    data.insert(data.end(), 400, 0xB0);
    resources_->Add("Loop", data);
    PlayParams p;
    p.loop = 2;
    p.loopStart = 400;
    p.loopLength = 0; // to the end
    ASSERT_NE(system_->PlaySample("Loop", &p, -1), -1);
    Play(500);
    auto sounding = WithoutSilence(Left(platform::HeadlessAudioCapture()));
    ASSERT_EQ(sounding.size(), 400u + 2 * 800u);
    EXPECT_EQ(sounding[399], 0x10 << 8);
    EXPECT_EQ(sounding[400], 0x20 << 8);
    EXPECT_EQ(sounding[1200], 0x20 << 8);
    EXPECT_EQ(sounding.back(), 0x30 << 8);
}

TEST_F(SoundSystemTest, StreamPlaysItsHalvesInOrderAndEnds)
{
    const std::vector<uint8_t> data = CountingStream(600000);
    resources_->Add("Speech", data);
    SoundHandle h = system_->PlayStream("Speech", 250000, nullptr, 0);
    ASSERT_EQ(h & SH_KIND_MASK, SH_STREAM);
    Play(16000);
    EXPECT_EQ(resources_->ReadLog(), (std::vector<std::pair<uint32_t, uint32_t>>{{250000, 250000}, {500000, 100000}}));
    std::vector<int16_t> expected(data.size() / 2);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int16_t>(i % 30000 + 1);
    EXPECT_EQ(WithoutSilence(Left(platform::HeadlessAudioCapture())), expected);
    EXPECT_EQ(system_->IsSoundPlaying(h), 0);
    EXPECT_EQ(resources_->QueuedDelayedActions(), 2u); // its block and its stream
    resources_->RunDelayedActions();
    EXPECT_EQ(resources_->OpenStreams(), 0);
}

TEST_F(SoundSystemTest, LoopingStreamStartsAgainAtZero)
{
    resources_->Add("Music", CountingStream(600000));
    PlayParams p;
    p.loop = 1;
    SoundHandle h = system_->PlayStream("Music", 250000, &p, 0);
    Play(16000);
    auto log = resources_->ReadLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[2], (std::pair<uint32_t, uint32_t>{0, 250000}));
    EXPECT_EQ(system_->IsSoundPlaying(h), 1);
    auto sounding = WithoutSilence(Left(platform::HeadlessAudioCapture()));
    ASSERT_GT(sounding.size(), 300001u);
    EXPECT_EQ(sounding[299999], static_cast<int16_t>(299999 % 30000 + 1));
    EXPECT_EQ(sounding[300000], 1);
    system_->StopSound(h);
    EXPECT_EQ(system_->IsSoundPlaying(h), 0);
    resources_->RunDelayedActions();
    EXPECT_EQ(resources_->OpenStreams(), 0);
}

TEST_F(SoundSystemTest, StreamHalfPlaysOnlyOnceItsReadHasFinished)
{
    resources_->Add("Speech", CountingStream(200000));
    ASSERT_NE(system_->PlayStream("Speech", 100000, nullptr, 0), -1);
    // No reads are served: after the first half only silence plays.
    for (int t = 0; t < 3000; t += 50) platform::AdvanceHeadlessAudio(50);
    auto sounding = WithoutSilence(Left(platform::HeadlessAudioCapture()));
    EXPECT_EQ(sounding.size(), 50000u);
    // Once the read is done the second half follows.
    resources_->RunBackgroundReads(10);
    for (int t = 0; t < 3000; t += 50) platform::AdvanceHeadlessAudio(50);
    sounding = WithoutSilence(Left(platform::HeadlessAudioCapture()));
    ASSERT_EQ(sounding.size(), 100000u);
    EXPECT_EQ(sounding[50000], 50000 % 30000 + 1);
}

TEST_F(SoundSystemTest, StreamEdges)
{
    resources_->Add("Short", std::vector<uint8_t>(100000, 0x90));
    resources_->Add("Long", CountingStream(600000));
    EXPECT_EQ(system_->PlayStream("Missing", 250000, nullptr, 0), -1);
    // An entry below the half size plays as a sample.
    EXPECT_EQ(system_->PlayStream("Short", 250000, nullptr, 0) & SH_KIND_MASK, SH_SAMPLE);
    SoundHandle one = system_->PlayStream("Long", 250000, nullptr, 0);
    SoundHandle two = system_->PlayStream("Long", 250000, nullptr, 1);
    EXPECT_NE(one, -1);
    EXPECT_NE(two, -1);
    EXPECT_EQ(system_->PlayStream("Long", 250000, nullptr, 0), -1); // at most two
    // Stopping one cancels its pending read and frees it.
    EXPECT_EQ(resources_->PendingReads(), 2);
    system_->StopSound(one);
    EXPECT_EQ(resources_->PendingReads(), 1);
    resources_->RunDelayedActions();
    EXPECT_EQ(resources_->OpenStreams(), 1);
    EXPECT_NE(system_->PlayStream("Long", 250000, nullptr, 0), -1);
}

TEST_F(SoundSystemTest, MusicAndEffectsVolumesReachTheirStreams)
{
    resources_->Add("Long", CountingStream(600000));
    SoundHandle music = system_->PlayStream("Long", 250000, nullptr, 1);
    SoundHandle effect = system_->PlayStream("Long", 250000, nullptr, 0);
    EXPECT_EQ(GetVoiceVolume(FindVoice(music)), 16256); // 127 by default
    system_->SetMusicVolume(255);
    EXPECT_EQ(GetVoiceVolume(FindVoice(music)), 32640);
    EXPECT_EQ(GetVoiceVolume(FindVoice(effect)), 32767);
    system_->SetEffectsVolume(16384);
    EXPECT_EQ(GetVoiceVolume(FindVoice(effect)), 16384);
    EXPECT_EQ(GetVoiceVolume(FindVoice(music)), 32640);
    system_->SetSoundVolume(effect, 32767);
    EXPECT_EQ(GetVoiceVolume(FindVoice(effect)), 16384);
}

TEST_F(SoundSystemTest, FeedPlaysItsFirst64KBThenChunksThenSilence)
{
    std::vector<int16_t> first(50000, 1111); // 100,000 bytes
    auto firstBytes = fixtures::Pcm16Bytes(first);
    SoundHandle h = system_->StartFeedStream(firstBytes.data(), static_cast<uint32_t>(firstBytes.size()), nullptr, 0);
    ASSERT_EQ(h & SH_KIND_MASK, SH_FEED);
    Play(2000);
    auto sounding = WithoutSilence(Left(platform::HeadlessAudioCapture()));
    EXPECT_EQ(sounding.size(), 32768u);
    EXPECT_EQ(system_->IsSoundPlaying(h), 1);
    auto chunk = fixtures::Pcm16Bytes(std::vector<int16_t>(1000, 2222));
    system_->FeedStream(h, chunk.data(), static_cast<uint32_t>(chunk.size()));
    system_->FeedStream(h, chunk.data(), static_cast<uint32_t>(chunk.size()));
    Play(1000);
    sounding = WithoutSilence(Left(platform::HeadlessAudioCapture()));
    ASSERT_EQ(sounding.size(), 32768u + 2000u);
    EXPECT_EQ(sounding.back(), 2222);
    system_->StopFeedStream(h);
    EXPECT_EQ(system_->IsSoundPlaying(h), 0);
}

TEST_F(SoundSystemTest, FeedChunksAreDroppedWhenNothingTakesThem)
{
    auto chunk = fixtures::Pcm16Bytes(std::vector<int16_t>(100, 3333));
    // All voices busy: the fed stream does not start and says so.
    resources_->Add("S", std::vector<uint8_t>(4000, 0x80));
    PlayParams endless;
    endless.loop = -1;
    for (int i = 0; i < kVoiceCount; ++i) system_->PlaySample("S", &endless, -1);
    SoundHandle failed = system_->StartFeedStream(chunk.data(), static_cast<uint32_t>(chunk.size()), nullptr, 0);
    EXPECT_EQ(failed, -1);
    for (int i = 0; i < 300; ++i) system_->FeedStream(failed, chunk.data(), static_cast<uint32_t>(chunk.size()));
    system_->StopAllSounds();

    // A full queue drops what does not fit and the game goes on.
    SoundHandle h = system_->StartFeedStream(nullptr, 0, nullptr, 0);
    ASSERT_NE(h, -1);
    for (int i = 0; i < 300; ++i) system_->FeedStream(h, chunk.data(), static_cast<uint32_t>(chunk.size()));
    Play(3000);
    EXPECT_EQ(WithoutSilence(Left(platform::HeadlessAudioCapture())).size(), 255u * 100u);
}

class SoundSystemCdTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        disc_ = fixtures::MakeTempDirectory("vorn_cd");
        for (int track = 2; track <= 9; ++track) {
            char name[32];
            std::snprintf(name, sizeof name, "/track%02d.flac", track);
            ASSERT_TRUE(fixtures::WriteSoundFile(disc_ + name, fixtures::TrackFormat::Flac, 22050, 1,
                                                 fixtures::ConstantFrames(11025, 1, static_cast<int16_t>(1000 * track))));
        }
        platform::SetDriveDirectory(4, disc_, true);
        system_ = std::make_unique<SoundSystem>(config_.data(), &result_, SOUND_CD_MUSIC);
        ASSERT_EQ(system_->GetCdState(), -2);
    }
    void TearDown() override
    {
        SoundSystemTest::TearDown();
        std::filesystem::remove_all(disc_);
    }
    int16_t Level(int ms)
    {
        platform::ClearHeadlessAudioCapture();
        platform::AdvanceHeadlessAudio(ms);
        auto s = WithoutSilence(Left(platform::HeadlessAudioCapture()));
        return s.empty() ? 0 : s.front();
    }
    std::string disc_;
};

TEST_F(SoundSystemCdTest, MusicNumberComesFromTheLastTwoCharacters)
{
    EXPECT_EQ(system_->GetCdTrackCount(), 9);
    system_->PlayCdMusic("MM07", 0);
    EXPECT_EQ(system_->GetCdTrack(), 7);
    EXPECT_EQ(Level(100), 9000); // music 7 is track 9 behind the data track
    system_->PlayCdMusic("anything00", 0);
    EXPECT_EQ(system_->GetCdTrack(), 0);
    EXPECT_EQ(Level(100), 2000);
    system_->PlayCdMusic("MM42", 0); // no such track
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
    EXPECT_EQ(system_->PollCdMusic(), 1);
    EXPECT_EQ(system_->GetCdTrack(), 1);
    EXPECT_EQ(Level(100), 3000);

    system_->PlayCdMusic("MM02", 0);
    platform::AdvanceHeadlessAudio(600);
    EXPECT_EQ(system_->PollCdMusic(), 0);
    EXPECT_EQ(system_->GetCdTrack(), -1);
    EXPECT_EQ(Level(100), 0);
}

TEST_F(SoundSystemTest, CreateOpensTheArchiveAndTheFatalPathClosesIt)
{
    system_.reset();
    SoundSystem* s = CreateSoundSystem(config_.data(), "sound.rta", SOUND_DIGITAL, &result_);
    EXPECT_TRUE(resources_->archiveOpen);
    EXPECT_EQ(GetGameSoundSystem(), s);
    delete s;
    EXPECT_EQ(GetGameSoundSystem(), nullptr);
    CloseSoundArchive();
    EXPECT_FALSE(resources_->archiveOpen);

    EXPECT_EXIT(
        {
            SetFatalHandler(nullptr);
            CreateSoundSystem(config_.data(), "sound.rta", SOUND_DIGITAL, &result_);
            resources_->onCloseArchive = [] { std::fprintf(stderr, "sound archive closed\n"); };
            FatalError("Boom", ".\\test", 1);
        },
        ::testing::ExitedWithCode(1), "sound archive closed");
}

} // namespace

namespace {

// The real backend's threads (SDL's mixing thread, the refill timer) against
// the game thread serving reads, feeding chunks and starting and stopping
// sounds.
TEST(SoundSystemThreaded, StreamsFeedAndSamplesWhileTheDeviceThreadsRun)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SetHeadless(false);
    {
        fixtures::FakeSoundResources resources;
        resources.Add("Long", CountingStream(120000));
        resources.Add("Short", std::vector<uint8_t>(3000, 0xA0));
        std::vector<uint8_t> config(128, 0);
        int32_t result = 0;
        SoundSystem system(config.data(), &result, SOUND_DIGITAL);
        if (system.GetDigitalState() != 0) {
            platform::SetHeadless(true);
            GTEST_SKIP() << "no SDL audio";
        }
        PlayParams loop;
        loop.loop = 1;
        // Small halves, so the callback hands over halves and asks for reads
        // many times a second.
        SoundHandle stream = system.PlayStream("Long", 6000, &loop, 1);
        SoundHandle once = system.PlayStream("Long", 8000, nullptr, 0);
        ASSERT_NE(stream, -1);
        ASSERT_NE(once, -1);
        auto chunk = fixtures::Pcm16Bytes(std::vector<int16_t>(400, 500));
        SoundHandle feed = system.StartFeedStream(chunk.data(), static_cast<uint32_t>(chunk.size()), nullptr, 0);
        ASSERT_NE(feed, -1);
        for (int i = 0; i < 120; ++i) {
            resources.RunBackgroundReads(2);
            system.FeedStream(feed, chunk.data(), static_cast<uint32_t>(chunk.size()));
            if (i % 10 == 0) system.PlaySample("Short", nullptr, 20000);
            if (i % 25 == 0) system.SetMusicVolume(static_cast<uint32_t>(i));
            if (i % 40 == 0) resources.RunDelayedActions();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(system.IsSoundPlaying(stream), 1);
        system.StopSound(stream);
        system.StopFeedStream(feed);
        system.StopAllSounds();
    }
    platform::SetHeadless(true);
}

} // namespace
