// Keyboard input layer: key state, key chords, action bindings and queues.
#include "engine/system/keyboard.h"

#include "engine/system/engine_context.h"
#include "engine/system/key_state.h"
#include "engine/system/key_tables.h"
#include "engine/system/timers.h"

#include <algorithm>
#include <cstring>

// One flag for the process, not part of InputState, so switching the engine context does not
// change it.
std::atomic<int32_t> KeyboardReady{0};

namespace input_state {
namespace {

// Modifier bytes, in this order: left and right Shift, Alt, Alt, Ctrl, Ctrl.
// A key sets the byte of its first entry, so the second Alt and Ctrl bytes
// never change.
constexpr uint8_t kModifierCodes[6] = {0x2A, 0x36, 0x38, 0x38, 0x1D, 0x1D};

// MatchBinding compares codes without the release bit and bits 28 to 31.
constexpr uint32_t kBindingCodeStrip = 0xF0000000u | static_cast<uint32_t>(kKeyReleaseBit);

// Takes no lock itself: the constructor runs it on an object nobody shares yet, and
// ResetInputState calls it with the lock held.
void SetProgramStart(InputState& s)
{
    for (int i = 0; i < 256; ++i) s.keyCodes[i] = static_cast<uint8_t>(i);
    std::memset(s.keyStateA, 0, sizeof s.keyStateA);
    std::memset(s.keyStateB, 0, sizeof s.keyStateB);
    std::memset(s.modifiers, 0, sizeof s.modifiers);
    std::memset(s.chords, 0, sizeof s.chords);
    std::memset(s.actions, 0, sizeof s.actions);
    std::memset(s.bindings, 0, sizeof s.bindings);
    std::memset(s.bindingEvents, 0, sizeof s.bindingEvents);
    s.chordCount = s.actionCount = s.bindingCount = 0;
    s.actionMask = 0;
    s.gatheringEvents.Clear();
    s.readingEvents.Clear();
    s.gatheringStrokes.Clear();
    s.readingStrokes.Clear();
    s.lastMouseState = MouseState{};
    // Restarted only here. InitInput and ClearKeyChords let the ids run on, so an id from before
    // them does not match a newer chord.
    s.nextChordId = 0;
    std::memset(s.plainChars, 0, sizeof s.plainChars);
    std::memset(s.shiftedChars, 0, sizeof s.shiftedChars);
    // Codes from 0x3A on stay 0 until InitInput fills them.
    std::copy(key_tables::kPlainChars, key_tables::kPlainChars + key_tables::kCharacterCodes, s.plainChars);
    std::copy(key_tables::kShiftedChars, key_tables::kShiftedChars + key_tables::kCharacterCodes, s.shiftedChars);
    for (int i = 0; i < 128; ++i) s.translation[i] = static_cast<uint8_t>(i);
    std::fill(s.keyNames, s.keyNames + 256, nullptr);
    std::copy(key_tables::kKeyNames, key_tables::kKeyNames + key_tables::kNamedCodes, s.keyNames);
    s.mouse = MouseData{};
}

// Sets or clears the binding's bits for the command code; 0 when no binding
// has the code.
int MatchBinding(InputState& s, int32_t code, const MouseState* mouse)
{
    const int32_t wanted = static_cast<int32_t>(static_cast<uint32_t>(code) & ~kBindingCodeStrip);
    const bool release = (code & kKeyReleaseBit) != 0;
    // The first binding with the code wins; a later one with the same code is not reached.
    for (int i = 0; i < s.bindingCount; ++i) {
        const ActionBinding& b = s.bindings[i];
        if (b.record.code != wanted) continue;
        // With mask 0x04 a press sets that bit and a release clears it, leaving the others.
        // Bindings that share a bit are not counted, so releasing either clears it.
        if (release)
            s.actionMask &= b.clearMask;
        else
            s.actionMask |= b.setMask;
        // Slot i belongs to binding i. A match from the keyboard passes no mouse state and leaves
        // the older snapshot in place.
        if (mouse) s.bindingEvents[i] = *mouse;
        return 1;
    }
    return 0;
}

// A command from the keyboard carries the mouse state of the last queued command that had one.
void QueueCommandEvent(InputState& s, int32_t code, const MouseState* mouse)
{
    CommandEvent e;
    e.code = code;
    if (mouse) {
        e.mouse = *mouse;
        s.lastMouseState = *mouse;
    } else {
        e.mouse = s.lastMouseState;
    }
    // With 32 events already gathered the new one is dropped, though lastMouseState has been
    // updated.
    s.gatheringEvents.Push(e);
}

// Compares exact bytes, and key states are 0 or 1, so a chord that wants another value never
// completes.
bool ChordComplete(const InputState& s, const KeyChord& c)
{
    for (int j = 0; j < c.keyCount; ++j)
        if (s.keyStateB[c.keys[j]] != c.wantedStates[j]) return false;
    return true;
}

// The index holds only while the lock does, since RemoveKeyChord shifts the later chords down.
int FindChord(const InputState& s, int32_t id)
{
    for (int i = 0; i < s.chordCount; ++i)
        if (s.chords[i].id == id) return i;
    return -1;
}

} // namespace

InputState::InputState() { SetProgramStart(*this); }

InputState& State() { return CurrentEngine().Get<InputState>(); }

void KeyStrokeLocked(InputState& s, int keyCode, bool pressed)
{
    const int code = keyCode & 0xFF;
    // Repeats are queued too. The modifier bytes below are updated even if a full queue drops the
    // stroke.
    s.gatheringStrokes.Push(pressed ? code : (code | kKeyReleaseBit));
    for (int i = 0; i < 6; ++i) {
        if (kModifierCodes[i] != code) continue;
        s.modifiers[i] = pressed ? 1 : 0;
        break;
    }
}

// Counts on two levels: a chord is fired while all its keys are in their wanted states, and an
// action counts its fired chords. If two chords share a code, the first to complete sends the
// press, the second only raises the count to 2, and the release follows when the count is back at
// 0.
void InputKeyLocked(InputState& s, int keyCode, bool pressed, const MouseState* mouse)
{
    const uint8_t code = static_cast<uint8_t>(keyCode & 0xFF);
    const uint8_t state = pressed ? 1 : 0;
    // Must come before the loop, because ChordComplete reads this table and has to see the new
    // state.
    s.keyStateB[code] = state;
    for (int i = 0; i < s.chordCount; ++i) {
        KeyChord& c = s.chords[i];
        int pos = -1;
        for (int j = 0; j < c.keyCount; ++j) {
            if (c.keys[j] == code) {
                pos = j;
                break;
            }
        }
        // The key is not part of this chord. A chord with no keys always ends here and never
        // fires.
        if (pos < 0) continue;
        ActionRecord& rec = s.actions[c.actionIndex];
        if (state == c.wantedStates[pos]) {
            // The fired check keeps a repeated press from counting twice, which matters for
            // OnInputKey as it filters no repeats.
            if (c.fired || !ChordComplete(s, c)) continue;
            c.fired = 1;
            // A binding takes the code first; an event is queued only when none has it.
            if (++rec.completeChords == 1 && !MatchBinding(s, c.code, mouse)) QueueCommandEvent(s, c.code, mouse);
        } else if (c.fired) {
            c.fired = 0;
            if (--rec.completeChords == 0) {
                const int32_t releaseCode = c.code | kKeyReleaseBit;
                // MatchBinding stands first so that the bits are cleared even for a chord that
                // does not report its release. The flag consulted is that of the chord that ended
                // last.
                if (!MatchBinding(s, releaseCode, mouse) && c.reportRelease)
                    QueueCommandEvent(s, releaseCode, mouse);
            }
        }
    }
}

} // namespace input_state

