/*
 * Implements the kinds of menu field as thin layers over a display item, plus a stand-alone line
 * editor. A field's value lives in the caller's record: a change is made there, reported through
 * Notify and shown by UpdateValue. A non-zero Activate lets the menu carry out the record's
 * action, and a non-zero OnKey means the key is used up. Text and key fields stay in an input mode
 * between calls and refuse to be deselected during it, whereas EditLine runs its own loop until
 * Enter or Esc.
 */
#include "frontend/menus/menu_fields.h"

#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vss/font.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "game/text_table.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kKeyEsc = 0x01;
constexpr int32_t kKeyBackspace = 0x0E;
constexpr int32_t kKeyEnter = 0x1C;
constexpr int32_t kKeyCapsLock = 0x3A;
constexpr int32_t kKeyNone = 0xFF;
constexpr int kTextNoKey = 22;

std::string Cut(std::string s)
{
    if (s.size() > static_cast<size_t>(kMenuValueMax)) s.resize(kMenuValueMax);
    return s;
}

// The characters a restricted text takes.
bool RestrictedCharacter(int32_t c)
{
    // Codes up to 0x20 pass, so a key translated to a control code still reaches the Esc and
    // Backspace tests that follow this filter in MIF_InputString::OnKey. Blanks are refused by a
    // flag of their own.
    return (c >= 0x5F && c <= 0x7E) || (c >= 0x41 && c <= 0x5A) || (c >= 0x30 && c <= 0x39) || c == 0x2D ||
           c == 0x21 || c <= 0x20;
}

} // namespace

// ---- MIF_Base -------------------------------------------------------------------

MIF_Base::MIF_Base(int32_t fieldIndex, MenuHeader* header, MenuFieldRec* record, int32_t tag)
    : item_(MakeMenuItem(header, record)), index_(fieldIndex), tag_(tag), header_(header), record_(record)
{
}

void MIF_Base::Show()
{
    if (item_) item_->Show();
}
void MIF_Base::Hide()
{
    if (item_) item_->Hide();
}
void MIF_Base::MoveTo(int32_t x, int32_t y)
{
    if (item_) item_->MoveTo(x, y);
}
void MIF_Base::Refresh()
{
    if (item_) item_->Refresh();
}
void MIF_Base::Select()
{
    if (item_) item_->Select();
}
int MIF_Base::Deselect()
{
    if (item_) item_->Deselect();
    return 1;
}
// Without an item a field counts as one unit in size, so the menu's alignment shifts it by nothing
// (1 / 2 and 1 - 1 are both 0).
int32_t MIF_Base::GetWidth() { return item_ ? item_->GetWidth() : 1; }
int32_t MIF_Base::GetHeight() { return item_ ? item_->GetHeight() : 1; }

int MIF_Base::Notify(int32_t event)
{
    if (!header_->notifyCallback) return 1;
    // Stepping back by the index gives the start of the table, so the record must be element
    // index_ of one contiguous array. A missing callback counts as consent.
    return header_->notifyCallback(index_, record_ - index_, event, tag_);
}

void MIF_Base::ShowText(const char* text)
{
    if (item_) item_->SetText(text);
}

// ---- Labels, buttons, actions --------------------------------------------------

void MIF_Static::Build()
{
    if (item_) item_->Build(record_->text);
}
void MIF_Static::UpdateValue() { ShowText(record_->text); }

void MIF_Button::Build()
{
    if (item_) item_->Build(record_->text);
}
void MIF_Button::UpdateValue() { ShowText(record_->text); }

// ---- MIF_Choice -------------------------------------------------------------------

std::string MIF_Choice::FormatValue() const
{
    std::string s = record_->text ? record_->text : "";
    s += ' ';
    const int32_t count = record_->param;
    if (count > 0 && record_->values) {
        const int32_t v = std::clamp(record_->value, 0, count - 1);
        if (const char* t = record_->values[v]) s += t;
    }
    return Cut(std::move(s));
}

void MIF_Choice::Build()
{
    if (item_) item_->Build(FormatValue().c_str());
}
void MIF_Choice::UpdateValue() { ShowText(FormatValue().c_str()); }

int MIF_Choice::Activate()
{
    // Activation steps like the right key; the 0 keeps Menu::Activate from reading param, here the
    // number of values, as an action.
    OnKey(header_->keyRight);
    return 0;
}

