// Mouse input: the cursor, and movements and buttons as emulated keys.
#include "engine/system/mouse.h"

#include "engine/system/key_state.h"
#include "engine/system/keyboard.h"
#include "engine/system/system.h"

#include <algorithm>
#include <cstdlib>

using input_state::InputState;
using input_state::MouseData;
using input_state::State;

namespace {

using Lock = std::lock_guard<std::mutex>;

// Held emulated keys.
constexpr uint32_t kHeldRight = 0x01;
constexpr uint32_t kHeldLeft = 0x02;
constexpr uint32_t kHeldDown = 0x04;
constexpr uint32_t kHeldUp = 0x08;
constexpr uint32_t kHeldLeftButton = 0x10;
constexpr uint32_t kHeldMiddleButton = 0x20;
constexpr uint32_t kHeldRightButton = 0x40;

// Ties one emulated key together: its bit in heldKeys, its index into keyCodes and the mode bit
// that makes it also queue key strokes.
struct EmulatedKey {
    uint32_t heldBit;
    int pseudoKey;
    uint32_t strokeModeBit;
};

constexpr EmulatedKey kRight{kHeldRight, kMouseKeyRight, kMouseModeMoveStrokes};
constexpr EmulatedKey kLeft{kHeldLeft, kMouseKeyLeft, kMouseModeMoveStrokes};
constexpr EmulatedKey kDown{kHeldDown, kMouseKeyDown, kMouseModeMoveStrokes};
constexpr EmulatedKey kUp{kHeldUp, kMouseKeyUp, kMouseModeMoveStrokes};
constexpr EmulatedKey kLeftButton{kHeldLeftButton, kMouseKeyLeftButton, kMouseModeButtonStrokes};
constexpr EmulatedKey kMiddleButton{kHeldMiddleButton, kMouseKeyMiddleButton, kMouseModeButtonStrokes};
constexpr EmulatedKey kRightButton{kHeldRightButton, kMouseKeyRightButton, kMouseModeButtonStrokes};

// The caller holds s.lock, hence the Locked variants. The chords hear of the key only when
// keyStateA shows it up, so a long move to the right presses it once, while with the mode bit set
// every call queues another stroke.
void PressKey(InputState& s, const EmulatedKey& key)
{
    MouseData& m = s.mouse;
    const uint8_t k = s.keyCodes[key.pseudoKey];
    if (m.mode & key.strokeModeBit) input_state::KeyStrokeLocked(s, k, true);
    if (!s.keyStateA[k]) {
        input_state::InputKeyLocked(s, k, true, &m.state);
        s.keyStateA[k] = 1;
    }
    m.heldKeys |= key.heldBit;
}

// Does nothing unless the mouse itself holds the key, so callers can release a direction without
// first checking that it was pressed.
void ReleaseKey(InputState& s, const EmulatedKey& key)
{
    MouseData& m = s.mouse;
    if (!(m.heldKeys & key.heldBit)) return;
    const uint8_t k = s.keyCodes[key.pseudoKey];
    if (m.mode & key.strokeModeBit) input_state::KeyStrokeLocked(s, k, false);
    if (s.keyStateA[k]) {
        input_state::InputKeyLocked(s, k, false, &m.state);
        s.keyStateA[k] = 0;
    }
    m.heldKeys &= ~key.heldBit;
}

// The movement shifted right (arithmetic, rounding down), except that a move
// smaller than one step is no move to either side: without that dead zone a
// single count to the left or up would press a direction key while the same
// count to the right or down presses none, and a still hand drifts.
int32_t ScaledMove(int dx, int32_t shift)
{
    // Shifting by a negative count or by 32 and more is undefined, so any stored shift is forced
    // into 0 to 31 here.
    const int s = std::clamp<int32_t>(shift, 0, 31);
    const int64_t d = dx;
    // With shift 2, -3 gives 0 where a plain shift would give -1; -4 gives -1 and -5 gives -2. The
    // 64-bit copy lets even the lowest int be negated.
    if (d < 0 && -d < (int64_t{1} << s)) return 0;
    return static_cast<int32_t>(d >> s);
}

// The maximum is exclusive: 630 + 20 in 0 to 640 gives 639. The minimum is tested last, so it wins
// when the range is empty. The 64-bit sum cannot overflow.
int32_t ClampAxis(int32_t pos, int d, int32_t min, int32_t max)
{
    int64_t v = static_cast<int64_t>(pos) + d;
    if (v >= max) v = static_cast<int64_t>(max) - 1;
    if (v < min) v = min;
    return static_cast<int32_t>(v);
}

} // namespace

