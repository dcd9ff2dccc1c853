/*
 * Turns a table of records into on-screen fields, keeps one of them selected and drives it until a
 * result is ready for the owner. HandleKey and HandleClick end in DoAction, which moves the
 * selection or goes on to Activate; the outcome waits in resultTag_ and resultCode_ until
 * GetResult is polled. While a sub-menu is open it takes the input and the ticks, and GetResult is
 * also what closes it and brings the parent's fields back. A move is a Deselect followed by a
 * Select, and a refused Deselect stops it.
 */
#include "frontend/menus/menu.h"

#include "engine/sound/sound_system.h"
#include "engine/system/mouse.h"

#include <cstdlib>

namespace {
constexpr int32_t kSideSearchStart = 0x100000;
}

Menu::Menu(int32_t count, MenuFieldRec* records, MenuHeader* header) { Init(count, records, header); }

Menu::~Menu()
{
    child_.reset();
    fields_.clear();
}

void Menu::PlaySound(const char* name)
{
    if (header_.sound) header_.sound->PlaySample(name, nullptr, -1);
}

MIF_Base* Menu::Field(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(fields_.size())) return nullptr;
    return fields_[static_cast<size_t>(index)].get();
}

// The records are used in place, not copied, so the table must outlive the menu. A null table or a
// count below one gives an empty menu, but the header must not be null.
void Menu::Init(int32_t count, MenuFieldRec* records, MenuHeader* header)
{
    records_ = records;
    count_ = count > 0 && records ? count : 0;
    // A replacing menu passes header_ itself, so there is nothing to copy; given_ then points at
    // the menu's own header and later selections are written there.
    if (header != &header_) header_ = *header;
    given_ = header;
    tag_ = header_.tag;
    resultTag_ = MENU_NONE;
    resultCode_ = -1;
    countdown_ = 0;
    current_ = -1;
    fields_.clear();
    offsets_.assign(static_cast<size_t>(count_), Offset{});
    fields_.reserve(static_cast<size_t>(count_));
    for (int32_t i = 0; i < count_; ++i) {
        fields_.push_back(CreateMenuField(i, &header_, &records_[i], tag_));
        // Placement needs the finished field for its size and the offset of the field before it,
        // so fields are made and placed strictly in table order.
        PlaceField(i);
        MIF_Base* f = fields_.back().get();
        f->MoveTo(header_.originX + offsets_[static_cast<size_t>(i)].x,
                  header_.originY + offsets_[static_cast<size_t>(i)].y);
        f->Show();
    }
    Select(header_.selection, +1);
    PlaySound("SFX.MenuOn");
}

void Menu::Close()
{
    if (child_) {
        SetMouseCursor(savedCursorX_, savedCursorY_);
        child_->Close();
        child_.reset();
    }
    DestroyFields();
}

void Menu::DestroyFields()
{
    fields_.clear();
    offsets_.clear();
    current_ = -1;
    PlaySound("SFX.MenuOff");
}

