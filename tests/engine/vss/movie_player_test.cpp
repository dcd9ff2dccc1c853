// Movie players reading movies written by the test writer: pictures over the
// previous ones, sound to a recording fed stream, the display players on a
// headless display, and broken movies.
#include "engine/vss/movie_player.h"

#include "engine/vss/directx_screen.h"
#include "engine/vss/memory_screen.h"
#include "platform/headless/headless_display.h"
#include "support/archive_writer.h"
#include "support/fatal_expect.h"
#include "support/movie_writer.h"
#include "support/resource_fixture.h"
#include "support/rle_encoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorn::test;

// The recorder hands this out when a stream starts. Finding it again in later calls proves that
// the player kept the handle and passed it back.
constexpr SoundHandle kFeedHandle = SH_FEED | 0x15;

// Records what the players ask of the fed stream.
class FeedRecorder : public SoundSystem {
public:
    FeedRecorder() : SoundSystem(nullptr, nullptr, 0) {}

    // One record serves all four kinds of call. Fields that a call has no use for keep a neutral
    // value, such as empty data for a stop.
    struct Call {
        std::string what;
        SoundHandle handle = -1;
        std::vector<uint8_t> data;
        int32_t value = 0; // music flag or volume
        PlayParams params;
    };
    std::vector<Call> calls;

    // The bytes are copied, so the tests can compare them after the player has gone on to other
    // frames. Null params are recorded as a default PlayParams.
    SoundHandle StartFeedStream(const uint8_t* data, uint32_t length, const PlayParams* params, int32_t music) override
    {
        calls.push_back({"start", kFeedHandle, {data, data + length}, music, params ? *params : PlayParams()});
        return kFeedHandle;
    }
    void FeedStream(SoundHandle handle, const uint8_t* data, uint32_t length) override
    {
        calls.push_back({"feed", handle, {data, data + length}, 0, {}});
    }
    void StopFeedStream(SoundHandle handle) override { calls.push_back({"stop", handle, {}, 0, {}}); }
    void SetSoundVolume(SoundHandle handle, int32_t volume) override
    {
        calls.push_back({"volume", handle, {}, volume, {}});
    }
};

class TestMemoryScreen : public MemoryScreen {
public:
    // Nothing has to be shown: the tests read the screen's buffer directly.
    void PresentArea(const ScreenArea&) override {}
};

// The values run from 1 to 200, so a picture pixel is never mistaken for a cleared 0 or for the
// 0xEE that marks a changed pixel.
std::vector<uint8_t> Picture(uint32_t w, uint32_t h, int seed)
{
    std::vector<uint8_t> p(size_t{w} * h);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i * 5 + seed) % 200 + 1);
    return p;
}

// Three frames of 12 x 8: the first whole with sound, the second with a few
// pixels changed and sound, the third all skips and silent.
struct Fixture {
    static constexpr uint32_t kW = 12, kH = 8;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::vector<uint8_t>> sounds;
    MovieDesc desc;

    // The pitch is the row length that the packed skips are counted in, so it must match the
    // surface the movie is unpacked onto. Without a first sound, frame 0 carries an empty block
    // while frame 1 still has its own.
    explicit Fixture(bool firstHasSound = true, uint32_t pitch = kW)
    {
        pictures.push_back(Picture(kW, kH, 0));
        pictures.push_back(pictures[0]);
        // Pixels 20 to 29 cross a row end: columns 8 to 11 of row 1, then columns 0 to 5 of row 2.
        // Unpacking them therefore also tests the step from one row to the next.
        for (size_t i = 20; i < 30; ++i) pictures[1][i] = 0xEE;
        pictures.push_back(pictures[1]);
        sounds = {firstHasSound ? MakeMovieSound(64, 1000) : std::vector<uint8_t>{}, MakeMovieSound(32, 2000), {}};
        std::vector<std::vector<uint8_t>> packed = PackMoviePictures(pictures, kW, kH, pitch);
        desc.width = kW;
        desc.height = kH;
        for (size_t i = 0; i < 3; ++i) desc.frames.push_back({packed[i], sounds[i]});
    }
};

