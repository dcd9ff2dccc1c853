/*
 * Checks how positioned sound emitters turn into plays, adjustments and stops on a recording sound
 * system that makes no sound. Tests add emitters, move them or the listener, or change the mode,
 * then call Update and read what the recorder received. Coordinates are 16.16 fixed point, while
 * the range limits apply to the squared distance in whole units. Pan and Doppler are free
 * functions and are tested directly, without emitters.
 */
#include "engine/sound/sound_sources.h"
#include "support/recording_sound_system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fixtures::RecordingSoundSystem;

// Up to this squared distance a sound has full volume, and beyond kFar, about 362 units away, it
// is out of range.
constexpr int32_t kNear = 0x2800000; // 640.0
constexpr int32_t kFar = 0x20000;    // 131,072
constexpr int32_t kOne = 0x10000;

// Whole units from -32,768 to 32,767 fit; 32,768 would overflow the 32-bit result.
int32_t Fx(int32_t units) { return units * kOne; }

class SoundSourcesTest : public ::testing::Test {
protected:
    void SetUp() override { sources_.Init(&sound_, kNear, kFar); }
    // Returns the new emitter's id. Loop 0 makes a one-shot, which is dropped once its sound is
    // over; loop 1 keeps the emitter until it is removed.
    int32_t AddAt(int32_t x, int32_t y, int32_t loop = 0, const char* name = "SFX.Boom")
    {
        return sources_.Add(name, Fx(x), Fx(y), kOne, loop, 0, 0, 0, 0);
    }
    // Declared before sources_, which holds a pointer to it, so it is destroyed after it.
    RecordingSoundSystem sound_;
    SoundSources sources_;
};

TEST_F(SoundSourcesTest, GainFallsWithTheSquaredDistance)
{
    // A volume of -1 marks a case that must not play. For 90,000 the gain is (131,072 - 90,000) /
    // 131,072 of 65,536, or 20,536, and that share of 32,767 is 10,268.
    struct Case { int32_t x; int32_t y; int32_t volume; };
    // d² 400, 90,000, 160,000, and 65,535² from one end of the world to the
    // other, which must not wrap into range.
    for (Case c : {Case{20, 0, 32767}, Case{0, 300, 10268}, Case{400, 0, -1}, Case{65535, 0, -1}}) {
        SCOPED_TRACE(c.x + c.y);
        sound_.plays.clear();
        sources_.Init(&sound_, kNear, kFar);
        // The listener stands at the left end of the world, so an offset of 65,535 still gives an
        // emitter coordinate that fits, 32,767.
        sources_.MoveListener(Fx(-32768), 0, 0, 0, 0);
        AddAt(c.x - 32768, c.y);
        sources_.Update();
        if (c.volume < 0) {
            EXPECT_TRUE(sound_.plays.empty());
        } else {
            ASSERT_EQ(sound_.plays.size(), 1u);
            EXPECT_EQ(sound_.plays[0].params.volume, c.volume);
            // The volume travels in the params, and the separate argument stays at its "not given"
            // value.
            EXPECT_EQ(sound_.plays[0].volume, -1);
            EXPECT_EQ(sound_.plays[0].params.loop, 0);
        }
    }
}

TEST_F(SoundSourcesTest, OneShotOutOfRangeIsSilencedThenRemovedWithoutPlaying)
{
    AddAt(1000, 0);
    sources_.Update();
    ASSERT_EQ(sources_.Count(), 1);
    // The first Update only marks the emitter as silent; the next one finds a one-shot without a
    // sound and removes it.
    EXPECT_EQ(sources_.Emitter(0).sound, -1);
    sources_.Update();
    EXPECT_EQ(sources_.Count(), 0);
    EXPECT_TRUE(sound_.plays.empty());
}

TEST_F(SoundSourcesTest, OneShotIsRemovedWhenItsSoundHasEnded)
{
    AddAt(10, 10);
    sources_.Update();
    ASSERT_EQ(sound_.plays.size(), 1u);
    SoundHandle h = sound_.plays[0].handle;
    sources_.Update();
    EXPECT_EQ(sources_.Count(), 1);
    // Taking the handle out of the recorder's set makes the sound count as ended.
    sound_.playing.erase(h);
    sources_.Update();
    EXPECT_EQ(sources_.Count(), 0);
}

