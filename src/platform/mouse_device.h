// The system mouse as a device with buffered relative data: the backend posts
// records while the device is acquired, the shell drains them one at a time.
#pragma once

#include "platform/signal_event.h"

#include <cstdint>
#include <mutex>

namespace platform {

enum class MouseObject : uint8_t { AxisX, AxisY, AxisZ, Button0, Button1, Button2 };

// An axis record carries a relative movement; a button record has bit 7 of
// its data set while the button is down. Button 0 is the left button, 1 the
// right, 2 the middle.
struct MouseRecord {
    MouseObject object = MouseObject::AxisX;
    int32_t data = 0;
};

enum class MouseReadResult {
    Record,      // one record was taken
    Empty,       // nothing buffered
    InputLost,   // the system took the device away; reported once
    NotAcquired, // the device is not acquired
};

class MouseDevice {
public:
    static constexpr int kBufferRecords = 16;

    // The event signalled whenever data is buffered (or the input is lost).
    void SetNotification(SignalEvent* event);

    // Main thread. Acquiring starts buffering; unacquiring drops what is
    // buffered.
    bool Acquire();
    void Unacquire();
    bool IsAcquired() const;

    MouseReadResult GetRecord(MouseRecord& out);

    // Backend side. Post buffers a record while the device is acquired; when
    // the buffer is full, a movement is added to the newest record of its axis
    // and any other record is dropped.
    void Post(const MouseRecord& record);
    // The system took the mouse away: the device is unacquired and the next
    // read reports it.
    void LoseInput();

    // The backend's own part of acquiring (the SDL backend captures the
    // pointer). Called on the thread that acquires, outside the device lock.
    using AcquireHook = void (*)(void* context, bool acquired);
    void SetAcquireHook(AcquireHook hook, void* context);

    int Pending() const;

private:
    mutable std::mutex mutex_;
    MouseRecord buffer_[kBufferRecords];
    int head_ = 0;
    int count_ = 0;
    bool acquired_ = false;
    bool lost_ = false;
    SignalEvent* event_ = nullptr;
    AcquireHook hook_ = nullptr;
    void* hookContext_ = nullptr;
};

} // namespace platform