using input_state::InputState;
using input_state::State;

namespace {

using Lock = std::lock_guard<std::mutex>;

} // namespace

// --- Set-up ------------------------------------------------------------------

void InitInput()
{
    InputState& s = State();
    {
        // The block ends the lock before InitKeyboard, which takes the same non-recursive mutex
        // and would otherwise wait for itself.
        Lock lock(s.lock);
        s.chordCount = s.actionCount = s.bindingCount = 0;
        s.actionMask = 0;
        std::memset(s.modifiers, 0, sizeof s.modifiers);
        std::memset(s.keyStateB, 0, sizeof s.keyStateB);
        for (int i = 0; i < 256; ++i) s.keyCodes[i] = static_cast<uint8_t>(i);
        // Code 0x3B, for example, becomes 0x3B00 in both tables.
        for (int i = key_tables::kCharacterCodes; i < 256; ++i) s.plainChars[i] = s.shiftedChars[i] = i << 8;
        for (int i = key_tables::kNamedCodes; i < 256; ++i) s.keyNames[i] = key_tables::kUnknownKeyName;
        for (const key_tables::MouseKeyName& m : key_tables::kMouseKeyNames) s.keyNames[m.code] = m.name;
        for (int i = 0; i < 128; ++i) s.translation[i] = static_cast<uint8_t>(i);
        s.gatheringEvents.Clear();
        s.readingEvents.Clear();
        s.gatheringStrokes.Clear();
        s.readingStrokes.Clear();
    }
    InitKeyboard();
}

