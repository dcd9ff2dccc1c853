// Mouse input: the cursor inside its limits, and the mouse's movements and
// buttons turned into presses of emulated keys that the key chords see.
#pragma once

#include <cstdint>

// Sent with every key event of the mouse. eventBits is the event's bits
// shifted right by one: bit 0 left down, 1 left up, 2 right down, 3 right up,
// 4 middle down, 5 middle up.
struct MouseState {
    int16_t x;
    int16_t y;
    int16_t prevX;
    int16_t prevY;
    uint32_t eventBits;
};
static_assert(sizeof(MouseState) == 12);

struct MouseCursor {
    int32_t x;
    int32_t y;
};

// The cursor stays within min to max - 1.
struct MouseLimits {
    int32_t xMin;
    int32_t yMin;
    int32_t xMax;
    int32_t yMax;
};

// Pseudo-keys of the mouse; the key-code table (SetKeyTranslation) maps each
// to the key code it presses.
enum MousePseudoKey : int {
    kMouseKeyMove = 0x80,
    kMouseKeyUp = 0x81,
    kMouseKeyDown = 0x82,
    kMouseKeyLeft = 0x83,
    kMouseKeyRight = 0x84,
    kMouseKeyLeftButton = 0x88,
    kMouseKeyMiddleButton = 0x89,
    kMouseKeyRightButton = 0x8A,
};

// Mode bits: button presses, and movement presses, also make key strokes.
constexpr uint32_t kMouseModeButtonStrokes = 1;
constexpr uint32_t kMouseModeMoveStrokes = 2;

// Event bits: 1 movement (dx, dy summed), 2/4 left down/up, 8/16 right
// down/up, 32/64 middle down/up; a button event carries dx = dy = 0.
void OnMouseEvent(uint32_t eventBits, int dx, int dy);

// Sets the mode, forgets the held emulated keys without releasing them and
// sets the movement shift back to 2.
void SetMouseKeyMode(uint32_t mode);
void SetMouseKeyShift(int32_t shift);
void SetMouseLimits(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax);
MouseLimits GetMouseLimits();
MouseCursor GetMouseCursor();
void SetMouseCursor(int32_t x, int32_t y);

// The periodic timer slot that repeats held buttons as key strokes and
// releases the movement keys once the mouse has rested (timer thread). It does
// nothing while the mouse-key switch that InitSystem sets is off.
void MouseAutoRelease(int32_t count);
