/*
 * Plays generated track files through the CD audio calls on the headless backend and checks the
 * captured samples. A temporary directory acts as the disc: a test typically writes tracks into
 * it, maps it as drive D, opens the device and then plays music by number. A track of one constant
 * level shows in the capture which track was heard and for how long. The drive map and the audio
 * device outlive a single test, so the fixture resets them before and after.
 */
#include "engine/sound/cd_audio.h"
#include "platform/dos_path.h"
#include "platform/headless/headless_audio.h"
#include "platform/periodic_timer.h"
#include "support/resource_fixture.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using fixtures::TrackFormat;

// Drives are numbered from 0 for A, so C is 2 and D is 3.
constexpr int kDriveD = 3;

// The value of the first sounding left sample after playing for ms.
int16_t PlayedLevel(int ms)
{
    // Samples captured earlier would otherwise be taken for the track under test.
    platform::ClearHeadlessAudioCapture();
    platform::AdvanceHeadlessAudio(ms);
    auto capture = platform::HeadlessAudioCapture();
    // The capture interleaves left and right, so even indices are the left channel.
    for (size_t i = 0; i < capture.size(); i += 2) {
        if (capture[i] != 0) return capture[i];
    }
    return 0;
}

class CdAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        platform::SetHeadlessAudioAvailable(true);
        platform::ClearDriveMap();
        // A directory holding just this label already counts as a disc with media; an empty one
        // does not.
        std::ofstream(disc_ + "/vorn_cd.lbl") << "label";
    }
    void TearDown() override
    {
        CdAudioClose();
        platform::ClearDriveMap();
    }
    // A track of one constant level, so the test can tell which one plays.
    void Track(const std::string& name, TrackFormat format, int16_t level, int frames = 22050, int rate = 22050,
               int channels = 1)
    {
        ASSERT_TRUE(fixtures::WriteSoundFile(disc_ + "/" + name, format, rate, channels,
                                             fixtures::ConstantFrames(frames, channels, level)));
    }
    void Mount() { platform::SetDriveDirectory(kDriveD, disc_, true); }

    // Declared before disc_, whose initialiser reads its path.
    vorn::test::TempDir dir_;
    std::string disc_ = dir_.Path();
};

TEST_F(CdAudioTest, DrivesAreTheCdDrivesOfTheMap)
{
    uint8_t drives[30] = {};
    EXPECT_EQ(ListCdRomDrives(drives), 0);
    EXPECT_EQ(CdAudioOpen(), 0);
    // An ordinary drive in the map must not be listed or opened as a CD drive.
    platform::SetDriveDirectory(2, "/tmp", false);
    Mount();
    EXPECT_EQ(ListCdRomDrives(drives), 1);
    EXPECT_EQ(drives[0], kDriveD);
    EXPECT_EQ(IsCdRomDrive('D'), 1);
    EXPECT_EQ(IsCdRomDrive('d'), 1);
    EXPECT_EQ(IsCdRomDrive('C'), 0);
    EXPECT_EQ(CdAudioMediaPresent(kDriveD), 1);
    EXPECT_EQ(CdAudioMediaPresent(2), 0);
    EXPECT_EQ(CdAudioMediaPresent(), 0); // the device is not open yet
    EXPECT_EQ(CdAudioOpen(), 1);
    EXPECT_EQ(CdAudioMediaPresent(), 1);
}

TEST_F(CdAudioTest, MusicZeroIsTheFirstAudioTrack)
{
    // A disc whose track 1 is data: music 0 is track 2.
    Track("track02.flac", TrackFormat::Flac, 2000);
    Track("track03.wav", TrackFormat::Wav, 3000);
    Mount();
    ASSERT_EQ(CdAudioOpen(), 1);
    // The count includes the data track that has no file: two audio files give 3.
    EXPECT_EQ(CdAudioTrackCount(), 3);
    EXPECT_EQ(CdAudioPlay(0), 0);
    EXPECT_EQ(PlayedLevel(100), 2000);
    EXPECT_EQ(CdAudioPlay(1), 1);
    EXPECT_EQ(PlayedLevel(100), 3000);
    EXPECT_EQ(CdAudioPlay(2), -1);

    // An audio-only disc: music 0 is track 1.
    Track("TRACK01.WAV", TrackFormat::Wav, 1000);
    // The new track is found although the device was opened before it was written, and its
    // upper-case name matches too. Music 0 now moves from track 2 to track 1.
    EXPECT_EQ(CdAudioPlay(0), 0);
    EXPECT_EQ(PlayedLevel(100), 1000);
}