int MIF_Choice::OnKey(int32_t key)
{
    const int32_t count = record_->param;
    const bool right = key == header_->keyRight;
    if (!right && key != header_->keyLeft) return 0;
    if (count <= 0) return 1;
    int32_t& v = record_->value;
    if (v < 0 || v >= count)
        v = right ? 0 : count - 1; // a value outside the list steps into it
    else if (right)
        v = v + 1 >= count ? 0 : v + 1;
    else
        v = v - 1 < 0 ? count - 1 : v - 1;
    // Reported before the redraw, so a value the callback corrects in the record is the one shown.
    Notify(MNE_VALUE_CHANGED);
    UpdateValue();
    return 1;
}

// ---- MIF_Bar --------------------------------------------------------------------------

std::string MIF_Bar::FormatValue() const
{
    std::string s = record_->text ? record_->text : "";
    s += ' ';
    // param counts the values, one more than the cells: with param 5 and value 3 the bar has three
    // 0x7F characters and one 0x7E.
    const int32_t cells = std::max(record_->param - 1, 0);
    const int32_t v = std::clamp(record_->value, 0, cells);
    s.append(static_cast<size_t>(std::min(v, kMenuValueMax)), '\x7F');
    s.append(static_cast<size_t>(std::min(cells - v, kMenuValueMax)), '\x7E');
    return Cut(std::move(s));
}

void MIF_Bar::Build()
{
    if (item_) item_->Build(FormatValue().c_str());
}
void MIF_Bar::UpdateValue() { ShowText(FormatValue().c_str()); }

int MIF_Bar::Activate()
{
    OnKey(header_->keyRight);
    return 0;
}

int MIF_Bar::OnKey(int32_t key)
{
    int32_t& v = record_->value;
    if (key == header_->keyRight) {
        // Unlike a choice, the bar stops at its ends; the key is used up there without a
        // notification.
        if (v < record_->param - 1) {
            ++v;
            Notify(MNE_VALUE_CHANGED);
            UpdateValue();
        }
        return 1;
    }
    if (key == header_->keyLeft) {
        if (v > 0) {
            --v;
            Notify(MNE_VALUE_CHANGED);
            UpdateValue();
        }
        return 1;
    }
    return 0;
}

// ---- MIF_InputString ------------------------------------------------------------------

int32_t MIF_InputString::Limit() const
{
    // Leaves room for the cursor and the terminating zero: capacity 10 and param 20 give min(19,
    // 8) = 8 characters, with the cursor at index 8 and the zero at 9.
    return std::max(0, std::min(record_->param - 1, record_->capacity - 2));
}

size_t MIF_InputString::Length() const
{
    if (!record_->text || record_->capacity <= 0) return 0;
    return strnlen(record_->text, static_cast<size_t>(record_->capacity - 1));
}

void MIF_InputString::Build()
{
    if (item_) item_->Build(record_->text);
}
void MIF_InputString::UpdateValue() { ShowText(record_->text); }

int MIF_InputString::Deselect()
{
    // Keeps the selection here while editing, so a click or hot-key for another field fails in
    // Menu::Deselect.
    if (editing_) return 0;
    return MIF_Base::Deselect();
}

int MIF_InputString::Activate()
{
    if (!editing_) {
        // -1 is the switch between editing and not editing: this call starts it, the one below
        // asks to end it. Only an accepted end with an id other than -1 lets the menu go on with
        // the activation.
        OnKey(-1);
        return 0;
    }
    OnKey(-1);
    return !editing_ && record_->id != -1 ? 1 : 0;
}

