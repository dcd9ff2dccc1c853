// The SDL backend's main window: a desktop full-screen window (or a plain
// window with VORN_WINDOW=1), its event pump, the mouse device it feeds and
// the display it presents.
#pragma once

#include "platform/sdl/sdl_display.h"
#include "platform/window.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

// The thread that calls Create must also run Wait, since SDL's events and the renderer are handled
// there. Other threads reach the object through the two atomics and the data under mutex_.
class SdlWindow : public Window {
public:
    SdlWindow();
    ~SdlWindow() override;

    bool Create(const char* title, int width, int height) override;
    Display& GetDisplay() override { return display_; }
    MouseDevice* CreateMouseDevice() override;
    WaitResult Wait(SignalEvent* mouseEvent) override;
    bool PeekMessage(Message& out) override;
    void PostMessage(const Message& message) override;
    void PostWake() override;
    ScreenRect ClientRect() const override;
    bool IsMinimised() const override;
    void SetCursorPosition(int x, int y) override;

private:
    // Carried in the code field of the one registered SDL event type, so that Handle can tell the
    // requests apart.
    enum UserCode : int32_t { kWake = 1, kPresent = 2, kMessageBox = 3, kPosted = 4 };
    // Lives on the stack of the thread that asked for the box; boxes_ holds only a pointer to it.
    // done is guarded by mutex_.
    struct BoxRequest {
        const char* caption;
        const char* text;
        bool done = false;
    };

    static void RequestPresent(void* self);
    static void OnAcquire(void* self, bool acquired);
    static bool RouteMessageBox(void* self, const char* caption, const char* text);

    void PushUser(UserCode code);
    void Handle(const SDL_Event& e);
    void HandleKey(const SDL_KeyboardEvent& key);
    void Queue(WindowMessage message, uintptr_t wParam = 0, intptr_t lParam = 0);
    void ShowPendingBoxes();
    void ShowBox(const char* caption, const char* text);
    bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // The constructor hands display_ and mouse_ a pointer to this window for their callbacks, so
    // the object has to stay at one address.
    SdlDisplay display_;
    MouseDevice mouse_;
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool fullscreen_ = true;
    bool minimised_ = false;
    std::thread::id mainThread_;
    uint32_t userEvent_ = 0;

    std::atomic<bool> wake_{false};
    // True from a request to present until the main thread takes it up.
    std::atomic<bool> presentPending_{false};

    mutable std::mutex mutex_; // queue_ and boxes_
    std::deque<Message> queue_;
    std::deque<BoxRequest*> boxes_;
    std::condition_variable boxDone_;
    // Guarded by mutex_ as well: true while boxes from other threads are accepted.
    bool pumping_ = false;
};

} // namespace platform