TEST_F(CdAudioTest, HasStoppedUnlessATrackPlays)
{
    Track("track02.flac", TrackFormat::Flac, 2000, 22050 / 2);
    Mount();
    ASSERT_EQ(CdAudioOpen(), 1);
    // An open device that has played nothing counts as stopped.
    EXPECT_EQ(CdAudioHasStopped(), 1);
    ASSERT_EQ(CdAudioPlay(0), 0);
    EXPECT_EQ(CdAudioHasStopped(), 0);
    platform::AdvanceHeadlessAudio(400);
    EXPECT_EQ(CdAudioHasStopped(), 0);
    platform::AdvanceHeadlessAudio(200); // past the track's half second
    EXPECT_EQ(CdAudioHasStopped(), 1);
    ASSERT_EQ(CdAudioPlay(0), 0);
    CdAudioPause();
    // Pausing reports the same as reaching the end, so a caller can't tell the two apart by this
    // call.
    EXPECT_EQ(CdAudioHasStopped(), 1);
    EXPECT_EQ(PlayedLevel(100), 0);
}

TEST_F(CdAudioTest, TrackAtAnotherRatePlaysForItsOwnLength)
{
    struct Case { TrackFormat format; int rate; int channels; };
    for (Case c : {Case{TrackFormat::Flac, 44100, 2}, Case{TrackFormat::Wav, 11025, 1}}) {
        SCOPED_TRACE(c.rate);
        // The name stays the same in both rounds, so the second puts WAV data under a .flac name
        // and replaces the first file. It can play only if the format is taken from the content.
        Track("track02.flac", c.format, 5000, c.rate, c.rate, c.channels); // one second
        Mount();
        ASSERT_EQ(CdAudioOpen(), 1);
        ASSERT_EQ(CdAudioPlay(0), 0);
        platform::ClearHeadlessAudioCapture();
        platform::AdvanceHeadlessAudio(1500);
        auto capture = platform::HeadlessAudioCapture();
        int sounding = 0;
        for (size_t i = 0; i < capture.size(); i += 2) {
            if (capture[i] != 0) {
                ++sounding;
                EXPECT_EQ(capture[i], 5000);
                // The mono case must reach the right channel as well.
                EXPECT_EQ(capture[i + 1], 5000);
            }
        }
        // One second of output is 22,050 frames, whether 44,100 were reduced or 11,025 stretched;
        // the 2 allows for rounding at the ends.
        EXPECT_NEAR(sounding, 22050, 2);
        CdAudioClose();
    }
}

TEST_F(CdAudioTest, OggTracksPlay)
{
    if (!fixtures::WriteSoundFile(disc_ + "/track02.ogg", TrackFormat::Ogg, 22050, 1,
                                  fixtures::ToneFrames(22050, 1, 22050, 440, 12000))) {
        GTEST_SKIP() << "libsndfile without Ogg Vorbis";
    }
    Mount();
    ASSERT_EQ(CdAudioOpen(), 1);
    ASSERT_EQ(CdAudioPlay(0), 0);
    platform::ClearHeadlessAudioCapture();
    platform::AdvanceHeadlessAudio(500);
    int peak = 0;
    for (int16_t v : platform::HeadlessAudioCapture()) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // Vorbis is lossy, so the test asks for a peak near the tone's 12,000 instead of exact
    // samples.
    EXPECT_GT(peak, 10000);
}

TEST_F(CdAudioTest, DiscWithoutAudioFilesIsADriveWithoutAudio)
{
    std::ofstream(disc_ + "/track02.txt") << "not a track";
    std::ofstream(disc_ + "/track03.wav") << "not a wave file";
    Mount();
    ASSERT_EQ(CdAudioOpen(), 1);
    EXPECT_EQ(CdAudioMediaPresent(), 1);
    EXPECT_EQ(CdAudioPlay(0), -1);
    // A fitting name is not enough: track03.wav has no wave data and is refused like a missing
    // track.
    EXPECT_EQ(CdAudioPlay(1), -1);
    EXPECT_EQ(CdAudioHasStopped(), 1);

    // Without a disc in the drive nothing is there at all.
    std::filesystem::remove_all(disc_);
    std::filesystem::create_directories(disc_);
    // The device is still open here, so the answers follow the directory as it is now, not as it
    // was at opening.
    EXPECT_EQ(CdAudioMediaPresent(), 0);
    EXPECT_EQ(CdAudioTrackCount(), 0);
    EXPECT_EQ(CdAudioPlay(0), -1);
}

TEST_F(CdAudioTest, PlayWithoutOpenFails)
{
    Track("track01.wav", TrackFormat::Wav, 1000);
    Mount();
    // A playable track is on the disc, so the failure comes from the unopened device alone.
    EXPECT_EQ(CdAudioPlay(0), -1);
    EXPECT_EQ(CdAudioTrackCount(), 0);
}

} // namespace
