// An auto-reset event: Set() signals it, one successful take clears it.
#pragma once

#include <atomic>

namespace platform {

class SignalEvent {
public:
    // Any thread.
    void Set() { signalled_.store(true, std::memory_order_release); }
    // Clears the event and returns true when it was signalled.
    bool TryTake() { return signalled_.exchange(false, std::memory_order_acq_rel); }
    bool IsSet() const { return signalled_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> signalled_{false};
};

} // namespace platform
