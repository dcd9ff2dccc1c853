/*
 * Shows a message through the registered router, or through an ownerless SDL box when there is no
 * router or it returns false. The router and its context are shared by all threads and guarded by
 * one mutex. Headless runs go to standard error, as does a box that SDL fails to show.
 */
#include "platform/message_box.h"

#include "platform/periodic_timer.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

struct RouterState {
    std::mutex mutex;
    MessageBoxRouter router = nullptr;
    void* context = nullptr;
};

RouterState& routerState()
{
    static RouterState s;
    return s;
}

} // namespace

void SetMessageBoxRouter(MessageBoxRouter router, void* context)
{
    RouterState& s = routerState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.router = router;
    s.context = context;
}

void ShowMessageBox(const char* caption, const char* text)
{
    if (!caption) caption = "";
    if (!text) text = "";
    if (IsHeadless()) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
        return;
    }
    // Both values are copied under one lock and used after its release, so a router that waits for
    // the box to close does not block SetMessageBoxRouter.
    MessageBoxRouter router;
    void* context;
    {
        RouterState& s = routerState();
        std::lock_guard<std::mutex> lock(s.mutex);
        router = s.router;
        context = s.context;
    }
    if (router && router(context, caption, text)) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
    }
}

} // namespace platform