TEST(CompleteMovie, PlaysThreeFramesIntoAMemoryScreenWithTheirSoundFed)
{
    ResourceEngine engine;
    Fixture fx;
    engine.Open(ArchiveWriter().Add("MOV.Intro", BuildMovie(fx.desc)));
    FeedRecorder sound;
    TestMemoryScreen screen;
    screen.SetBuffer(Fixture::kW * Fixture::kH);

    {
        // The movie lives in its own block so that the stop call made by its destructor can be
        // checked afterwards.
        CompleteMovie movie("MOV.Intro", &sound);
        uint32_t w = 0, h = 0;
        movie.GetSize(&w, &h);
        EXPECT_EQ(w, Fixture::kW);
        EXPECT_EQ(h, Fixture::kH);
        EXPECT_EQ(movie.GetFrameCount(), 3u);
        EXPECT_EQ(movie.soundHandle, -1);
        movie.SetTarget(screen.Buffer());
        auto shown = [&] { return std::vector<uint8_t>(screen.Buffer(), screen.Buffer() + w * h); };

        // This call has to come first: it draws frame 0 and starts the stream that the later
        // NextFrame calls feed.
        movie.NextFrameRestartSound();
        EXPECT_EQ(shown(), fx.pictures[0]);
        ASSERT_EQ(sound.calls.size(), 1u);
        EXPECT_EQ(sound.calls[0].what, "start");
        EXPECT_EQ(sound.calls[0].data, fx.sounds[0]);
        EXPECT_EQ(sound.calls[0].value, 0); // not music
        const PlayParams& p = sound.calls[0].params;
        EXPECT_EQ((std::vector<int32_t>{p.loop, p.loopStart, p.loopLength, p.panMode, p.volume, p.frequency, p.pan,
                                        p.reserved}),
                  (std::vector<int32_t>{0, 0, 0, 2, -1, -1, -1, -1}));
        EXPECT_EQ(movie.soundHandle, kFeedHandle);

        movie.NextFrame();
        EXPECT_EQ(shown(), fx.pictures[1]);
        ASSERT_EQ(sound.calls.size(), 2u);
        EXPECT_EQ(sound.calls[1].what, "feed");
        EXPECT_EQ(sound.calls[1].handle, kFeedHandle);
        EXPECT_EQ(sound.calls[1].data, fx.sounds[1]);

        // All skips: the picture stays; no sound adds nothing.
        screen.Buffer()[0] = 0x77;
        // Picture 2 equals picture 1, so redrawing it would go unnoticed elsewhere. The 0x77 put
        // into pixel 0 survives only if the frame really skips.
        movie.NextFrame();
        EXPECT_EQ(screen.Buffer()[0], 0x77);
        EXPECT_EQ(std::vector<uint8_t>(screen.Buffer() + 1, screen.Buffer() + w * h),
                  std::vector<uint8_t>(fx.pictures[2].begin() + 1, fx.pictures[2].end()));
        EXPECT_EQ(sound.calls.size(), 2u);
        EXPECT_EQ(movie.currentFrame, 3u);

        // Past the last frame nothing is read or drawn.
        std::fill(screen.Buffer(), screen.Buffer() + w * h, 0);
        // currentFrame already equals the frame count of 3. The buffer was cleared beforehand, so
        // a single drawn pixel would show.
        movie.NextFrame();
        EXPECT_EQ(shown(), std::vector<uint8_t>(w * h, 0));
        EXPECT_EQ(sound.calls.size(), 2u);

        movie.SetSoundVolume(0x4000);
        ASSERT_EQ(sound.calls.size(), 3u);
        EXPECT_EQ(sound.calls[2].what, "volume");
        EXPECT_EQ(sound.calls[2].value, 0x4000);
    }
    // Start, feed and volume make three calls, and the destructor adds the fourth, a stop for the
    // handle that StartFeedStream returned.
    ASSERT_EQ(sound.calls.size(), 4u);
    EXPECT_EQ(sound.calls[3].what, "stop");
    EXPECT_EQ(sound.calls[3].handle, kFeedHandle);
}

