/*
 * Turns key tables into chords and action bindings for a mission, and takes them all down again
 * for the menus. A key press travels in two steps: a chord yields a code, and for the control
 * codes a binding turns that code into a bit of the action mask. Mouse movement and buttons join
 * the same path by being translated to the pilot's own keys. RestoreMenuKeys clears every chord,
 * so a return to the mission needs the whole of BindFixedKeys again, not just BindPilotKeys.
 */
#include "game/game_keys.h"

#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "game/command_line.h"
#include "game/pilot_file.h"

namespace {

struct FixedKey {
    uint8_t scanCode;
    int32_t code;
};

// In the order they are added.
constexpr FixedKey kFixedKeys[] = {
    {0x01, kCmdMenu},        {0x0C, kCmdSmallerView},  {0x0D, kCmdLargerView},      {0x0F, kCmdObjectivesMode},
    {0x57, kCmdNextPlayer},  {0x44, kCmdGameMenuKey},  {0x3B, kCmdHelpPicture},     {0x3C, kCmdHelpHook},
    {0x3D, kCmdSoulF3},      {0x0E, kCmdUnitLabels},   {0x19, kCmdPause},           {0x02, kCmdDigit0 + 1},
    {0x03, kCmdDigit0 + 2},  {0x04, kCmdDigit0 + 3},   {0x05, kCmdDigit0 + 4},      {0x06, kCmdDigit0 + 5},
    {0x07, kCmdDigit0 + 6},  {0x08, kCmdDigit0 + 7},   {0x09, kCmdDigit0 + 8},      {0x0A, kCmdDigit0 + 9},
    {0x0B, kCmdDigit0},      {0x14, kCmdSoulT},        {0x29, kCmdClockPage},       {0x1A, kCmdScreen0},
    {0x1B, kCmdScreen1},     {0x26, kCmdSoulL},
};

constexpr uint8_t kCapsLock = 0x3A;
// Entry i, held with Caps Lock, gives kCmdHidden0 + i. Four of these keys also stand alone in
// kFixedKeys.
constexpr uint8_t kHiddenKeys[] = {0x1A, 0x1B, 0x2B, 0x02, 0x03};

// Several chords may share one code and so one bit: 0x1003 comes from pilot key 2 with key 7 held,
// or from key 12 alone, and both set kCtlFastForward.
struct Binding {
    int32_t code;
    uint32_t bit;
};

constexpr Binding kBindings[] = {
    {0x1000, kCtlFire},           {0x1001, kCtlFireMissile},     {1, kCtlForward},
    {3, kCtlBackward},            {0x1006, kCtlStrafeLeft},      {0x1007, kCtlStrafeRight},
    {4, kCtlTurnLeft},            {2, kCtlTurnRight},            {0x1003, kCtlFastForward},
    {0x1005, kCtlFastBackward},   {0x1008, kCtlFastStrafeLeft},  {0x1009, kCtlFastStrafeRight},
    {0x1002, kCtlFastTurnLeft},   {0x1004, kCtlFastTurnRight},
};

// One control chord: up to three pilot keys (by index) with wanted states.
struct ControlChord {
    // The keys are indexes into the pilot's 16 keys, not scan codes, and only the first count
    // entries count. A wanted 0 demands that the key is up: {3, 7, 6} with {1, 0, 0} turns right,
    // while {1, 0, 1} strafes right, so the two cannot both match.
    int32_t code;
    int count;
    uint8_t keys[3];
    uint8_t wanted[3];
};

// In the order they are added; k0 fire ... k15 fast turn left.
constexpr ControlChord kControlChords[] = {
    {0x1000, 1, {0}, {1}},
    {0x1001, 1, {1}, {1}},
    {1, 2, {2, 7}, {1, 0}},
    {0x1003, 2, {2, 7}, {1, 1}},
    {0x1003, 1, {12}, {1}},
    {3, 2, {4, 7}, {1, 0}},
    {0x1005, 2, {4, 7}, {1, 1}},
    {0x1005, 1, {14}, {1}},
    {2, 3, {3, 7, 6}, {1, 0, 0}},
    {0x1007, 3, {3, 7, 6}, {1, 0, 1}},
    {0x1007, 1, {9}, {1}},
    {0x1009, 3, {3, 7, 6}, {1, 1, 1}},
    {0x1009, 1, {11}, {1}},
    {0x1004, 3, {3, 7, 6}, {1, 1, 0}},
    {0x1004, 1, {13}, {1}},
    {4, 3, {5, 7, 6}, {1, 0, 0}},
    {0x1006, 3, {5, 7, 6}, {1, 0, 1}},
    {0x1006, 1, {8}, {1}},
    {0x1008, 3, {5, 7, 6}, {1, 1, 1}},
    {0x1008, 1, {10}, {1}},
    {0x1002, 3, {5, 7, 6}, {1, 1, 0}},
    {0x1002, 1, {15}, {1}},
};

// The emulated mouse keys by slot, and the pilot key each takes.
constexpr int kMouseSlots[6] = {kMouseKeyUp, kMouseKeyDown, kMouseKeyLeft, kMouseKeyRight, kMouseKeyLeftButton,
                                kMouseKeyRightButton};
// Parallel to kMouseSlots: upward movement acts as pilot key 2 (forward), the left button as key 0
// (fire), and the right button as key 6, which changes a turn into a strafe.
constexpr int kMouseSlotKeys[6] = {2, 4, 5, 3, 0, 6};

} // namespace

