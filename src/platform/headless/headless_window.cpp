/*
 * Plays the part of a main window through a message queue, a wake flag and a mouse device, all of
 * which Wait watches. Posting functions change one of these and then notify the condition
 * variable. An input script can be attached to the headless clock, and each clock call then
 * advances the sound first and the script second. Window state is guarded by one mutex, while the
 * display and the mouse are used outside it.
 */
#include "platform/headless/headless_window.h"

#include "platform/headless/headless_audio.h"
#include "platform/periodic_timer.h"

namespace platform {

HeadlessWindow::~HeadlessWindow()
{
    // The clock hook holds a bare pointer to this window, so it must be removed before script_ and
    // the rest are destroyed.
    if (script_) SetHeadlessClockHook(nullptr, nullptr);
}

bool HeadlessWindow::StartInputScript(const std::string& text, std::string& error)
{
    std::vector<InputScriptStep> steps;
    // A parse error returns before anything is replaced, so an earlier script goes on running.
    if (!ParseInputScript(text, steps, error)) return false;
    script_ = std::make_unique<HeadlessInputScript>(std::move(steps), *this);
    SetHeadlessClockHook(
        [](void* window, unsigned ms) {
            // A scripted run is a whole program: its sound device plays on the
            // same clock (what it renders is not kept).
            auto* w = static_cast<HeadlessWindow*>(window);
            // The first reading only sets the starting point: readings of 500 and then 520 advance
            // the sound by 20 ms, not by 520.
            if (w->scriptClockMs_ != 0 && ms > w->scriptClockMs_) {
                AdvanceHeadlessAudio(static_cast<int>(ms - w->scriptClockMs_));
                ClearHeadlessAudioCapture();
            }
            w->scriptClockMs_ = ms;
            // The sound ticks due by this time have run before the script posts its input.
            w->script_->OnClock(ms);
        },
        this);
    return true;
}

bool HeadlessWindow::Create(const char*, int width, int height)
{
    if (createFails_) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    created_ = true;
    // The corner stays where it was; only the size changes.
    client_ = ScreenRect{client_.left, client_.top, client_.left + width, client_.top + height};
    return true;
}

// The device is a member of the window, so the caller must not delete it.
MouseDevice* HeadlessWindow::CreateMouseDevice() { return mouseMissing_ ? nullptr : &mouse_; }

// Mouse data goes before a wake, and a wake before messages. The first two are used up here,
// whereas a message stays queued until PeekMessage takes it, so Wait returns at once until the
// queue is empty. waits_ counts calls, not the times the thread woke.
WaitResult HeadlessWindow::Wait(SignalEvent* mouseEvent)
{
    std::unique_lock<std::mutex> lock(mutex_);
    ++waits_;
    for (;;) {
        if (mouseEvent && mouseEvent->TryTake()) return WaitResult::MouseData;
        if (wake_) {
            wake_ = false;
            return WaitResult::Wake;
        }
        if (!queue_.empty()) return WaitResult::Message;
        // Releases the mutex while sleeping. The loop tests everything again, since a wakeup can
        // come without cause or be meant for something else.
        cond_.wait(lock);
    }
}

bool HeadlessWindow::PeekMessage(Message& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

void HeadlessWindow::PostMessage(const Message& message)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(message);
    }
    cond_.notify_all();
}

void HeadlessWindow::PostWake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A flag and not a count: several wakes before the next Wait give a single Wake result.
        wake_ = true;
    }
    cond_.notify_all();
}

void HeadlessWindow::Notify()
{
    // Taking the lock orders the notification after a waiter's check.
    { std::lock_guard<std::mutex> lock(mutex_); }
    cond_.notify_all();
}

intptr_t HeadlessWindow::DefaultProc(const Message& message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    defaultCalls_.push_back(message);
    if (defaultResults_.empty()) return 0;
    intptr_t r = defaultResults_.front();
    defaultResults_.pop_front();
    return r;
}

ScreenRect HeadlessWindow::ClientRect() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return client_;
}

bool HeadlessWindow::IsMinimised() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return minimised_;
}

void HeadlessWindow::SetCursorPosition(int x, int y)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cursorX_ = x;
    cursorY_ = y;
}

void HeadlessWindow::PostMouseRecord(const MouseRecord& record)
{
    mouse_.Post(record);
    // Must follow the post. The mouse is not guarded by mutex_, so without Notify a waiter that
    // had just found no mouse data could fall asleep and miss it.
    Notify();
}

void HeadlessWindow::LoseMouse()
{
    mouse_.LoseInput();
    Notify();
}

void HeadlessWindow::SetClientRect(const ScreenRect& rect)
{
    std::lock_guard<std::mutex> lock(mutex_);
    client_ = rect;
}

void HeadlessWindow::SetMinimised(bool minimised)
{
    std::lock_guard<std::mutex> lock(mutex_);
    minimised_ = minimised;
}

void HeadlessWindow::SetDefaultResults(std::vector<intptr_t> results)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces results not yet handed out instead of adding to them.
    defaultResults_.assign(results.begin(), results.end());
}

std::vector<Message> HeadlessWindow::DefaultProcCalls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return defaultCalls_;
}

bool HeadlessWindow::Created() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return created_;
}

int HeadlessWindow::CursorX() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cursorX_;
}

int HeadlessWindow::CursorY() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cursorY_;
}

int HeadlessWindow::Waits() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return waits_;
}

} // namespace platform
