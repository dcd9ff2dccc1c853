#include "setup/test_fx.h"

#include <array>

#include "setup/setup_sound.h"

using namespace setup_sound;

namespace {

const std::array<std::string, 3> kTexts = {
    "Playing the left channel",
    "Playing the right channel",
    "Playing both channels",
};

} // namespace

// What the end callback on the mixer's thread may reach: the dialog object
// only through a task posted to the dialog's thread, and only while it lives.
struct TestFx::Shared {
    TestFx* owner = nullptr;  // read and cleared on the dialog's thread only
    TaskPoster post;          // set once, before any voice plays
};

const std::string& TestFxText(int step) { return kTexts[static_cast<size_t>(step < 0 ? 0 : step > 2 ? 2 : step)]; }

TestFx::TestFx(TestFxView& view, TaskPoster post, const std::vector<uint8_t>& sample, bool swapChannels)
    : view_(view), sample_(sample), swap_(swapChannels), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
    shared_->post = std::move(post);
}

TestFx::~TestFx()
{
    shared_->owner = nullptr;
    if (voice_ >= 0) StopVoice(voice_);
}

int32_t TestFx::StepPan(int step, bool swapChannels)
{
    if (step == 0) return swapChannels ? 65535 : 0;
    if (step == 1) return swapChannels ? 0 : 65535;
    return 32768;
}

void TestFx::Opened() { view_.SetText(TestFxText(0)); }

void TestFx::Shown()
{
    step_ = 0;
    Play();
}

void TestFx::Closed()
{
    if (ended_) return;
    ended_ = true;
    if (voice_ >= 0) StopVoice(voice_);
    voice_ = -1;
}

void TestFx::Play()
{
    SampleDesc d;
    d.data = sample_.data();
    d.size = static_cast<uint32_t>(sample_.size());
    d.flags = kTestFxSampleFlags;
    d.pan = StepPan(step_, swap_);
    d.volume = 32767;
    std::weak_ptr<Shared> weak = shared_;
    d.endCallback = [weak](int, int event, int voice) {
        if (event != kSampleFinished) return;
        auto shared = weak.lock();
        if (!shared) return;
        shared->post([weak, voice] {
            if (auto s = weak.lock(); s && s->owner) s->owner->Finished(voice);
        });
    };
    voice_ = StartVoice(d);
    // A play that cannot start would leave the dialog waiting for ever.
    if (voice_ < 0) Finish();
}

void TestFx::Finished(int voice)
{
    if (ended_ || voice != voice_) return;
    voice_ = -1;
    if (step_ >= 2) {
        Finish();
        return;
    }
    ++step_;
    view_.SetText(TestFxText(step_));
    Play();
}

void TestFx::Finish()
{
    if (ended_) return;
    Closed();
    view_.End(1);
}
