/*
 * Opens the SDL window and renderer, turns SDL events into window messages and mouse records, and
 * runs the main thread's blocking wait. Wait is the centre: it tests the flags and the queue, then
 * passes SDL events to Handle, which queues messages for PeekMessage, feeds the mouse device or
 * presents the display. A request from another thread sets an atomic flag or joins a queue under
 * mutex_, then pushes a user event to end the wait. A message box asked for off the main thread
 * goes the same way, and its caller blocks until the box has been shown.
 */
#include "platform/sdl/sdl_window.h"

#include "platform/message_box.h"
#include "platform/scan_codes.h"
#include "platform/settings.h"

#include <cstdio>

namespace platform {

SdlWindow::SdlWindow() : display_(&SdlWindow::RequestPresent, this)
{
    mouse_.SetAcquireHook(&SdlWindow::OnAcquire, this);
}

SdlWindow::~SdlWindow()
{
    SetMessageBoxRouter(nullptr, nullptr);
    {
        // Boxes still waiting are shown here, so no caller is left waiting.
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag and boxes_ share mutex_, so a request from another thread is either queued
        // before this point and shown below, or turned away by RouteMessageBox.
        pumping_ = false;
    }
    ShowPendingBoxes();
    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order.
    display_.DropTexture();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // The video subsystem stays up until the process ends (see StartVideo).
}

namespace {

// How long the main thread's wait for events lasts at the most.
constexpr int kWakeCheckMs = 10;

// Started once per process and never stopped: stopping it unloads the
// libraries SDL opened, and a second window would load them all again.
bool StartVideo()
{
    static bool started = false;
    if (started) return true;
    // SIGINT and SIGTERM keep their usual effect instead of becoming SDL_QUIT events. The scale
    // hint "0" picks nearest-pixel sampling, and SDL reads it when a texture is created, so it is
    // set early.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    started = true;
    return true;
}

} // namespace

bool SdlWindow::Create(const char* title, int width, int height)
{
    // The thread that calls Create becomes the main thread. Until then mainThread_ equals no
    // running thread's id, so OnMainThread is false everywhere.
    mainThread_ = std::this_thread::get_id();
    if (!StartVideo()) return false;
    videoStarted_ = true;
    userEvent_ = SDL_RegisterEvents(1);
    if (userEvent_ == static_cast<uint32_t>(-1)) return false;

    fullscreen_ = !SettingFlag("VORN_WINDOW");
    uint32_t flags = SDL_WINDOW_SHOWN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int w = width, h = height;
    SDL_Rect desktop;
    // Here the desktop's bounds replace the width and height asked for. If they cannot be read,
    // the next branch still goes full screen from the requested size.
    if (fullscreen_ && SDL_GetDisplayBounds(0, &desktop) == 0) {
        // Made as large as the desktop as well, for displays whose window
        // manager does not take part in full-screen windows.
        x = desktop.x;
        y = desktop.y;
        w = desktop.w;
        h = desktop.h;
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    } else if (fullscreen_) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else {
        // With VORN_SCALE=2 a 640x480 request opens at 1280x960. A value outside 1 to 16 becomes 1
        // and is not clamped, so 20 gives 1.
        int scale = SettingInt("VORN_SCALE", 1);
        if (scale < 1 || scale > 16) scale = 1;
        w *= scale;
        h *= scale;
        flags |= SDL_WINDOW_RESIZABLE;
    }
    window_ = SDL_CreateWindow(title, x, y, w, h, flags);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // The software renderer is the fallback for machines where SDL finds no other that works.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    SDL_StopTextInput();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set before the router is installed, so that the first box routed here from another
        // thread is accepted.
        pumping_ = true;
    }
    SetMessageBoxRouter(&SdlWindow::RouteMessageBox, this);
    display_.Present(renderer_);
    return true;
}

// The device is a member of this window: the caller gets a borrowed pointer, valid as long as the
// window object.
MouseDevice* SdlWindow::CreateMouseDevice() { return window_ ? &mouse_ : nullptr; }

void SdlWindow::PushUser(UserCode code)
{
    // There is no event type to push until Create has started video and registered one.
    if (!videoStarted_ || userEvent_ == 0 || userEvent_ == static_cast<uint32_t>(-1)) return;
    SDL_Event e{};
    e.type = userEvent_;
    e.user.code = code;
    SDL_PushEvent(&e);
}

