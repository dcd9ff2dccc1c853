// The keys of a mission: the fixed command keys, the pilot's 16 control keys
// as chords and action bindings, the mouse's emulated keys, and the menu
// bindings restored when the mission ends. Called by the mission run and the
// in-game menu's open and close.
#pragma once

#include <array>
#include <cstdint>

// Command codes of the mission's unbound chords (queued as command events).
enum GameCommand : int32_t {
    kCmdMenu = 0,             // Esc
    kCmdObjectivesMode = 10,  // Tab
    kCmdHelpPicture = 32,     // F1
    kCmdHelpHook = 33,        // F2
    kCmdSoulF3 = 34,          // F3
    kCmdGameMenuKey = 41,     // F10
    kCmdPause = 42,           // P
    kCmdNextPlayer = 48,      // F11
    kCmdLargerView = 171,     // =
    kCmdSmallerView = 173,    // -
    kCmdDigit0 = 176,         // 0; 1 to 9 are 177 to 185
    kCmdSoulL = 204,          // L
    kCmdSoulT = 212,          // T
    kCmdScreen0 = 219,        // [
    kCmdScreen1 = 221,        // ]
    kCmdHidden0 = 0x80000,    // 0x80000 to 0x80004: hidden mode
    kCmdClockPage = 0x80100,  // grave accent
    kCmdUnitLabels = 0x80101, // Backspace
};

// Bits of the player's action mask (`ControlBits`).
enum ControlBits : uint32_t {
    kCtlFire = 0x1,
    kCtlFireMissile = 0x2,
    kCtlForward = 0x4,
    kCtlBackward = 0x8,
    kCtlStrafeLeft = 0x10,
    kCtlStrafeRight = 0x20,
    kCtlTurnLeft = 0x40,
    kCtlTurnRight = 0x80,
    kCtlFastForward = 0x100,
    kCtlFastBackward = 0x200,
    kCtlFastStrafeLeft = 0x400,
    kCtlFastStrafeRight = 0x800,
    kCtlFastTurnLeft = 0x1000,
    kCtlFastTurnRight = 0x2000,
};

// Bit 1 of the pilot's second option flags word: the mouse drives the craft.
inline constexpr uint32_t kPilotMouseControl = 0x2;

// Binds everything for a mission: the hidden-mode chords (only in the
// hidden mode), the fixed keys, the pilot's control chords, the mouse's
// emulated keys when mouse control is on, the action bindings; then
// flushes the input.
void BindFixedKeys();
// Adds only the control chords of the 16 keys (in the pilot's order).
void BindPilotKeys(const std::array<uint8_t, 16>& keys);
// Removes every chord and binding, turns the mouse emulation off, gives the
// mouse's emulated keys their menu values back and flushes the input.
void RestoreMenuKeys();

// The mouse's six emulated keys (`MouseKeyCodes`) from the current pilot's
// keys, or back to their menu values 0x81 to 0x84, 0x88, 0x8A.
void SetPilotMouseKeys();
void SetMenuMouseKeys();
// 1 when the current pilot steers with the mouse.
bool PilotMouseControl();