// Computes an offset from the menu's origin. The low nibble of placement picks the reference for
// x, the high one for y: with the previous field at 10, its size 50 and a record value of 5,
// nibble 0 gives 15, 1 gives 40, 2 gives 64 and other values give 5.
void Menu::PlaceField(int32_t index)
{
    const MenuFieldRec& r = records_[index];
    int32_t px = 0, py = 0, pw = 0, ph = 0;
    if (index > 0) {
        px = offsets_[static_cast<size_t>(index - 1)].x;
        py = offsets_[static_cast<size_t>(index - 1)].y;
        pw = fields_[static_cast<size_t>(index - 1)]->GetWidth();
        ph = fields_[static_cast<size_t>(index - 1)]->GetHeight();
    }
    // The first field has no previous one: it is placed absolutely.
    const int nx = index > 0 ? (r.placement & 0x0F) : 3;
    const int ny = index > 0 ? (r.placement >> 4) : 3;
    auto place = [](int nibble, int32_t p, int32_t size, int32_t v) {
        switch (nibble) {
        case 0: return p + v;
        case 1: return p + size / 2 + v;
        case 2: return p + size - 1 + v;
        default: return v;
        }
    };
    int32_t x = place(nx, px, pw, r.x);
    int32_t y = place(ny, py, ph, r.y);
    MIF_Base* f = fields_[static_cast<size_t>(index)].get();
    const int32_t w = f->GetWidth();
    const int32_t h = f->GetHeight();
    // Alignment shifts the field by its own size: at width 21, 1 moves it 10 to the left and 2
    // moves it 20, so that its last column lands on x.
    switch (r.alignment & 0x0F) {
    case 1: x -= w / 2; break;
    case 2: x -= w - 1; break;
    default: break;
    }
    switch (r.alignment >> 4) {
    case 1: y -= h / 2; break;
    case 2: y -= h - 1; break;
    default: break;
    }
    offsets_[static_cast<size_t>(index)] = Offset{x, y};
}

int32_t Menu::FindSelectable(int32_t index, int32_t step)
{
    if (count_ == 0) return -1;
    // An index past either end wraps to the other one, so callers may pass current plus or minus
    // one; the bound on tries ends the search in a table of labels.
    for (int32_t tries = 0; tries < count_; ++tries) {
        if (index < 0) index = count_ - 1;
        if (index >= count_) index = 0;
        if (!fields_[static_cast<size_t>(index)]->IsStatic()) return index;
        index += step;
    }
    return -1;
}

void Menu::Select(int32_t index, int32_t step)
{
    current_ = FindSelectable(index, step);
    if (current_ < 0) return; // a table of labels only: nothing is selected
    fields_[static_cast<size_t>(current_)]->Select();
    // In a sub-menu this lands in the parent's header_, which is the header it was given.
    given_->selection = current_;
    if (header_.notifyCallback) header_.notifyCallback(current_, records_, MNE_SELECTED, tag_);
}

// The field may refuse, as a text being edited does, and then nothing changes. An index without a
// field counts as success.
int Menu::Deselect(int32_t index)
{
    MIF_Base* f = Field(index);
    if (!f) return 1;
    if (!f->Deselect()) return 0;
    current_ = index;
    if (header_.notifyCallback) header_.notifyCallback(index, records_, MNE_DESELECTED, tag_);
    return 1;
}

void Menu::Tick()
{
    if (child_) {
        child_->Tick();
        return;
    }
    // The flag is read and cleared in one step; several ticks between two calls count as one. With
    // a period of 3 the first seen tick refreshes, three count down and the fifth refreshes again.
    if (!header_.tickFlag || header_.tickFlag->exchange(0) == 0) return;
    if (countdown_ != 0) {
        --countdown_;
        return;
    }
    for (auto& f : fields_) f->Refresh();
    countdown_ = header_.refreshPeriod;
}

int Menu::GetResult(int32_t* outTag, int32_t* outCode)
{
    if (!child_) {
        if (resultTag_ == MENU_NONE) return 0;
        *outTag = resultTag_;
        *outCode = resultCode_;
        return 1;
    }
    int32_t tag = 0;
    int32_t code = 0;
    if (!child_->GetResult(&tag, &code)) return 0;
    // Codes above MENU_CLOSED go up with the child's tag and leave the child open; taking the
    // menus down is then up to the owner.
    if (code > MENU_CLOSED) {
        *outTag = tag;
        *outCode = code;
        return 1;
    }
    SetMouseCursor(savedCursorX_, savedCursorY_);
    child_->Close();
    child_.reset();
    ShowFieldsAt();
    // Passed on by each enclosing GetResult, this closes the whole stack in one poll; storing it
    // makes later polls give the same answer. A plain close only reveals this menu again.
    if (code == MENU_CLOSE_ALL) {
        resultTag_ = tag;
        resultCode_ = MENU_CLOSE_ALL;
        *outTag = tag;
        *outCode = MENU_CLOSE_ALL;
        return 1;
    }
    return 0;
}