void SdlWindow::RequestPresent(void* self)
{
    auto* w = static_cast<SdlWindow*>(self);
    // Requests merge: ten calls before the main thread gets round to presenting push one event,
    // because only the call that turns the flag on does so.
    if (!w->presentPending_.exchange(true)) w->PushUser(kPresent);
}

void SdlWindow::OnAcquire(void* self, bool acquired)
{
    auto* w = static_cast<SdlWindow*>(self);
    // In relative mode SDL hides the cursor and reports movement as deltas, which Handle passes on
    // as axis records.
    if (w->window_) SDL_SetRelativeMouseMode(acquired ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::PostWake()
{
    // Set before the event is pushed, so that a Wait ended by the event finds it. Several calls
    // before the next Wait count as one wake-up.
    wake_.store(true);
    PushUser(kWake);
}

void SdlWindow::PostMessage(const Message& message)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(message);
    }
    // The main thread needs no event: its next Wait tests the queue before it blocks.
    if (!OnMainThread()) PushUser(kPosted);
}

bool SdlWindow::PeekMessage(Message& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

// Takes mutex_ itself, so it must not be called with the lock held: std::mutex cannot be locked
// twice by one thread.
void SdlWindow::Queue(WindowMessage message, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Message{message, wParam, lParam});
}

// The order of the tests is the order of precedence. The mouse event and the wake flag are cleared
// by being reported, but a message stays queued, so Wait returns Message again until PeekMessage
// has emptied the queue.
WaitResult SdlWindow::Wait(SignalEvent* mouseEvent)
{
    for (;;) {
        if (mouseEvent && mouseEvent->TryTake()) return WaitResult::MouseData;
        if (wake_.exchange(false)) return WaitResult::Wake;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!queue_.empty()) return WaitResult::Message;
        }
        // The game thread's wake-ups come as pushed events, and a pushed
        // event can fail to wake a blocked wait, or fail to be queued at all
        // (a full queue): the wait is short, and the flags and a present
        // asked for are looked at after every pass whatever woke it.
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, kWakeCheckMs)) {
            Handle(e);
            while (SDL_PollEvent(&e)) Handle(e);
        }
        // Serves a request whose event was never queued. If Handle has already dealt with
        // kPresent, the flag is off and nothing is presented twice.
        if (presentPending_.exchange(false)) display_.Present(renderer_);
    }
}

void SdlWindow::HandleKey(const SDL_KeyboardEvent& key)
{
    PcScanCode pc = PcScanCodeFromSdl(key.keysym.scancode);
    if (pc.code == 0) return;
    bool released = key.type == SDL_KEYUP;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // Alt (0x38) and F10 (0x44) count as system keys by themselves. Alt is tested by code too,
    // because the modifier state may no longer show it when it is released.
    bool sys = alt || pc.code == 0x38 || pc.code == 0x44;
    // A released key was down before by definition; a pressed one was down only if this is an
    // auto-repeat.
    bool wasDown = released || key.repeat != 0;
    WindowMessage m = released ? (sys ? WindowMessage::SysKeyUp : WindowMessage::KeyUp)
                               : (sys ? WindowMessage::SysKeyDown : WindowMessage::KeyDown);
    // wParam is 0, so the receiver has to take the key from lParam with ScanCodeOf.
    Queue(m, 0, KeyMessageParam(pc.code, pc.extended, alt, wasDown, released));
}

