// "Test FX": the sound test's small dialog. It plays the test sample on the
// left channel, then the right, then both (right, left, both with the
// channels swapped), showing which, and ends after the third play. The view
// (a toolkit window) drives it and shows its text; the voices' end events
// come on the mixer's thread and are handed to the dialog's thread by the
// view's poster.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kTestFxDialogId = 132;
inline constexpr const char* kTestFxCaption = "Test FX";
inline constexpr int kTestFxTextId = 1009;
inline constexpr uint32_t kTestFxSampleFlags = 0x280;

// The three texts, code page 866.
const std::string& TestFxText(int step);

class TestFxView {
public:
    virtual ~TestFxView() = default;
    // Sets the static text (code page 866).
    virtual void SetText(const std::string& text) = 0;
    // Ends the dialog with the result.
    virtual void End(int result) = 0;
};

// Runs a task on the dialog's thread, soon; called from any thread, it must
// not depend on the view still being there.
using TaskPoster = std::function<void(std::function<void()>)>;

class TestFx {
public:
    // The sample stays owned by the caller and must outlive the dialog.
    TestFx(TestFxView& view, TaskPoster post, const std::vector<uint8_t>& sample, bool swapChannels);
    ~TestFx();
    TestFx(const TestFx&) = delete;
    TestFx& operator=(const TestFx&) = delete;

    // The dialog opens: the first text.
    void Opened();
    // The dialog became visible: the first play.
    void Shown();
    // The window is closed by the user: the test ends, its voice stops.
    void Closed();

    // The pan of each step: 0, 65535, 32768 (the first two exchanged when
    // the channels are swapped).
    static int32_t StepPan(int step, bool swapChannels);

private:
    struct Shared;
    void Play();
    void Finished(int voice);
    void Finish();

    TestFxView& view_;
    const std::vector<uint8_t>& sample_;
    bool swap_;
    int step_ = 0;
    int voice_ = -1;
    bool ended_ = false;
    std::shared_ptr<Shared> shared_;
};