TEST(CompleteMovie, ASilentFirstFrameLeavesTheMovieSilentAndNoDrawKeepsTheSoundGoing)
{
    ResourceEngine engine;
    Fixture silent(false), loud;
    engine.Open(ArchiveWriter().Add("MOV.Silent", BuildMovie(silent.desc)).Add("MOV.Loud", BuildMovie(loud.desc)));
    std::vector<uint8_t> target(Fixture::kW * Fixture::kH, 0);

    FeedRecorder quiet;
    {
        CompleteMovie movie("MOV.Silent", &quiet);
        movie.SetTarget(target.data());
        // The stream is started from the first frame's sound or not at all. With none running, the
        // later sound, the volume change and the destructor's stop all stay away from the sound
        // system, while the pictures carry on to the last one.
        movie.NextFrameRestartSound();
        movie.NextFrame(); // has sound, but no stream runs
        movie.NextFrame();
        movie.SetSoundVolume(100);
    }
    EXPECT_TRUE(quiet.calls.empty());
    EXPECT_EQ(target, silent.pictures[2]);

    FeedRecorder sound;
    std::fill(target.begin(), target.end(), 0);
    CompleteMovie movie("MOV.Loud", &sound);
    movie.SetTarget(target.data());
    movie.noDraw = 1;
    movie.NextFrameRestartSound(); // the first frame is drawn regardless
    EXPECT_EQ(target, loud.pictures[0]);
    // Frame 1 would change ten pixels, so a target still equal to picture 0 shows that drawing was
    // left out. The frame is counted and its sound fed all the same, which keeps the stream
    // supplied.
    movie.NextFrame();
    EXPECT_EQ(target, loud.pictures[0]);
    EXPECT_EQ(movie.currentFrame, 2u);
    ASSERT_EQ(sound.calls.size(), 2u);
    EXPECT_EQ(sound.calls[1].what, "feed");
}

class DisplayMovieTest : public ::testing::Test {
protected:
    // The headless display must be installed before SetMode, which sets the screen up on the
    // current display. The state is reset first so that nothing from an earlier test remains.
    void SetUp() override
    {
        ResetDisplayScreenState();
        platform::SetDisplay(&display_);
        screen_.SetMode(640, 480, 8, 1);
    }
    // The installed pointer refers to the fixture's member, so it is taken out before display_ is
    // destroyed.
    void TearDown() override
    {
        platform::SetDisplay(nullptr);
        ResetDisplayScreenState();
    }
    // The row length of 640 matches the mode chosen in SetUp.
    uint8_t Pixel(int x, int y) const { return display_.Frame()[size_t(y) * 640 + x]; }

    ResourceEngine engine_;
    platform::HeadlessDisplay display_;
    PaletteSystem palette_;
    // Declared after palette_, whose address it takes, so the palette is built before the screen
    // and destroyed after it.
    DirectXScreen screen_{&palette_};
};

TEST_F(DisplayMovieTest, WindowedMovieIsCentredAcrossAtItsRow)
{
    MovieDesc desc;
    desc.width = 320;
    desc.height = 4;
    std::vector<uint8_t> picture(320 * 4);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(1 + i % 251);
    // The picture is packed with the movie's own width as pitch, not the surface's 640 as in the
    // full screen test. Its values are 1 to 251, so the 0 around it cannot belong to it.
    desc.frames.push_back({PackMoviePictures({picture}, 320, 4, 320)[0], {}});
    engine_.Open(ArchiveWriter().Add("MOV.Room", BuildMovie(desc)));

    FeedRecorder sound;
    // The left edge is (640 - 320) / 2 = 160, so the picture covers columns 160 to 479 and rows
    // 100 to 103. The checks look at both edges and one pixel beyond each of them.
    CompleteMovieDXWin movie("MOV.Room", &sound, &screen_, 100);
    movie.NextFrameRestartSound();
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(Pixel(159, 100 + y), 0);
        EXPECT_EQ(Pixel(160, 100 + y), picture[size_t(y) * 320]);
        EXPECT_EQ(Pixel(479, 100 + y), picture[size_t(y) * 320 + 319]);
        EXPECT_EQ(Pixel(480, 100 + y), 0);
    }
    EXPECT_EQ(Pixel(200, 99), 0);
    EXPECT_EQ(Pixel(200, 104), 0);
    EXPECT_FALSE(screen_.Locked());
}

