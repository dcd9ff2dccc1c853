// The headless backend's scripted input: what parses, and what reaches the
// window as the headless clock passes.
#include "platform/headless/headless_input_script.h"
#include "platform/headless/headless_window.h"
#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::HeadlessInputScript;
using platform::HeadlessWindow;
using platform::InputScriptStep;
using platform::Message;
using platform::WindowMessage;

TEST(HeadlessInputScript, RejectsWhatItCannotRun)
{
    // The scripts that end in repeat are refused because no time passes in them: with no wait, or
    // a wait of 0, the loop would never give control back to the clock.
    const std::vector<std::string> bad = {"press 1", "key", "key 0", "key 0x100", "key 1 2", "wait -5",
                                          "wait x", "button 3", "move 1", "repeat", "key 1; repeat",
                                          "wait 0; repeat"};
    for (const std::string& text : bad) {
        std::vector<InputScriptStep> steps;
        std::string error;
        EXPECT_FALSE(platform::ParseInputScript(text, steps, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::vector<InputScriptStep> steps;
    std::string error;
    // Newlines and semicolons both end a step, and the blank line adds none. The six steps are
    // limit, wait, key, move, button and repeat, so index 2 is the key and index 3 the move.
    ASSERT_TRUE(platform::ParseInputScript("limit 9000\n wait 100;key 0x1c\n\nmove -3 4;button 1;repeat", steps, error))
        << error;
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[2].kind, InputScriptStep::Kind::Key);
    EXPECT_EQ(steps[2].a, 0x1C);
    EXPECT_EQ(steps[3].a, -3);
    EXPECT_EQ(steps[3].b, 4);
}

class ScriptRun : public ::testing::Test {
protected:
    // Takes what waits in the window and writes each message as "down 42" or "up 42". PeekMessage
    // removes what it returns, so a second call lists only what arrived since.
    std::vector<std::string> Drain()
    {
        std::vector<std::string> out;
        Message m;
        while (window_.PeekMessage(m)) {
            const bool up = m.message == WindowMessage::KeyUp;
            out.push_back((up ? "up " : "down ") + std::to_string(platform::ScanCodeOf(m.lParam)));
            // Bit 31 of lParam is the transition bit of a Windows key message: set on a release,
            // clear on a press.
            EXPECT_EQ((static_cast<uintptr_t>(m.lParam) >> 31) != 0, up);
        }
        return out;
    }
    void Start(const std::string& text)
    {
        std::vector<InputScriptStep> steps;
        std::string error;
        ASSERT_TRUE(platform::ParseInputScript(text, steps, error)) << error;
        script_ = std::make_unique<HeadlessInputScript>(std::move(steps), window_);
    }
    HeadlessWindow window_;
    std::unique_ptr<HeadlessInputScript> script_;
};

TEST_F(ScriptRun, StepsWaitForTheClockAndARepeatStartsOver)
{
    Start("key 1; wait 100; down 0x2a; up 0x2a; wait 50; repeat");
    // The first wait starts at a clock of 10, so 110 is the first time that ends it; the wait of
    // 50 then runs to 160.
    script_->OnClock(10);
    EXPECT_EQ(Drain(), (std::vector<std::string>{"down 1", "up 1"}));
    script_->OnClock(109);
    EXPECT_TRUE(Drain().empty());
    script_->OnClock(110);
    EXPECT_EQ(Drain(), (std::vector<std::string>{"down 42", "up 42"}));
    script_->OnClock(159);
    EXPECT_TRUE(Drain().empty());
    // The repeat runs the first key at once and waits again from here.
    script_->OnClock(160);
    EXPECT_EQ(Drain(), (std::vector<std::string>{"down 1", "up 1"}));
    script_->OnClock(259);
    EXPECT_TRUE(Drain().empty());
    // The wait begun at 160 was due at 260 but is met only at 400. The next wait counts from 400,
    // not from 260; otherwise a repeat at 310 would add another "down 1".
    script_->OnClock(400);
    EXPECT_EQ(Drain(), (std::vector<std::string>{"down 42", "up 42"}));
}

TEST_F(ScriptRun, MouseStepsReachAnAcquiredMouse)
{
    platform::MouseDevice* mouse = window_.CreateMouseDevice();
    ASSERT_NE(mouse, nullptr);
    mouse->Acquire();
    Start("move 5 -2; button 0");
    script_->OnClock(1);
    EXPECT_TRUE(script_->Done());
    std::vector<std::pair<platform::MouseObject, int32_t>> got;
    platform::MouseRecord r;
    while (mouse->GetRecord(r) == platform::MouseReadResult::Record) got.push_back({r.object, r.data});
    using O = platform::MouseObject;
    EXPECT_EQ(got, (std::vector<std::pair<O, int32_t>>{{O::AxisX, 5}, {O::AxisY, -2}, {O::Button0, 0x80}, {O::Button0, 0}}));
}

TEST(HeadlessInputScriptDeath, TheLimitEndsTheRunWithItsCode)
{
    // EXPECT_EXIT runs the block in a child process, so the exit does not end the test program.
    // The wait of 5000 is still open at 1000, so the limit is counted apart from the steps.
    EXPECT_EXIT(
        {
            HeadlessWindow window;
            std::vector<InputScriptStep> steps;
            std::string error;
            platform::ParseInputScript("limit 1000; wait 5000; key 1", steps, error);
            HeadlessInputScript script(std::move(steps), window);
            script.OnClock(0);
            script.OnClock(999);
            script.OnClock(1000);
        },
        ::testing::ExitedWithCode(124), "limit of 1000 ms");
}

TEST(HeadlessInputScript, TheWindowTakesItsStepsFromTheHeadlessClock)
{
    platform::SetHeadless(true);
    HeadlessWindow window;
    std::string error;
    ASSERT_TRUE(window.StartInputScript("wait 20; key 0x39", error)) << error;
    platform::StartPeriodicTimer(9, [] {});
    platform::FireTimerTicks(3); // the wait starts at the first tick: 18 ms so far
    Message m;
    EXPECT_FALSE(window.PeekMessage(m));
    // The fourth tick makes 27 ms since the wait began, past the 20 asked for.
    platform::FireTimerTicks(1);
    ASSERT_TRUE(window.PeekMessage(m));
    EXPECT_EQ(platform::ScanCodeOf(m.lParam), 0x39);
    platform::StopPeriodicTimer();
}

} // namespace