bool PilotMouseControl() { return (CurrentPilot().options.optionFlags2 & kPilotMouseControl) != 0; }

void SetPilotMouseKeys()
{
    const auto& keys = CurrentPilot().options.controlKeys;
    // Reads the keys at the time of the call, so it must run again after the pilot's keys change.
    for (int i = 0; i < 6; ++i) SetKeyTranslation(kMouseSlots[i], keys[static_cast<size_t>(kMouseSlotKeys[i])]);
}

void SetMenuMouseKeys()
{
    // Translating a slot to itself undoes the pilot's mapping.
    for (int slot : kMouseSlots) SetKeyTranslation(slot, slot);
}

void BindPilotKeys(const std::array<uint8_t, 16>& keys)
{
    for (const ControlChord& chord : kControlChords) {
        uint8_t codes[3];
        // The indexes become scan codes here; keys changed later have no effect on these codes
        // until they are bound again.
        for (int i = 0; i < chord.count; ++i) codes[i] = keys[chord.keys[i]];
        AddKeyChord(chord.code, codes, chord.wanted, chord.count, 0);
    }
}

void BindFixedKeys()
{
    if (Options().hiddenMode) {
        for (int i = 0; i < 5; ++i) {
            const uint8_t keys[2] = {kCapsLock, kHiddenKeys[i]};
            const uint8_t wanted[2] = {1, 1};
            AddKeyChord(kCmdHidden0 + i, keys, wanted, 2, 0);
        }
    }
    for (const FixedKey& key : kFixedKeys) AddSingleKeyChord(key.code, key.scanCode, 1, 0);
    BindPilotKeys(CurrentPilot().options.controlKeys);
    if (PilotMouseControl()) {
        SetMouseKeyMode(kMouseModeButtonStrokes | kMouseModeMoveStrokes);
        // Setting the mode put the movement shift back to 2: the pilot's
        // mouse speed applies again.
        SetMouseKeyShift(CurrentPilot().options.mouseShift);
        SetPilotMouseKeys();
    }
    // Connects the codes produced by the control chords to the action mask bits; without this step
    // the chords would set no bit.
    for (const Binding& binding : kBindings) {
        ActionBindingRecord record{};
        record.code = binding.code;
        AddActionBinding(0x10000, binding.bit, &record);
    }
    FlushInput();
}

void RestoreMenuKeys()
{
    ClearKeyChords();
    ClearActionBindings();
    SetMouseKeyMode(0);
    SetMenuMouseKeys();
    FlushInput();
}