int MIF_InputString::OnKey(int32_t key)
{
    char* text = record_->text;
    if (!text || record_->capacity < 2) return 0;
    if (!editing_) {
        if (key != -1) return 0;
        if (!Notify(MNE_ACTIVATE)) return 1;
        editing_ = true;
        firstKey_ = true;
        // A text that fills the buffer is cut first to make room for cursor and zero. With
        // capacity 10, "ABC" is saved for Esc and becomes "ABC_".
        size_t n = std::min(Length(), static_cast<size_t>(record_->capacity - 2));
        text[n] = 0;
        const size_t keep = std::min(n, static_cast<size_t>(kSavedEditTextMax));
        std::memcpy(saved_, text, keep);
        saved_[keep] = 0;
        text[n] = '_';
        text[n + 1] = 0;
        UpdateValue();
        return 1;
    }
    // Left to the menu, which turns it into an activation that comes back here through Activate as
    // -1.
    if (key == header_->keyActivate) return 0;
    size_t len = Length();
    if (len > 0) --len; // L: the cursor stands at the end while editing
    if (key == -1) {
        // The callback sees the text without the cursor; if it refuses, the cursor returns and
        // editing goes on.
        text[len] = 0;
        if (!Notify(MNE_EDIT_ENDED)) {
            text[len] = '_';
            text[len + 1] = 0;
            return 1;
        }
        editing_ = false;
        UpdateValue();
        return 1;
    }
    if (key >= kKeyReleaseBit) return 1;
    const int32_t c = TranslateKeyStroke(key);
    if ((record_->charFlags & kInputNoBlanks) && (c == 0x20 || c == 9)) return 1;
    if ((record_->charFlags & kInputRestricted) && !RestrictedCharacter(c)) return 1;
    // Esc brings back the saved text and ends editing without a notification.
    if (key == kKeyEsc) {
        const size_t n = std::min(strlen(saved_), static_cast<size_t>(record_->capacity - 1));
        std::memcpy(text, saved_, n);
        text[n] = 0;
        editing_ = false;
        UpdateValue();
        return 1;
    }
    if (key == kKeyBackspace) {
        // Backspace as the first key keeps the old text for correction: "ABC_" becomes "AB_".
        firstKey_ = false;
        if (len > 0) {
            text[len - 1] = '_';
            text[len] = 0;
            UpdateValue();
        }
        return 1;
    }
    if (c > 0x100) {
        firstKey_ = false;
        return 1;
    }
    if (c == 0) return 1;
    // The first character typed replaces the whole old text, unless a Backspace or a code above
    // 0x100 was handled before it.
    if (firstKey_) {
        firstKey_ = false;
        len = 0;
    }
    if (static_cast<int32_t>(len) >= Limit()) return 1;
    text[len] = static_cast<char>(c);
    text[len + 1] = '_';
    text[len + 2] = 0;
    UpdateValue();
    return 1;
}

// ---- MIF_ScanCode -----------------------------------------------------------------------

std::string MIF_ScanCode::FormatValue() const
{
    const char* name = record_->value == kKeyNone ? TextString(kTextNoKey) : GetKeyName(record_->value);
    std::string s;
    if (record_->text) {
        s = record_->text;
        s += ' ';
    }
    s += name;
    return Cut(std::move(s));
}

void MIF_ScanCode::Build()
{
    if (item_) item_->Build(FormatValue().c_str());
}
void MIF_ScanCode::UpdateValue() { ShowText(FormatValue().c_str()); }

int MIF_ScanCode::Deselect()
{
    if (waiting_) return 0;
    return MIF_Base::Deselect();
}

// Starts waiting for a key. Until one is accepted, the record's value only serves the blinking and
// the old key is kept in savedKey_.
int MIF_ScanCode::Activate()
{
    if (!Notify(MNE_ACTIVATE)) return 0;
    waiting_ = true;
    savedKey_ = record_->value;
    record_->value = 0;
    UpdateValue();
    return 0;
}

void MIF_ScanCode::Refresh()
{
    if (waiting_) {
        // Swaps 0 and the old key at each refresh, which makes the shown name change to and fro.
        record_->value = record_->value == 0 ? savedKey_ : 0;
        UpdateValue();
    }
    MIF_Base::Refresh();
}

int MIF_ScanCode::OnKey(int32_t key)
{
    if (!waiting_) return 0;
    if (key >= kKeyReleaseBit) return 1;
    // The menu's own navigation keys can be taken too, since the menu asks the field first. The
    // key is stored before the callback so that it can be judged there; a refusal puts the old key
    // back and the field goes on waiting.
    record_->value = key;
    if (!Notify(MNE_EDIT_ENDED)) {
        record_->value = savedKey_;
        UpdateValue();
        return 1;
    }
    waiting_ = false;
    UpdateValue();
    return 1;
}

// ---- Factory ------------------------------------------------------------------------------

