// Keys and mouse events from one thread, the mouse auto-release from a second
// and the game thread reading: every event arrives once, in order per key.
// Built into the ThreadSanitizer tree as well.
#include "engine/system/key_state.h"
#include "input_fixture.h"

#include <atomic>
#include <map>
#include <random>
#include <thread>

namespace {

constexpr int32_t R = kKeyReleaseBit;
constexpr int kFirstKey = 0x10; // keyboard keys 0x10 to 0x17
constexpr int kKeys = 8;
constexpr int kBoundKey = 0x17;
constexpr int kMarkerKey = 0x58;
constexpr int32_t kMarkerCode = 999;
constexpr int32_t kMoveCode = 0x180;
constexpr int kOps = 20000;

// Producers hold back while a gathering queue could not take the most that
// one more step of each producer adds, so no entry is dropped for want of room.
bool RoomForMore()
{
    input_state::InputState& s = input_state::State();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.gatheringStrokes.count <= 20 && s.gatheringEvents.count <= 20;
}

struct Script {
    Codes keyStrokes;         // strokes of the keyboard keys, in order
    Codes keyEvents;          // events of their chords, in order
    int moves = 0;            // movement events
    std::map<int, int> clicks; // button pseudo-key -> presses
};

void SendInput(Script& script)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> step(-12, 12);
    const uint32_t buttonDown[2] = {2, 8}, buttonUp[2] = {4, 16};
    const int buttonKey[2] = {kMouseKeyLeftButton, kMouseKeyRightButton};
    for (int i = 0; i < kOps; ++i) {
        while (!RoomForMore()) std::this_thread::yield();
        const int k = kFirstKey + (i / 4) % kKeys;
        const int b = (i / 8) % 2;
        switch (i % 4) {
        case 0:
            OnKeyEvent(1, k);
            script.keyStrokes.push_back(k);
            if (i % 3 == 0) { // a repeat of the held key
                OnKeyEvent(1, k);
                script.keyStrokes.push_back(k);
            }
            OnKeyEvent(0, k);
            script.keyStrokes.push_back(k | R);
            if (k != kBoundKey) {
                script.keyEvents.push_back(0x100 + k);
                script.keyEvents.push_back((0x100 + k) | R);
            }
            break;
        case 1:
            OnMouseEvent(1, step(random), step(random));
            ++script.moves;
            break;
        case 2:
            OnMouseEvent(buttonDown[b], 0, 0);
            ++script.clicks[buttonKey[b]];
            break;
        case 3:
            OnMouseEvent(buttonUp[b], 0, 0);
            break;
        }
    }
    while (!RoomForMore()) std::this_thread::yield();
    OnKeyEvent(1, kMarkerKey);
    OnKeyEvent(0, kMarkerKey);
}

// Checks the strokes and events of one emulated key: presses and releases of
// the chord alternate, every release stroke follows a press stroke, and the
// key ends up released.
void CheckMouseKey(int key, const Codes& strokes, const Codes& events, int* chordPresses)
{
    SCOPED_TRACE(key);
    bool down = false;
    int releases = 0;
    *chordPresses = 0;
    for (int32_t e : events) {
        if (e == key) {
            EXPECT_FALSE(down);
            down = true;
            ++*chordPresses;
        } else {
            EXPECT_EQ(e, key | R);
            EXPECT_TRUE(down);
            down = false;
            ++releases;
        }
    }
    EXPECT_FALSE(down);
    bool held = false;
    int releaseStrokes = 0;
    for (int32_t s : strokes) {
        if (s == key) {
            held = true;
        } else {
            EXPECT_EQ(s, key | R);
            EXPECT_TRUE(held);
            held = false;
            ++releaseStrokes;
        }
    }
    EXPECT_FALSE(held);
    EXPECT_EQ(releaseStrokes, releases);
}

class InputThreadedTest : public InputTest {};

