/*
 * Checks the mouse device's record buffer through its public calls: records posted while it is
 * acquired wait in order until they are read, and posting raises the notification event. Releasing
 * the mouse empties the buffer, and losing it is told to the reader as a result of its own. Two
 * helpers turn the buffer into lists to compare.
 */
#include "platform/mouse_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::MouseDevice;
using platform::MouseObject;
using platform::MouseReadResult;
using platform::MouseRecord;
using platform::SignalEvent;

// Any result other than Record ends the loop, so an empty list means an empty, lost or unacquired
// mouse alike.
std::vector<MouseRecord> Drain(MouseDevice& d)
{
    std::vector<MouseRecord> out;
    MouseRecord r;
    while (d.GetRecord(r) == MouseReadResult::Record) out.push_back(r);
    return out;
}

std::vector<int> Data(const std::vector<MouseRecord>& records)
{
    std::vector<int> out;
    for (const MouseRecord& r : records) out.push_back(r.data);
    return out;
}

TEST(MouseDevice, BuffersOnlyWhileAcquired)
{
    MouseDevice d;
    SignalEvent event;
    d.SetNotification(&event);
    MouseRecord r;
    d.Post({MouseObject::AxisX, 1});
    EXPECT_EQ(d.GetRecord(r), MouseReadResult::NotAcquired);
    EXPECT_FALSE(event.IsSet());

    d.Acquire();
    EXPECT_EQ(d.GetRecord(r), MouseReadResult::Empty);
    d.Post({MouseObject::AxisX, 2});
    d.Post({MouseObject::Button1, 0x80});
    EXPECT_TRUE(event.TryTake());
    EXPECT_FALSE(event.TryTake()); // auto-reset
    std::vector<MouseRecord> got = Drain(d);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].object, MouseObject::AxisX);
    EXPECT_EQ(got[1].object, MouseObject::Button1);
    EXPECT_EQ(Data(got), (std::vector<int>{2, 0x80}));

    d.Post({MouseObject::AxisY, 3});
    d.Unacquire(); // what was buffered is gone
    d.Acquire();
    EXPECT_TRUE(Drain(d).empty());
}

TEST(MouseDevice, FullBufferMergesMovementAndDropsTheRest)
{
    MouseDevice d;
    d.Acquire();
    // Room is left for two records, so X lands at index 14 and Y at 15. The later movement is
    // added to them, 1 + 4 = 5 and 10 - 3 = 7, while the button and the wheel record are lost.
    for (int i = 0; i < MouseDevice::kBufferRecords - 2; ++i) d.Post({MouseObject::Button0, 0x80});
    d.Post({MouseObject::AxisX, 1});
    d.Post({MouseObject::AxisY, 10});
    EXPECT_EQ(d.Pending(), MouseDevice::kBufferRecords);
    d.Post({MouseObject::AxisX, 4});
    d.Post({MouseObject::AxisY, -3});
    d.Post({MouseObject::Button0, 0});
    d.Post({MouseObject::AxisZ, 120}); // no wheel record to merge into
    std::vector<MouseRecord> got = Drain(d);
    ASSERT_EQ(got.size(), static_cast<size_t>(MouseDevice::kBufferRecords));
    EXPECT_EQ(got[14].data, 5);
    EXPECT_EQ(got[15].data, 7);
}

TEST(MouseDevice, LostInputIsReportedOnce)
{
    // The hook takes no captures, so the list it writes to must be static; clearing it keeps a
    // repeated run from seeing old entries.
    static std::vector<bool> hooks;
    hooks.clear();
    MouseDevice d;
    SignalEvent event;
    d.SetNotification(&event);
    d.SetAcquireHook([](void*, bool acquired) { hooks.push_back(acquired); }, nullptr);
    d.Acquire();
    d.Acquire(); // already acquired: no second hook call
    d.Post({MouseObject::AxisX, 1});
    // Clears the signal of the post, so that the next one can only come from LoseInput.
    event.TryTake();
    d.LoseInput();
    EXPECT_TRUE(event.TryTake());
    MouseRecord r;
    EXPECT_EQ(d.GetRecord(r), MouseReadResult::InputLost);
    EXPECT_EQ(d.GetRecord(r), MouseReadResult::NotAcquired);
    EXPECT_FALSE(d.IsAcquired());
    d.Acquire();
    EXPECT_EQ(d.GetRecord(r), MouseReadResult::Empty);
    EXPECT_EQ(hooks, (std::vector<bool>{true, false, true}));
}

} // namespace