void Menu::ShowFieldsAt()
{
    for (int32_t i = 0; i < count_ && i < static_cast<int32_t>(fields_.size()); ++i) {
        MIF_Base* f = fields_[static_cast<size_t>(i)].get();
        f->MoveTo(header_.originX + offsets_[static_cast<size_t>(i)].x,
                  header_.originY + offsets_[static_cast<size_t>(i)].y);
        f->Show();
    }
}

void Menu::MoveTo(int32_t x, int32_t y)
{
    if (child_) child_->MoveTo(x, y);
    // Updated even under an open child, because ShowFieldsAt places the fields from it once the
    // child closes.
    header_.originX = x;
    header_.originY = y;
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->MoveTo(x + offsets_[i].x, y + offsets_[i].y);
}

void Menu::UpdateField(int32_t index)
{
    Menu* m = Deepest();
    if (MIF_Base* f = m->Field(index)) f->UpdateValue();
}

int Menu::HandleKey(int32_t key)
{
    if (child_) return child_->HandleKey(key);
    if (key >= 0x8000) return 0;
    MIF_Base* current = Field(current_);
    // The selected field sees the key first, so a text being edited or a field waiting for a key
    // can use up keys that would otherwise navigate.
    if (current && current->OnKey(key)) return 1;
    const int32_t keys[6] = {header_.keyPrevious, header_.keyNext, header_.keyLeft,
                             header_.keyRight, header_.keyActivate, header_.keyCancel};
    const int32_t actions[6] = {MACT_PREVIOUS, MACT_NEXT, MACT_LEFT, MACT_RIGHT, MACT_ACTIVATE, MACT_CANCEL};
    for (int i = 0; i < 6; ++i) {
        if (key == keys[i]) {
            DoAction(actions[i]);
            return 1;
        }
    }
    if (key == -1) return 0;
    for (int32_t i = 0; i < count_; ++i) {
        if (records_[i].hotKey != key) continue;
        if (!current) return 0; // nothing is selectable: hot-keys do nothing
        // A static field's hot-key activates the field selected now; other hot-keys first move the
        // selection to their own field.
        if (fields_[static_cast<size_t>(i)]->IsStatic()) {
            DoAction(MACT_ACTIVATE);
            return 1;
        }
        if (!Deselect(current_)) return 0;
        Select(i, +1);
        DoAction(MACT_ACTIVATE);
        return 1;
    }
    return 0;
}

int Menu::HandleClick(int32_t x, int32_t y)
{
    if (child_) return child_->HandleClick(x, y);
    if (current_ < 0) return 0;
    for (int32_t i = 0; i < count_; ++i) {
        MIF_Base* f = fields_[static_cast<size_t>(i)].get();
        const int32_t w = f->GetWidth();
        const int32_t h = f->GetHeight();
        const Offset& o = offsets_[static_cast<size_t>(i)];
        if (w <= 0 || h <= 0) continue;
        if (x < o.x || y < o.y || x >= o.x + w || y >= o.y + h) continue;
        if (f->IsStatic()) continue;
        // A click on another field only selects it; a click on the selected one activates it.
        if (i == current_) {
            DoAction(MACT_ACTIVATE);
        } else {
            if (!Deselect(current_)) return 0;
            Select(i, +1);
        }
        return 1;
    }
    return 0;
}

// With ok 0 the callback has refused and the menu stays open. Otherwise a code from 0 up is handed
// out as it is, -2 closes all menus, and other values, such as the callers' preset -1, close just
// this one.
void Menu::SetLeaveResult(int ok, int32_t code)
{
    if (!ok) return;
    resultTag_ = tag_;
    if (code >= 0)
        resultCode_ = code;
    else if (code == -2)
        resultCode_ = MENU_CLOSE_ALL;
    else
        resultCode_ = MENU_CLOSED;
}