void ShutdownInput()
{
    ShutdownKeyboard();
    InputState& s = State();
    Lock lock(s.lock);
    s.chordCount = s.actionCount = s.bindingCount = 0;
    s.gatheringEvents.Clear();
    s.readingEvents.Clear();
    s.gatheringStrokes.Clear();
    s.readingStrokes.Clear();
}

void InitKeyboard()
{
    InputState& s = State();
    {
        Lock lock(s.lock);
        // With the repeat filter cleared, the next press of a key counts as a change even if it
        // was down before.
        std::memset(s.keyStateA, 0, sizeof s.keyStateA);
    }
    KeyboardReady.store(1);
}

void ShutdownKeyboard() { KeyboardReady.store(0); }

void ResetInputState()
{
    KeyboardReady.store(0);
    InputState& s = State();
    Lock lock(s.lock);
    // Leaves the upper parts of the character and name tables unfilled, so InitInput has to run
    // again before they are of use.
    input_state::SetProgramStart(s);
}

// --- Events ------------------------------------------------------------------

int OnKeyEvent(int pressed, int scanCode)
{
    // While the timers are paused the event is dropped whole: no stroke, no chord, no change of
    // key state.
    if (TimersPaused()) return 0;
    InputState& s = State();
    Lock lock(s.lock);
    const uint8_t code = s.keyCodes[scanCode & 0xFF];
    const uint8_t state = pressed ? 1 : 0;
    input_state::KeyStrokeLocked(s, code, state);
    // Strokes keep the keyboard's auto-repeat, while chords see only real changes of state.
    if (s.keyStateA[code] != state) {
        s.keyStateA[code] = state;
        input_state::InputKeyLocked(s, code, state, nullptr);
    }
    return 1;
}

void OnKeyStroke(int keyCode, int pressed)
{
    InputState& s = State();
    Lock lock(s.lock);
    // Feeds the stroke queue and the modifiers only; chords are reached through OnInputKey.
    input_state::KeyStrokeLocked(s, keyCode, pressed != 0);
}

void OnInputKey(int keyCode, int pressed, const MouseState* mouse)
{
    InputState& s = State();
    Lock lock(s.lock);
    input_state::InputKeyLocked(s, keyCode, pressed != 0, mouse);
}

// --- Key-code table ----------------------------------------------------------

void SetKeyTranslation(int index, int keyCode)
{
    InputState& s = State();
    Lock lock(s.lock);
    // Both values are cut to eight bits. The new code applies from the next OnKeyEvent on.
    s.keyCodes[index & 0xFF] = static_cast<uint8_t>(keyCode);
}

int GetKeyTranslation(int index)
{
    InputState& s = State();
    Lock lock(s.lock);
    return s.keyCodes[index & 0xFF];
}

// --- Chords and bindings -----------------------------------------------------

int32_t AddKeyChord(int32_t code, const uint8_t* keys, const uint8_t* wantedStates, int count, int reportRelease)
{
    // More than four keys are cut to the first four. All refusals come before the first change, so
    // -1 leaves the tables as they were.
    const int n = std::clamp(count, 0, 4);
    if (n > 0 && (!keys || !wantedStates)) return -1;
    InputState& s = State();
    Lock lock(s.lock);
    if (s.chordCount >= input_state::kMaxChords) return -1;
    for (int j = 0; j < n; ++j)
        if (keys[j] == 0xFF) return -1;

    // Chords with the same code share one action record. Each record has at least one chord, so
    // the chord limit also bounds this table.
    int action = 0;
    while (action < s.actionCount && s.actions[action].code != code) ++action;
    if (action == s.actionCount) {
        s.actions[action] = ActionRecord{code, 0, 0};
        ++s.actionCount;
    }
    ++s.actions[action].chords;

    KeyChord& c = s.chords[s.chordCount++];
    c = KeyChord{};
    c.keyCount = n;
    for (int j = 0; j < n; ++j) {
        c.keys[j] = keys[j];
        c.wantedStates[j] = wantedStates[j];
    }
    c.actionIndex = action;
    c.code = code;
    c.id = s.nextChordId++;
    // A chord added while its keys are already held waits for the next event of one of them.
    c.fired = 0;
    c.reportRelease = reportRelease ? 1 : 0;
    return c.id;
}