void SdlWindow::Handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        Queue(WindowMessage::Destroy);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Queue(WindowMessage::ActivateApp, 1);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The mouse device hears of the loss before the program can read the ActivateApp
            // message.
            mouse_.LoseInput();
            Queue(WindowMessage::ActivateApp, 0);
            break;
        case SDL_WINDOWEVENT_MOVED:
            Queue(WindowMessage::Move);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            Queue(WindowMessage::Size);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            Queue(WindowMessage::Size);
            display_.Present(renderer_);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Queue(WindowMessage::Size);
            display_.Present(renderer_);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            display_.Present(renderer_);
            break;
        default:
            break;
        }
        break;
    case SDL_DISPLAYEVENT:
        Queue(WindowMessage::DisplayChange);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(e.key);
        break;
    case SDL_MOUSEMOTION:
        // Each axis gets its own record and a zero delta gets none: a motion of (5, 0) posts a
        // single AxisX record of 5.
        if (e.motion.xrel) mouse_.Post(MouseRecord{MouseObject::AxisX, e.motion.xrel});
        if (e.motion.yrel) mouse_.Post(MouseRecord{MouseObject::AxisY, e.motion.yrel});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseObject object;
        if (e.button.button == SDL_BUTTON_LEFT) object = MouseObject::Button0;
        else if (e.button.button == SDL_BUTTON_RIGHT) object = MouseObject::Button1;
        else if (e.button.button == SDL_BUTTON_MIDDLE) object = MouseObject::Button2;
        else break;
        mouse_.Post(MouseRecord{object, e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0});
        break;
    }
    case SDL_MOUSEWHEEL:
        // A wheel step of -2 becomes an AxisZ value of -240. Purely horizontal scrolling posts
        // nothing.
        if (e.wheel.y) mouse_.Post(MouseRecord{MouseObject::AxisZ, e.wheel.y * 120});
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // After a reset the texture's contents or the texture itself are lost, so the old one is
        // dropped before presenting again.
        display_.DropTexture();
        display_.Present(renderer_);
        break;
    default:
        // The type is handed out at run time, so it cannot be a case label.
        if (e.type == userEvent_) {
            if (e.user.code == kPresent) {
                // Cleared before presenting, so that a request made during Present sets the flag
                // again and is not lost.
                presentPending_.store(false);
                display_.Present(renderer_);
            } else if (e.user.code == kMessageBox) {
                ShowPendingBoxes();
            }
            // kWake and kPosted only end SDL_WaitEvent; Wait looks at the flags.
        }
        break;
    }
}

void SdlWindow::ShowBox(const char* caption, const char* text)
{
    // A box cannot be seen over a full-screen window: leave full screen while
    // it is up.
    bool leave = window_ && fullscreen_;
    if (leave) SDL_SetWindowFullscreen(window_, 0);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, window_) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
    }
    if (leave) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::ShowPendingBoxes()
{
    for (;;) {
        BoxRequest* r;
        {
            // The lock is not held while a box is up, since that lasts until the user closes it
            // and would block PostMessage on other threads.
            std::lock_guard<std::mutex> lock(mutex_);
            if (boxes_.empty()) return;
            r = boxes_.front();
            boxes_.pop_front();
        }
        ShowBox(r->caption, r->text);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // r lives on the waiting thread's stack and may be gone once done is seen, so it is
            // not touched after this block. Setting done under the lock keeps the waiter from
            // missing the notification.
            r->done = true;
        }
        boxDone_.notify_all();
    }
}

bool SdlWindow::RouteMessageBox(void* self, const char* caption, const char* text)
{
    auto* w = static_cast<SdlWindow*>(self);
    // The main thread shows its box directly; waiting for itself to do so would never end.
    if (w->OnMainThread()) {
        w->ShowBox(caption, text);
        return true;
    }
    // Neither the request nor its strings are copied. They stay valid because this function
    // returns only after done is set, or before the request is queued.
    BoxRequest request{caption, text};
    std::unique_lock<std::mutex> lock(w->mutex_);
    if (!w->pumping_) return false;
    w->boxes_.push_back(&request);
    lock.unlock();
    w->PushUser(kMessageBox);
    lock.lock();
    // The box may be finished before the lock is taken again; the predicate is tested first, so
    // the wait then ends at once.
    w->boxDone_.wait(lock, [&] { return request.done; });
    return true;
}

ScreenRect SdlWindow::ClientRect() const
{
    ScreenRect r;
    if (!window_) return r;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    // A 640x480 window at (100, 50) gives left 100, top 50, right 740, bottom 530. Without a
    // window the result is all zeros.
    return ScreenRect{x, y, x + w, y + h};
}

bool SdlWindow::IsMinimised() const { return minimised_; }

void SdlWindow::SetCursorPosition(int x, int y)
{
    if (window_) SDL_WarpMouseGlobal(x, y);
}

} // namespace platform