void Menu::DoAction(int32_t action)
{
    if (child_) {
        child_->DoAction(action);
        return;
    }
    if (action == MACT_CANCEL) {
        if (!header_.leaveCallback) {
            resultTag_ = tag_;
            resultCode_ = MENU_CLOSED;
            return;
        }
        int32_t code = -1;
        const int ok = header_.leaveCallback(-1, tag_, count_, records_, &code);
        SetLeaveResult(ok, code);
        return;
    }
    if (current_ < 0) return; // nothing selected: only a cancel does anything
    switch (action) {
    case MACT_PREVIOUS:
    case MACT_NEXT: {
        const int32_t step = action == MACT_PREVIOUS ? -1 : +1;
        const int32_t from = current_;
        if (!Deselect(from)) return;
        Select(from + step, step);
        return;
    }
    case MACT_RIGHT:
    case MACT_LEFT: {
        // Only fields strictly to the asked side count, and the one nearest in height wins,
        // however far sideways. Going right from (10,40), a field at (200,50) beats one at
        // (100,10), 10 against 30; on a tie the earlier record stays.
        const Offset c = offsets_[static_cast<size_t>(current_)];
        int32_t best = kSideSearchStart;
        int32_t found = -1;
        for (int32_t i = 0; i < count_; ++i) {
            if (fields_[static_cast<size_t>(i)]->IsStatic()) continue;
            const Offset& o = offsets_[static_cast<size_t>(i)];
            if (action == MACT_RIGHT ? o.x <= c.x : o.x >= c.x) continue;
            const int32_t d = std::abs(o.y - c.y);
            if (d < best) {
                best = d;
                found = i;
            }
        }
        if (found < 0) return;
        if (!Deselect(current_)) return;
        Select(found, +1);
        return;
    }
    case MACT_ACTIVATE: Activate(); return;
    default: return;
    }
}

void Menu::Activate()
{
    const int32_t index = current_;
    // 0 means the field has dealt with it alone. Choices and bars must end here, because their
    // param is a number of values and not an action.
    if (!fields_[static_cast<size_t>(index)]->Activate()) return;
    const MenuFieldRec& r = records_[index];
    switch (r.param) {
    case MA_SUBMENU: {
        if (!header_.openCallback) return;
        int32_t outTag = 0;
        int32_t outCount = 0;
        MenuFieldRec* outRecords = nullptr;
        if (!header_.openCallback(index, tag_, count_, records_, &outTag, &outCount, &outRecords,
                                  &header_.selection))
            return;
        for (auto& f : fields_) f->Hide();
        // The child reads its tag from header_, while this menu goes on with its own in tag_.
        header_.tag = outTag;
        child_ = std::make_unique<Menu>(outCount, outRecords, &header_);
        const MouseCursor cursor = GetMouseCursor();
        savedCursorX_ = cursor.x;
        savedCursorY_ = cursor.y;
        return;
    }
    case MA_LEAVE: {
        if (!header_.leaveCallback) {
            resultTag_ = tag_;
            resultCode_ = MENU_CLOSED;
            return;
        }
        int32_t code = -1;
        const int ok = header_.leaveCallback(index, tag_, count_, records_, &code);
        SetLeaveResult(ok, code);
        return;
    }
    case MA_REPLACE: {
        if (!header_.openCallback) return;
        int32_t outTag = 0;
        int32_t outCount = 0;
        MenuFieldRec* outRecords = nullptr;
        if (!header_.openCallback(index, tag_, count_, records_, &outTag, &outCount, &outRecords,
                                  &header_.selection))
            return;
        DestroyFields();
        Init(outCount, outRecords, &header_);
        return;
    }
    default:
        if (header_.notifyCallback && !header_.notifyCallback(index, records_, MNE_ACTIVATE, tag_)) return;
        resultTag_ = tag_;
        resultCode_ = r.id;
        return;
    }
}
