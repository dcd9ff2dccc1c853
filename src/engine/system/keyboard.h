// Keyboard input layer: key codes, key state, key chords, action bindings and
// the command-event and key-stroke queues.
//
// Keys and mouse events arrive on the main thread, the release of the mouse's
// emulated keys on the timer thread; the game thread reads. All of the layer's
// state is guarded by one short lock, so every function here may be called
// from any thread. No call made under that lock reaches other code.
#pragma once

#include "engine/system/mouse.h"

#include <atomic>
#include <cstdint>

// Set by the input initialisation; while it is not 1 the shell swallows keys.
extern std::atomic<int32_t> KeyboardReady;

// Release bit of key strokes and command codes.
constexpr int32_t kKeyReleaseBit = 0x8000;

// --- Records -----------------------------------------------------------------

// Up to four keys in wanted states (1 down, 0 up), naming a command code.
struct KeyChord {
    int32_t keyCount;
    uint8_t keys[4];
    uint8_t wantedStates[4];
    int32_t actionIndex; // its action record
    int32_t code;
    int32_t id;
    uint8_t fired;         // 1 while the chord is complete
    uint8_t reportRelease; // queue a release event when it breaks and is not bound
};

// One per distinct command code of the chords.
struct ActionRecord {
    int32_t code;
    int32_t completeChords; // how many of its chords are complete now
    int32_t chords;         // how many chords use it
};

// The record the game hands to AddActionBinding: its first word is the
// command code; the rest is kept and not read.
struct ActionBindingRecord {
    int32_t code;
    uint8_t data[28];
};

struct ActionBinding {
    ActionBindingRecord record;
    uint32_t setMask;
    uint32_t clearMask;
};

struct CommandEvent {
    int32_t code; // kKeyReleaseBit set for a release
    MouseState mouse;
};

// --- Set-up ------------------------------------------------------------------

void InitInput();
void ShutdownInput();
void InitKeyboard();
void ShutdownKeyboard();

// Every piece of input state back to its program-start value (tests).
void ResetInputState();

// --- Events (main thread; timer thread for the mouse auto-release) -----------

// A key went down (pressed = 1) or up (0), as a PC set-1 scan code with the
// extended keys folded. Returns 1 when the input layer took the key, 0 while
// the timers are paused (the key is then left to the window's own handling).
int OnKeyEvent(int pressed, int scanCode);
// Queues a key stroke and updates the modifier state.
void OnKeyStroke(int keyCode, int pressed);
// Updates key-state table B and the chords; mouse may be null.
void OnInputKey(int keyCode, int pressed, const MouseState* mouse);

// --- Key-code table ----------------------------------------------------------

// The table from scan code (or mouse pseudo-key) to the key code the layer
// uses; identity at start. Its entries 0x80 to 0x8A are the mouse's
// `MouseKeyCodes`.
void SetKeyTranslation(int index, int keyCode);
int GetKeyTranslation(int index);

// --- Chords and bindings (game thread) ---------------------------------------

// Returns the new chord's id, or -1 when 64 chords exist or a key code is
// 0xFF. A count above 4 is cut to 4.
int32_t AddKeyChord(int32_t code, const uint8_t* keys, const uint8_t* wantedStates, int count,
                    int reportRelease);
int32_t AddSingleKeyChord(int32_t code, int key, int wantedState, int reportRelease);
void ClearKeyChords();
// Returns 1, or 0 when no chord has the id.
int RemoveKeyChord(int32_t id);

// Stores a binding at index; an index above 0xFFFF appends. Returns 1, or 0
// when the index lies past the bindings held or the table (32) is full.
int AddActionBinding(uint32_t index, uint32_t mask, const ActionBindingRecord* record);
void ClearActionBindings();
// Returns the action mask; with slots, copies the mouse state of the last
// press or release of the first count bindings (at most 32).
uint32_t GetActionMask(MouseState* slots, int count);
void ClearActionMask();

// --- Queues (game thread) ----------------------------------------------------

void FetchCommandEvents();
void FetchKeyStrokes();
void ResetInputQueues();
void FlushInput();
// Run the poll point, then 1 when the reading queue holds an entry.
int HasCommandEvent();
int HasKeyStroke();
// Wait (through the idle hook) for the next entry and take it.
int32_t WaitCommandEvent(MouseState* mouse);
int32_t WaitKeyStroke();

// --- Text and display --------------------------------------------------------

// The character of a key stroke in the current Shift state; a release keeps
// the release bit.
int32_t TranslateKeyStroke(int32_t stroke);
// The national-layout character of 0 to 127; other values unchanged.
int32_t TranslateChar(int32_t character);
// Loads the 128-byte translation table used by TranslateChar (count bytes, at
// most 128; the rest stays as it is).
void SetTranslationTable(const uint8_t* table, int count);
// The display name of a key code; "???" for unknown codes.
const char* GetKeyName(int keyCode);
// pair 0 Shift, 1 Alt, 2 Ctrl: 2 when the first key of the pair is down, plus
// 1 when the second is.
int GetModifierState(int pair);