void OnMouseEvent(uint32_t eventBits, int dx, int dy)
{
    if (KeyboardReady.load() != 1) return;
    InputState& s = State();
    Lock lock(s.lock);
    MouseData& m = s.mouse;
    const bool moved = (eventBits & 1) != 0;
    // Without the movement bit the clamping below still runs, which pulls the cursor inside limits
    // that changed since the last event.
    if (!moved) dx = dy = 0;

    m.state.prevX = m.state.x;
    m.state.prevY = m.state.y;
    m.cursor.x = ClampAxis(m.cursor.x, dx, m.limits.xMin, m.limits.xMax);
    m.cursor.y = ClampAxis(m.cursor.y, dy, m.limits.yMin, m.limits.yMax);
    // Chord events get a 16-bit copy; the cursor itself keeps all 32 bits.
    m.state.x = static_cast<int16_t>(m.cursor.x);
    m.state.y = static_cast<int16_t>(m.cursor.y);
    m.state.eventBits = eventBits >> 1;

    if (moved) {
        const uint8_t move = s.keyCodes[kMouseKeyMove];
        // A pulse: down and up within one event, sent without touching keyStateA or heldKeys, so
        // the move key never stays held.
        input_state::InputKeyLocked(s, move, true, &m.state);
        input_state::InputKeyLocked(s, move, false, &m.state);

        const int32_t sdx = ScaledMove(dx, m.shift);
        const int32_t sdy = ScaledMove(dy, m.shift);
        const int64_t steps = std::max(std::llabs(sdx), std::llabs(sdy));
        // Counts calls of MouseAutoRelease: scaled moves of -5 and 2 give 5 steps and 15 calls, so
        // a faster move holds its keys longer. Zero steps need no countdown, as both axes are
        // released below.
        m.releaseCountdown = static_cast<int32_t>(std::min<int64_t>(3 * steps, INT32_MAX));

        // The new direction goes down before the opposite one goes up. An axis without a scaled
        // move releases both its keys at once, without waiting for the countdown.
        if (sdx > 0) {
            PressKey(s, kRight);
            ReleaseKey(s, kLeft);
        } else if (sdx < 0) {
            PressKey(s, kLeft);
            ReleaseKey(s, kRight);
        } else {
            ReleaseKey(s, kRight);
            ReleaseKey(s, kLeft);
        }
        if (sdy > 0) {
            PressKey(s, kDown);
            ReleaseKey(s, kUp);
        } else if (sdy < 0) {
            PressKey(s, kUp);
            ReleaseKey(s, kDown);
        } else {
            ReleaseKey(s, kDown);
            ReleaseKey(s, kUp);
        }
    }

    // Buttons come after the position update, so their events carry the new cursor place. Down is
    // handled before up, so an event with both bits (6 for the left button) still makes a full
    // click.
    if (eventBits & 2) PressKey(s, kLeftButton);
    if (eventBits & 4) ReleaseKey(s, kLeftButton);
    if (eventBits & 8) PressKey(s, kRightButton);
    if (eventBits & 16) ReleaseKey(s, kRightButton);
    if (eventBits & 32) PressKey(s, kMiddleButton);
    if (eventBits & 64) ReleaseKey(s, kMiddleButton);
}

void MouseAutoRelease(int32_t)
{
    if (System().mouseKeySwitch.load() == 0) return;
    InputState& s = State();
    Lock lock(s.lock);
    MouseData& m = s.mouse;
    if (m.mode & kMouseModeButtonStrokes) {
        for (const EmulatedKey* key : {&kLeftButton, &kMiddleButton, &kRightButton})
            if (m.heldKeys & key->heldBit) input_state::KeyStrokeLocked(s, s.keyCodes[key->pseudoKey], true);
    }
    // Zero means nothing is pending. A countdown of 3 releases on the third call, and a new
    // movement event overwrites it.
    if (m.releaseCountdown != 0 && --m.releaseCountdown == 0) {
        ReleaseKey(s, kRight);
        ReleaseKey(s, kLeft);
        ReleaseKey(s, kDown);
        ReleaseKey(s, kUp);
    }
}

void SetMouseKeyMode(uint32_t mode)
{
    InputState& s = State();
    Lock lock(s.lock);
    s.mouse.mode = mode;
    s.mouse.heldKeys = 0;
    // This discards an earlier SetMouseKeyShift, so a different shift has to be set after the
    // mode.
    s.mouse.shift = 2;
}

void SetMouseKeyShift(int32_t shift)
{
    InputState& s = State();
    Lock lock(s.lock);
    s.mouse.shift = shift;
}

// Leaves the cursor where it is; the next OnMouseEvent clamps it to the new range.
void SetMouseLimits(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax)
{
    InputState& s = State();
    Lock lock(s.lock);
    s.mouse.limits = MouseLimits{xMin, yMin, xMax, yMax};
}

MouseLimits GetMouseLimits()
{
    InputState& s = State();
    Lock lock(s.lock);
    return s.mouse.limits;
}

MouseCursor GetMouseCursor()
{
    InputState& s = State();
    Lock lock(s.lock);
    return s.mouse.cursor;
}

// Stores the position unclamped. The state sent with key events follows only at the next mouse
// event.
void SetMouseCursor(int32_t x, int32_t y)
{
    InputState& s = State();
    Lock lock(s.lock);
    s.mouse.cursor = MouseCursor{x, y};
}