int32_t AddSingleKeyChord(int32_t code, int key, int wantedState, int reportRelease)
{
    // Narrowing turns a key of -1 into 0xFF, which AddKeyChord refuses. It copies the bytes, so
    // pointers to locals are enough.
    const uint8_t k = static_cast<uint8_t>(key);
    const uint8_t w = static_cast<uint8_t>(wantedState);
    return AddKeyChord(code, &k, &w, 1, reportRelease);
}

void ClearKeyChords()
{
    InputState& s = State();
    Lock lock(s.lock);
    // Both tables are emptied together, since chords refer to actions by index.
    s.chordCount = 0;
    s.actionCount = 0;
}

int RemoveKeyChord(int32_t id)
{
    InputState& s = State();
    Lock lock(s.lock);
    const int i = input_state::FindChord(s, id);
    if (i < 0) return 0;
    // Read before the chords are shifted, after which slot i holds another chord or none. No
    // release is reported for a chord removed while fired.
    const int action = s.chords[i].actionIndex;
    ActionRecord& rec = s.actions[action];
    // A complete chord no longer counts towards its action.
    if (s.chords[i].fired && rec.completeChords > 0) --rec.completeChords;
    std::copy(s.chords + i + 1, s.chords + s.chordCount, s.chords + i);
    --s.chordCount;
    if (--rec.chords <= 0) {
        std::copy(s.actions + action + 1, s.actions + s.actionCount, s.actions + action);
        --s.actionCount;
        // Closing the gap moves the later actions down: when action 1 goes, a chord that pointed
        // to 2 must point to 1.
        for (int k = 0; k < s.chordCount; ++k)
            if (s.chords[k].actionIndex > action) --s.chords[k].actionIndex;
    }
    return 1;
}

int AddActionBinding(uint32_t index, uint32_t mask, const ActionBindingRecord* record)
{
    if (!record) return 0;
    InputState& s = State();
    Lock lock(s.lock);
    // An index above 0xFFFF means append. With three bindings held, 1 replaces, 3 or 0x10000
    // appends, and 4 is refused.
    const uint32_t at = index > 0xFFFF ? static_cast<uint32_t>(s.bindingCount) : index;
    // Only the held bindings may be replaced, and only up to the table's end
    // may be appended: each binding owns one event slot.
    if (at > static_cast<uint32_t>(s.bindingCount) || at >= static_cast<uint32_t>(input_state::kMaxBindings))
        return 0;
    ActionBinding& b = s.bindings[at];
    b.record = *record;
    b.setMask = mask;
    b.clearMask = ~mask;
    if (at == static_cast<uint32_t>(s.bindingCount)) ++s.bindingCount;
    return 1;
}

void ClearActionBindings()
{
    InputState& s = State();
    Lock lock(s.lock);
    // Bits already set in actionMask stay set; ClearActionMask or FlushInput removes them.
    s.bindingCount = 0;
}

uint32_t GetActionMask(MouseState* slots, int count)
{
    InputState& s = State();
    Lock lock(s.lock);
    if (slots) {
        // Up to 32 slots are copied whatever the number of bindings, so the caller's array must
        // hold count entries up to that limit. Reading does not clear the mask.
        const int n = std::clamp(count, 0, input_state::kMaxBindings);
        std::copy(s.bindingEvents, s.bindingEvents + n, slots);
    }
    return s.actionMask;
}

void ClearActionMask()
{
    InputState& s = State();
    Lock lock(s.lock);
    s.actionMask = 0;
}

// --- Queues ------------------------------------------------------------------

void FetchCommandEvents()
{
    InputState& s = State();
    Lock lock(s.lock);
    // With nothing new, the unread events stay. Otherwise the copy below replaces them, so a
    // reader should drain its queue before fetching.
    if (s.gatheringEvents.Empty()) return;
    s.readingEvents = s.gatheringEvents;
    s.gatheringEvents.Clear();
}

void FetchKeyStrokes()
{
    InputState& s = State();
    Lock lock(s.lock);
    if (s.gatheringStrokes.Empty()) return;
    s.readingStrokes = s.gatheringStrokes;
    s.gatheringStrokes.Clear();
}