TEST_F(SoundSourcesTest, LoopStopsOutOfRangeAndStartsAgainInRange)
{
    int32_t id = AddAt(10, 0, 1);
    sources_.Update();
    ASSERT_EQ(sound_.plays.size(), 1u);
    // The loop flag becomes a repeat count of 28,672, which RemoveAfterPlay can later cut down to
    // let the sound end.
    EXPECT_EQ(sound_.plays[0].params.loop, 0x7000);
    SoundHandle first = sound_.plays[0].handle;
    // Unmoved, with the listener still: not looked at.
    int adjustments = sound_.adjustments;
    sources_.Update();
    EXPECT_EQ(sound_.adjustments, adjustments);

    sources_.MoveSource(id, Fx(1000), 0, 0, 0);
    sources_.Update();
    EXPECT_EQ(sound_.stops, std::vector<SoundHandle>{first});
    ASSERT_EQ(sources_.Count(), 1);
    // A loop loses its sound but not its place in the list, so coming back into range can start a
    // new sound under a new handle.
    EXPECT_EQ(sources_.Emitter(0).sound, -1);

    sources_.MoveSource(id, Fx(5), 0, 0, 0);
    sources_.Update();
    ASSERT_EQ(sound_.plays.size(), 2u);
    EXPECT_EQ(sources_.Emitter(0).sound, sound_.plays[1].handle);
}

TEST_F(SoundSourcesTest, ModeOneSilencesEveryEmitter)
{
    AddAt(10, 0, 0);
    AddAt(0, 10, 1);
    sources_.Update();
    ASSERT_EQ(sound_.plays.size(), 2u);
    sources_.SetMode(1);
    sources_.Update();
    EXPECT_EQ(sound_.stops.size(), 2u);
    // A one-shot that was already playing goes in the same Update that stops it, unlike one that
    // never started.
    ASSERT_EQ(sources_.Count(), 1); // the one-shot is gone, the loop stays silent
    EXPECT_EQ(sources_.Emitter(0).loop, 1);
    sources_.Update();
    EXPECT_EQ(sound_.plays.size(), 2u);
    sources_.SetMode(0);
    sources_.Update();
    EXPECT_EQ(sound_.plays.size(), 3u);
}

TEST_F(SoundSourcesTest, PlayingEmitterFollowsGainPanAndPitch)
{
    int32_t id = sources_.Add("SFX.Engine", Fx(200), Fx(0), kOne / 2, 1, 100, 200, 0, 0);
    sources_.Update();
    ASSERT_EQ(sound_.plays.size(), 1u);
    // This refers into the recorder's list, so it is read before later updates could add to that
    // list.
    const PlayParams& p = sound_.plays[0].params;
    EXPECT_EQ(p.loopStart, 100);
    EXPECT_EQ(p.loopLength, 200);
    EXPECT_EQ(p.pan, 0x8000 + 64 * 480); // in the direction of the listener's angle: fully right
    EXPECT_EQ(p.frequency, 0x10000);
    SoundHandle h = sound_.plays[0].handle;
    sources_.MoveSource(id, Fx(300), Fx(0), 0, 0);
    sources_.Update();
    // g = 20,536 at d² 90,000, then halved by the emitter's own volume.
    EXPECT_EQ(sound_.voices[h].volume, ((20536 / 2) * 32767 + 0x8000) >> 16);
    EXPECT_EQ(sound_.voices[h].frequency, 0x10000);
    // A full turn is 256 steps, so 64 is a quarter turn and moves the emitter from the far right
    // to the centre.
    sources_.MoveListener(0, 0, 64, 0, 0);
    sources_.Update();
    EXPECT_EQ(sound_.voices[h].pan, 0x8000);
}