TEST_F(InputThreadedTest, KeysMouseAndAutoRelease)
{
    System().mouseKeySwitch.store(1);
    SetMouseKeyMode(kMouseModeButtonStrokes | kMouseModeMoveStrokes);
    SetMouseLimits(0, 0, 639, 479);
    for (int k = kFirstKey; k < kFirstKey + kKeys; ++k) AddSingleKeyChord(0x100 + k, k, 1, 1);
    ActionBindingRecord bound{};
    bound.code = 0x100 + kBoundKey;
    ASSERT_EQ(AddActionBinding(0x10000, 0x1, &bound), 1);
    AddSingleKeyChord(kMarkerCode, kMarkerKey, 1, 1);
    AddSingleKeyChord(kMoveCode, kMouseKeyMove, 1, 1);
    const int mouseKeys[] = {kMouseKeyUp, kMouseKeyDown, kMouseKeyLeft, kMouseKeyRight, kMouseKeyLeftButton,
                             kMouseKeyRightButton};
    for (int k : mouseKeys) AddSingleKeyChord(k, k, 1, 1);

    std::atomic<bool> stop{false};
    std::thread timer([&] {
        while (!stop.load()) {
            if (RoomForMore()) MouseAutoRelease(1);
            std::this_thread::yield();
        }
    });
    Script script;
    std::thread mainThread([&] { SendInput(script); });

    // The game thread reads the way the game's loops do.
    Codes strokes, events;
    bool markerStroke = false, markerEvent = false;
    while (!markerStroke || !markerEvent) {
        if (HasKeyStroke()) {
            strokes.push_back(WaitKeyStroke());
            markerStroke = markerStroke || strokes.back() == (kMarkerKey | R);
        } else {
            FetchKeyStrokes();
        }
        if (HasCommandEvent()) {
            events.push_back(WaitCommandEvent(nullptr));
            markerEvent = markerEvent || events.back() == (kMarkerCode | R);
        } else {
            FetchCommandEvents();
        }
        const uint32_t mask = GetActionMask(nullptr, 0);
        EXPECT_EQ(mask & ~1u, 0u);
        const MouseCursor c = GetMouseCursor();
        EXPECT_TRUE(c.x >= 0 && c.x < 639 && c.y >= 0 && c.y < 479);
    }
    mainThread.join();
    stop.store(true);
    timer.join();

    // Whatever the mouse still holds goes up within its countdown.
    for (int i = 0; i < 200; ++i) {
        MouseAutoRelease(1);
        Codes more = Strokes();
        strokes.insert(strokes.end(), more.begin(), more.end());
        more = Events();
        events.insert(events.end(), more.begin(), more.end());
    }
    EXPECT_EQ(GetActionMask(nullptr, 0), 0u);

    std::map<int, Codes> mouseStrokes, mouseEvents;
    Codes keyStrokes, keyEvents, moveEvents;
    for (int32_t s : strokes) {
        const int code = s & 0xFF;
        if (code >= kFirstKey && code < kFirstKey + kKeys)
            keyStrokes.push_back(s);
        else if (code >= 0x80)
            mouseStrokes[code].push_back(s);
    }
    for (int32_t e : events) {
        const int code = e & ~R;
        if (code == kMoveCode)
            moveEvents.push_back(e);
        else if (code >= 0x100 + kFirstKey && code < 0x100 + kFirstKey + kKeys)
            keyEvents.push_back(e);
        else if (code >= 0x80 && code < 0x100)
            mouseEvents[code].push_back(e);
    }
    EXPECT_EQ(keyStrokes, script.keyStrokes);
    EXPECT_EQ(keyEvents, script.keyEvents);
    ASSERT_EQ(moveEvents.size(), 2u * script.moves);
    for (size_t i = 0; i < moveEvents.size(); ++i) ASSERT_EQ(moveEvents[i], i % 2 ? (kMoveCode | R) : kMoveCode);
    EXPECT_EQ(mouseStrokes.count(kMouseKeyMove), 0u);
    for (int k : mouseKeys) {
        int presses = 0;
        CheckMouseKey(k, mouseStrokes[k], mouseEvents[k], &presses);
        if (k == kMouseKeyLeftButton || k == kMouseKeyRightButton) {
            EXPECT_EQ(presses, script.clicks[k]);
        } else {
            EXPECT_GT(presses, 0);
        }
    }
}

} // namespace