void ResetInputQueues()
{
    InputState& s = State();
    Lock lock(s.lock);
    // Only the fetched entries go; those still gathering arrive with the next fetch.
    s.readingEvents.Clear();
    s.readingStrokes.Clear();
}

void FlushInput()
{
    InputState& s = State();
    Lock lock(s.lock);
    s.gatheringEvents.Clear();
    s.readingEvents.Clear();
    s.gatheringStrokes.Clear();
    s.readingStrokes.Clear();
    // Key states and fired chords are kept, so a key held across the flush can still end its
    // chord.
    s.actionMask = 0;
}

namespace {

// Takes the lock itself, so it must not be called with the lock held.
bool ReadingEventsWaiting()
{
    InputState& s = State();
    Lock lock(s.lock);
    return !s.readingEvents.Empty();
}

bool ReadingStrokesWaiting()
{
    InputState& s = State();
    Lock lock(s.lock);
    return !s.readingStrokes.Empty();
}

} // namespace

int HasCommandEvent()
{
    // Runs before the lock is taken. Only fetched events count as present; gathered ones need
    // FetchCommandEvents first.
    PollPoint();
    return ReadingEventsWaiting() ? 1 : 0;
}

int HasKeyStroke()
{
    PollPoint();
    return ReadingStrokesWaiting() ? 1 : 0;
}

int32_t WaitCommandEvent(MouseState* mouse)
{
    InputState& s = State();
    for (;;) {
        if (HasCommandEvent()) {
            Lock lock(s.lock);
            CommandEvent e;
            // The lock was free between the check and this pop, so another reader may have emptied
            // the queue; the loop then starts over.
            if (s.readingEvents.Pop(e)) {
                if (mouse) *mouse = e.mouse;
                return e.code;
            }
            continue;
        }
        // Reached once the reading queue was found empty. Checking again after the fetch avoids an
        // idle wait when an event has just arrived.
        FetchCommandEvents();
        if (!ReadingEventsWaiting()) IdleWait();
    }
}

int32_t WaitKeyStroke()
{
    InputState& s = State();
    for (;;) {
        if (HasKeyStroke()) {
            Lock lock(s.lock);
            int32_t stroke;
            // Releases are returned as well, marked with the release bit.
            if (s.readingStrokes.Pop(stroke)) return stroke;
            continue;
        }
        FetchKeyStrokes();
        if (!ReadingStrokesWaiting()) IdleWait();
    }
}

// --- Text and display --------------------------------------------------------

int32_t TranslateKeyStroke(int32_t stroke)
{
    InputState& s = State();
    Lock lock(s.lock);
    // Shift counts as it is now, not as it was when the key was struck. Stroke 0x1E gives 'A'
    // while either Shift is down, otherwise 'a'.
    const int32_t* table = (s.modifiers[0] || s.modifiers[1]) ? s.shiftedChars : s.plainChars;
    if (stroke & kKeyReleaseBit) return table[stroke & 0xFF] | kKeyReleaseBit;
    return table[stroke & 0xFF];
}

int32_t TranslateChar(int32_t character)
{
    if (character < 0 || character > 127) return character;
    InputState& s = State();
    Lock lock(s.lock);
    return s.translation[character];
}

void SetTranslationTable(const uint8_t* table, int count)
{
    if (!table) return;
    InputState& s = State();
    Lock lock(s.lock);
    // A table shorter than 128 replaces only the beginning; the remaining characters keep their
    // translation.
    std::copy(table, table + std::clamp(count, 0, 128), s.translation);
}

const char* GetKeyName(int keyCode)
{
    if (keyCode < 0 || keyCode > 255) return key_tables::kUnknownKeyName;
    InputState& s = State();
    Lock lock(s.lock);
    const char* name = s.keyNames[keyCode];
    // The names are string literals, so the pointer stays valid after the lock is released.
    return name && *name ? name : key_tables::kUnknownKeyName;
}

int GetModifierState(int pair)
{
    if (pair < 0 || pair > 2) return 0;
    InputState& s = State();
    Lock lock(s.lock);
    // For pair 0 the left Shift gives 2, the right 1, both 3. The second bytes of Alt and Ctrl
    // never change, so pairs 1 and 2 give 0 or 2.
    return 2 * s.modifiers[2 * pair] + s.modifiers[2 * pair + 1];
}
