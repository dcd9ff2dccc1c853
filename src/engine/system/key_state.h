// The input layer's state, shared by the keyboard and the mouse, and the
// operations that run with its lock held.
#pragma once

#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"

#include <cstdint>
#include <mutex>

namespace input_state {

constexpr int kMaxChords = 64;
constexpr int kMaxBindings = 32;
constexpr int kQueueCapacity = 32;

// A fixed ring of kQueueCapacity entries. A push into a full ring is dropped,
// so a burst never overwrites the entries that are still unread.
template <typename T>
struct InputQueue {
    T items[kQueueCapacity] = {};
    int head = 0; // the oldest entry
    int count = 0;

    bool Empty() const { return count == 0; }
    void Clear() { head = count = 0; }
    bool Push(const T& item)
    {
        if (count == kQueueCapacity) return false;
        items[(head + count) % kQueueCapacity] = item;
        ++count;
        return true;
    }
    bool Pop(T& out)
    {
        if (count == 0) return false;
        out = items[head];
        head = (head + 1) % kQueueCapacity;
        --count;
        return true;
    }
};

struct MouseData {
    MouseCursor cursor{0, 0};
    MouseLimits limits{0, 0, 640, 480};
    MouseState state{};
    uint32_t mode = 0;
    uint32_t heldKeys = 0; // kHeld* bits
    int32_t shift = 2;
    int32_t releaseCountdown = 0;
};

// Made with its program-start values.
struct InputState {
    InputState();

    std::mutex lock;

    uint8_t keyCodes[256];
    uint8_t keyStateA[256]; // filters repeats (keyboard messages, mouse keys)
    uint8_t keyStateB[256]; // what the chords test
    uint8_t modifiers[6];

    KeyChord chords[kMaxChords];
    int chordCount;
    ActionRecord actions[kMaxChords];
    int actionCount;
    ActionBinding bindings[kMaxBindings];
    int bindingCount;
    MouseState bindingEvents[kMaxBindings];
    uint32_t actionMask;

    InputQueue<CommandEvent> gatheringEvents;
    InputQueue<CommandEvent> readingEvents;
    InputQueue<int32_t> gatheringStrokes;
    InputQueue<int32_t> readingStrokes;
    MouseState lastMouseState;
    int32_t nextChordId;

    int32_t plainChars[256];
    int32_t shiftedChars[256];
    uint8_t translation[128];
    const char* keyNames[256];

    MouseData mouse;
};

// The input state of the current engine context.
InputState& State();

// With the lock held.
void KeyStrokeLocked(InputState& s, int keyCode, bool pressed);
void InputKeyLocked(InputState& s, int keyCode, bool pressed, const MouseState* mouse);

} // namespace input_state
