/*
 * Keeps mouse records in a ring buffer between a posting side and a reading side, with one mutex
 * over the whole state. Post and LoseInput set the notification event, and GetRecord then takes
 * the records out oldest first. Records are accepted only between Acquire and Unacquire or
 * LoseInput. The hook and the event are copied under the mutex and called after its release, so a
 * hook may call back into the device.
 */
#include "platform/mouse_device.h"

namespace platform {

void MouseDevice::SetNotification(SignalEvent* event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    event_ = event;
}

void MouseDevice::SetAcquireHook(AcquireHook hook, void* context)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = hook;
    hookContext_ = context;
}

bool MouseDevice::Acquire()
{
    AcquireHook hook;
    void* context;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (acquired_) return true;
        acquired_ = true;
        // A loss that was not read yet is forgotten here, so the next read does not report it.
        lost_ = false;
        hook = hook_;
        context = hookContext_;
    }
    if (hook) hook(context, true);
    return true;
}

void MouseDevice::Unacquire()
{
    AcquireHook hook;
    void* context;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!acquired_) return;
        acquired_ = false;
        head_ = count_ = 0;
        hook = hook_;
        context = hookContext_;
    }
    if (hook) hook(context, false);
}

bool MouseDevice::IsAcquired() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return acquired_;
}

int MouseDevice::Pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

MouseReadResult MouseDevice::GetRecord(MouseRecord& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The loss is tested first because LoseInput also clears acquired_: the other order would
    // answer NotAcquired and hide it.
    if (lost_) {
        lost_ = false;
        return MouseReadResult::InputLost;
    }
    if (!acquired_) return MouseReadResult::NotAcquired;
    if (count_ == 0) return MouseReadResult::Empty;
    out = buffer_[head_];
    head_ = (head_ + 1) % kBufferRecords;
    --count_;
    return MouseReadResult::Record;
}

void MouseDevice::Post(const MouseRecord& record)
{
    SignalEvent* event;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!acquired_) return;
        event = event_;
        if (count_ < kBufferRecords) {
            // The free slot follows the newest record and wraps round: with head_ 14 and count_ 3
            // the slot is 17 % 16 = 1.
            buffer_[(head_ + count_) % kBufferRecords] = record;
            ++count_;
        } else if (record.object == MouseObject::AxisX || record.object == MouseObject::AxisY ||
                   record.object == MouseObject::AxisZ) {
            // Searching from newest to oldest keeps the total movement although the buffer is
            // full. If no record of this axis is buffered, the movement is dropped.
            for (int i = count_ - 1; i >= 0; --i) {
                MouseRecord& r = buffer_[(head_ + i) % kBufferRecords];
                if (r.object == record.object) {
                    r.data += record.data;
                    break;
                }
            }
        }
    }
    if (event) event->Set();
}

void MouseDevice::LoseInput()
{
    AcquireHook hook;
    void* context;
    SignalEvent* event;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!acquired_) return;
        acquired_ = false;
        lost_ = true;
        head_ = count_ = 0;
        hook = hook_;
        context = hookContext_;
        event = event_;
    }
    if (hook) hook(context, false);
    if (event) event->Set();
}

} // namespace platform