TEST_F(SoundSourcesTest, AddRefusals)
{
    // A missing name gives -1, while a full list or an absent device gives 0. Valid ids start at
    // 1, so neither can be mistaken for an emitter.
    EXPECT_EQ(sources_.Add("", 0, 0, kOne, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(sources_.Add(nullptr, 0, 0, kOne, 0, 0, 0, 0, 0), -1);
    for (int i = 1; i <= kMaxEmitters; ++i) ASSERT_EQ(AddAt(0, 0), i);
    EXPECT_EQ(AddAt(0, 0), 0);
    sources_.Remove(10);
    // Ids are not reused: the freed place gets the next number, and the refused Add before it used
    // none up.
    EXPECT_EQ(AddAt(0, 0), kMaxEmitters + 1);

    sound_.digitalState = -1;
    sources_.Init(&sound_, kNear, kFar);
    EXPECT_EQ(AddAt(0, 0), 0);
    EXPECT_EQ(sources_.MoveSource(1, 0, 0, 0, 0), 0);
}

TEST_F(SoundSourcesTest, LongNamesAreCutToTheirField)
{
    std::string longName(200, 'N');
    AddAt(0, 0, 0, longName.c_str());
    sources_.Update();
    ASSERT_EQ(sound_.plays.size(), 1u);
    // The length counts characters only, without the terminator.
    EXPECT_EQ(sound_.plays[0].name, std::string(kEmitterNameLength, 'N'));
}

TEST_F(SoundSourcesTest, RemoveStopsAndRemoveAfterPlayLetsItFinish)
{
    int32_t a = AddAt(0, 0, 1);
    int32_t b = AddAt(5, 0, 1);
    int32_t c = AddAt(9, 0, 1);
    sources_.Update();
    ASSERT_EQ(sound_.plays.size(), 3u);
    // Both handles are read now because removing an emitter shifts the indices of those behind it.
    SoundHandle soundA = sources_.Emitter(0).sound;
    SoundHandle soundB = sources_.Emitter(1).sound;
    sources_.Remove(a);
    EXPECT_EQ(sound_.stops, std::vector<SoundHandle>{soundA});
    sources_.RemoveAfterPlay(b);
    EXPECT_EQ(sound_.stops.size(), 1u);
    // One last pass is left to the sound, though its emitter is gone at once.
    EXPECT_EQ(sound_.voices[soundB].loops, 1);
    ASSERT_EQ(sources_.Count(), 1);
    EXPECT_EQ(sources_.Emitter(0).id, c);
    sources_.Remove(12345); // unknown ids are ignored
    sources_.RemoveAfterPlay(12345);
    EXPECT_EQ(sources_.MoveSource(12345, 0, 0, 0, 0), 0);
    sources_.StopAll();
    // Only c's sound is added to the stops; b's no longer belongs to an emitter. StopAll keeps the
    // emitters themselves.
    EXPECT_EQ(sound_.stops.size(), 2u);
    EXPECT_EQ(sources_.Count(), 1);
}

TEST(EmitterPan, DirectionsAroundTheListener)
{
    // Ten units away in any direction is the centre.
    for (auto [dx, dy] : {std::pair{10, 0}, {-10, 0}, {0, 10}, {0, -10}, {10, 10}, {-10, 7}, {31, -31}}) {
        EXPECT_EQ(ComputeEmitterPan(100, 100, 100 + dx, 100 + dy, 17, 0), 0x8000);
    }
    // Each of the 64 steps from centre to side is worth 480, so fully right is 0x8000 + 30,720 and
    // an eighth of a turn gives 15,360.
    struct Case { int32_t angle; int32_t pan; };
    // The emitter lies along +x (direction 0).
    for (Case c : {Case{0, 0x8000 + 30720}, Case{192, 0x8000}, Case{128, 0x8000 - 30720}, Case{64, 0x8000},
                   Case{32, 0x8000 + 15360}, Case{224, 0x8000 + 15360}}) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(ComputeEmitterPan(0, 0, 500, 0, c.angle, 0), c.pan);
        // The last argument swaps the sides by mirroring the pan around 0x8000: 63,488 becomes
        // 2,048.
        EXPECT_EQ(ComputeEmitterPan(0, 0, 500, 0, c.angle, 1), 0x10000 - c.pan);
    }
}

TEST(EmitterDoppler, ApproachingRaisesAndRecedingLowersThePitch)
{
    // Equal velocities leave no relative speed, so the factor is exactly 1.0 although both are
    // moving.
    EXPECT_EQ(ComputeDopplerFactor(0, 0, 0x30000, -0x20000, 500, 300, 0x30000, -0x20000), 0x10000);
    struct Case { int32_t ex; int32_t ey; int32_t evx; int32_t evy; };
    // The emitter moves toward a listener at rest at the origin.
    for (Case c : {Case{1000, 0, -0x40000, 0}, Case{-1000, 0, 0x40000, 0}, Case{0, 1000, 0, -0x40000},
                   Case{0, -1000, 0, 0x40000}, Case{700, 700, -0x40000, -0x40000}}) {
        SCOPED_TRACE(c.ex * 10000 + c.ey);
        EXPECT_GT(ComputeDopplerFactor(0, 0, 0, 0, c.ex, c.ey, c.evx, c.evy), 0x10000);
        EXPECT_LT(ComputeDopplerFactor(0, 0, 0, 0, c.ex, c.ey, -c.evx, -c.evy), 0x10000);
        // A listener moving toward the emitter is the same as the emitter coming.
        EXPECT_GT(ComputeDopplerFactor(0, 0, -c.evx, -c.evy, c.ex, c.ey, 0, 0), 0x10000);
    }
    // A relative speed of 0x200000 along the line doubles the frequency.
    EXPECT_EQ(ComputeDopplerFactor(0, 0, 0, 0, -1000, 0, 0x200000, 0), 0x20000);
}

} // namespace