TEST_F(DisplayMovieTest, FullScreenMovieUnpacksOntoTheSurfaceFromItsTarget)
{
    Fixture fx(true, 640); // skips carry the surface's pitch
    engine_.Open(ArchiveWriter().Add("MOV.Full", BuildMovie(fx.desc)));
    FeedRecorder sound;
    CompleteMovieDX movie("MOV.Full", &sound);
    // The frame is used up although nothing is drawn, so the next call unpacks frame 1.
    movie.NextFrameRestartSound(); // no screen: nothing drawn
    EXPECT_EQ(Pixel(0, 0), 0);

    movie.screen = &screen_;
    // The target is an offset into the surface, not a pointer: 3 * 640 + 50 = 1970 stands for
    // column 50 of row 3.
    movie.SetTarget(3 * 640 + 50);
    movie.NextFrame();
    for (uint32_t y = 0; y < Fixture::kH; ++y) {
        for (uint32_t x = 0; x < Fixture::kW; ++x) {
            // Frame 1 only holds the changed pixels; the rest of the
            // picture was never drawn here.
            const size_t i = size_t{y} * Fixture::kW + x;
            // Pixel 20 of the picture, at (8, 1), is the first changed one and has to appear at
            // (58, 4). Pixels that frame 1 skips keep the surface's 0.
            const uint8_t want = fx.pictures[1][i] != fx.pictures[0][i] ? fx.pictures[1][i] : 0;
            ASSERT_EQ(Pixel(50 + x, 3 + y), want) << x << "," << y;
        }
    }
    EXPECT_FALSE(screen_.Locked());

    // A display that will not lock skips the frame.
    display_.SetLockFails(true);
    // The frame counter moves on even though the lock fails, so a movie does not hang on one
    // frame.
    movie.NextFrame();
    EXPECT_FALSE(screen_.Locked());
    EXPECT_EQ(movie.currentFrame, 3u);
}

TEST(CompleteMovie, ABrokenMovieIsAFatalErrorNamingIt)
{
    const Fixture fx;
    using EditDesc = std::function<void(MovieDesc&)>;
    using EditBytes = std::function<void(std::vector<uint8_t>&)>;
    // A case edits either the description before the movie is built or the finished bytes
    // afterwards. atDraw separates damage that the constructor detects from damage that shows only
    // when a picture is unpacked.
    struct Case {
        const char* what;
        EditDesc desc;
        EditBytes bytes;
        bool atDraw;
    } cases[] = {
        {"header cut short", nullptr, [](std::vector<uint8_t>& b) { b.resize(10); }, false},
        {"frame table past the end", [](MovieDesc& d) { d.storedFrameCount = 1000; }, nullptr, false},
        {"record larger than the read buffer", [](MovieDesc& d) { d.recordSize = 10; }, nullptr, false},
        {"records past the end", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }, false},
        {"picture larger than the frame",
         [](MovieDesc& d) { d.frames[0].picture = RleWriter().Skip(90).Fill(20, 1).take(); }, nullptr, true},
        {"picture codes past its bytes",
         [](MovieDesc& d) { d.frames[0].picture = RleWriter().Fill(2, 1).Byte(0x20).take(); }, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceEngine engine;
        // Each case starts from a fresh copy, so one case's damage does not carry over into the
        // next.
        MovieDesc desc = fx.desc;
        if (c.desc) c.desc(desc);
        std::vector<uint8_t> bytes = BuildMovie(desc);
        if (c.bytes) c.bytes(bytes);
        engine.Open(ArchiveWriter().Add("MOV.Bad", bytes));
        // The target holds exactly 12 * 8 = 96 pixels. The oversized picture skips 90 and fills
        // 20, which would end at 110, so the error has to come before the fill leaves the buffer.
        std::vector<uint8_t> target(Fixture::kW * Fixture::kH);
        FeedRecorder sound;
        if (c.atDraw) {
            // The constructor stands outside EXPECT_FATAL because it must accept these movies; the
            // error is expected from the first draw.
            CompleteMovie movie("MOV.Bad", &sound);
            movie.SetTarget(target.data());
            EXPECT_FATAL(movie.NextFrameRestartSound(), "Broken movie MOV.Bad!", ".\\vss\\vss_movie");
        } else {
            EXPECT_FATAL(CompleteMovie("MOV.Bad", &sound), "Broken movie MOV.Bad!", ".\\vss\\vss_movie");
        }
    }
}

} // namespace