std::unique_ptr<MIF_Base> CreateMenuField(int32_t fieldIndex, MenuHeader* header, MenuFieldRec* record,
                                          int32_t tag)
{
    std::unique_ptr<MIF_Base> field;
    switch (record->kind) {
    case MFK_BUTTON: field = std::make_unique<MIF_Button>(fieldIndex, header, record, tag); break;
    case MFK_CHOICE: field = std::make_unique<MIF_Choice>(fieldIndex, header, record, tag); break;
    case MFK_BAR: field = std::make_unique<MIF_Bar>(fieldIndex, header, record, tag); break;
    case MFK_INPUT_STRING: field = std::make_unique<MIF_InputString>(fieldIndex, header, record, tag); break;
    case MFK_SCAN_CODE: field = std::make_unique<MIF_ScanCode>(fieldIndex, header, record, tag); break;
    case MFK_ACTION: field = std::make_unique<MIF_Action>(fieldIndex, header, record, tag); break;
    default: field = std::make_unique<MIF_Static>(fieldIndex, header, record, tag); break;
    }
    // A virtual call in the base constructor would not reach the derived Build, so it is made
    // here, before Menu::PlaceField asks for the size.
    field->Build();
    return field;
}

// ---- EditLine --------------------------------------------------------------------------------

int EditLine(TextPattern* pattern, VSS_System* sprites, std::atomic<int32_t>* blink, int32_t maxWidth,
             int32_t maxChars, uint32_t flags)
{
    // Blocks until Enter (1) or Esc (0, with the old text put back). The variable text never holds
    // the cursor, which is added only for display and measuring; sprites and blink may be null.
    std::string saved = pattern->Text() ? pattern->Text() : "";
    if (saved.size() > static_cast<size_t>(kEditLineTextMax)) saved.resize(kEditLineTextMax);
    std::string text = saved;
    char cursor = '_';
    bool national = (flags & kEditNationalFirst) != 0;
    bool typed = false;
    const size_t limit = static_cast<size_t>(std::clamp(maxChars, 0, kEditLineTextMax));
    for (;;) {
        pattern->SetText((text + cursor).c_str());
        if (sprites) {
            // Unlocking comes first, so the lock must be held on entry; it is held again on
            // return.
            sprites->Unlock();
            sprites->Lock();
        }
        // This loop only reads and zeroes the counter; once it reaches 4 the cursor changes
        // between '_' and a blank.
        if (blink && blink->load() >= 4) {
            cursor = cursor == '_' ? ' ' : '_';
            blink->store(0);
            pattern->SetText((text + cursor).c_str());
        }
        // WaitKeyStroke is called only when a key is there, so the loop can go on redrawing and
        // blinking.
        if (!HasKeyStroke()) {
            FetchKeyStrokes();
            IdleWait();
            continue;
        }
        const int32_t key = WaitKeyStroke();
        if (key >= kKeyReleaseBit) continue;
        if (key == kKeyEsc) {
            pattern->SetText(saved.c_str());
            return 0;
        }
        if (key == kKeyBackspace) {
            if (!text.empty()) text.pop_back();
            typed = true;
            continue;
        }
        if (key == kKeyEnter) {
            // Enter on an empty line is ignored, so a result of 1 comes with at least one
            // character.
            if (text.empty()) continue;
            pattern->SetText(text.c_str());
            return 1;
        }
        if (key == kKeyCapsLock) {
            if (!(flags & kEditNoLayoutSwitch)) national = !national;
            continue;
        }
        int32_t c = TranslateKeyStroke(key);
        if (c > 0x7E || c <= 0 || c == 9) continue;
        if ((flags & kEditNoBlanks) && c == 0x20) continue;
        if (flags & kEditRestricted) {
            if (national || !RestrictedCharacter(c)) continue;
        }
        // Translated last, because the filters above test the plain code.
        if (national) c = TranslateChar(c);
        // Cleared before the length test, so an old text of full length does not block the first
        // character that replaces it.
        if (!typed) {
            typed = true;
            text.clear();
        }
        if (text.size() >= limit) continue;
        const Font* font = pattern->font;
        if (font && font->TextWidth((text + cursor).c_str()) > maxWidth) continue;
        text.push_back(static_cast<char>(c));
    }
}
