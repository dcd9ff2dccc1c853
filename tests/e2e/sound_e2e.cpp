// The real sound backend end to end: SDL's disk audio driver writes what the
// device plays to a file, and the test measures a generated sample and a
// generated FLAC CD track in it.
#include "engine/sound/sound_system.h"
#include "platform/dos_path.h"
#include "platform/periodic_timer.h"
#include "support/archive_writer.h"
#include "support/resource_fixture.h"
#include "support/sound_fixtures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

// SDL reaches the session bus under the virtual display; the bus library keeps
// a block for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

struct Segment {
    size_t start = 0;
    size_t frames = 0;
    double rmsLeft = 0;
    double rmsRight = 0;
};

// Stretches of sound separated by at least a tenth of a second of silence.
std::vector<Segment> Segments(const std::vector<int16_t>& pcm)
{
    std::vector<Segment> out;
    const size_t frames = pcm.size() / 2;
    const size_t gap = 2205;
    size_t f = 0;
    while (f < frames) {
        if (std::abs(pcm[2 * f]) < 200 && std::abs(pcm[2 * f + 1]) < 200) {
            ++f;
            continue;
        }
        Segment s;
        s.start = f;
        size_t last = f;
        double sl = 0, sr = 0;
        for (; f < frames && f - last < gap; ++f) {
            if (std::abs(pcm[2 * f]) >= 200 || std::abs(pcm[2 * f + 1]) >= 200) last = f;
        }
        for (size_t i = s.start; i <= last; ++i) {
            sl += static_cast<double>(pcm[2 * i]) * pcm[2 * i];
            sr += static_cast<double>(pcm[2 * i + 1]) * pcm[2 * i + 1];
        }
        s.frames = last - s.start + 1;
        s.rmsLeft = std::sqrt(sl / static_cast<double>(s.frames));
        s.rmsRight = std::sqrt(sr / static_cast<double>(s.frames));
        out.push_back(s);
        f = last + 1;
    }
    return out;
}

TEST(SoundEndToEnd, DiskDriverCapturesASampleAndACdTrack)
{
    vorn::test::TempDir temp;
    const std::string dir = temp.Path();
    std::string capture = dir + "/capture.raw";
    std::string disc = dir + "/cd";
    std::filesystem::create_directories(disc);
    std::ofstream(disc + "/vorn_cd.lbl") << "label";
    // Track 1 is the data track; music 0 is track 2: one second of 440 Hz.
    ASSERT_TRUE(fixtures::WriteSoundFile(disc + "/track02.flac", fixtures::TrackFormat::Flac, 44100, 2,
                                         fixtures::ToneFrames(44100, 2, 44100, 440, 10000)));
    platform::SetDriveDirectory(3, disc, true);

    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    unsetenv("VORN_HEADLESS");
    platform::SetHeadless(false);

    // The sound archive: half a second of 1 kHz, 8-bit unsigned as the
    // archives hold their samples.
    vorn::test::ResourceEngine resources;
    std::string archive = vorn::test::ArchiveWriter()
                              .Add("SFX.Test", fixtures::Pcm8Bytes(fixtures::ToneFrames(11025, 1, 22050, 1000, 20000)))
                              .Write(dir + "/sound.rta");

    std::vector<uint8_t> config(128, 0);
    int32_t result = 0;
    std::unique_ptr<SoundSystem> system(
        CreateSoundSystem(config.data(), archive.c_str(), SOUND_CD_MUSIC | SOUND_DIGITAL, &result));
    ASSERT_EQ(result, 3) << "the disk driver did not open";

    SoundHandle sampleHandle = system->PlaySample("SFX.Test", nullptr, -1);
    ASSERT_NE(sampleHandle, -1);
    auto waitFor = [](auto done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return system->IsSoundPlaying(sampleHandle) == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    system->PlayCdMusic("MM00", 0);
    ASSERT_EQ(system->GetCdTrack(), 0);
    // The frame tick polls the music; here the test does.
    EXPECT_TRUE(waitFor([&] { return system->PollCdMusic() == 0 && system->GetCdTrack() == -1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    system.reset();
    CloseSoundArchive();
    SDL_Quit(); // the last SDL user of this process

    std::ifstream in(capture, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> pcm(bytes.size() / 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    // The capture runs as long as the device was open: at least the sample,
    // the pause and the track.
    EXPECT_GT(pcm.size() / 2, static_cast<size_t>(22050 * 3 / 2));

    auto segments = Segments(pcm);
    ASSERT_EQ(segments.size(), 2u);
    const Segment& sample = segments[0];
    const Segment& track = segments[1];
    EXPECT_NEAR(static_cast<double>(sample.frames), 11025, 30);
    EXPECT_NEAR(sample.rmsLeft, 20000 / std::sqrt(2.0), 400); // 8 bits lose a little
    EXPECT_NEAR(sample.rmsRight, 20000 / std::sqrt(2.0), 400);
    EXPECT_NEAR(static_cast<double>(track.frames), 22050, 30);
    EXPECT_NEAR(track.rmsLeft, 10000 / std::sqrt(2.0), 150);
    EXPECT_NEAR(track.rmsRight, 10000 / std::sqrt(2.0), 150);
    EXPECT_GT(track.start, sample.start + 11025);

    platform::ClearDriveMap();
}

} // namespace
