// A menu: fields made from a static table of records (`MenuFieldRec`) and a
// configuration record (`MenuHeader`). It lays the fields out, keeps one
// selected, turns keys and clicks into navigation and activation, opens
// sub-menus on top of itself and hands a result (tag, code) to its owner.
// The owner runs the loop: it redraws its sprite system, feeds keys, clicks
// and ticks, polls GetResult, and at the end calls Close and drops the menu.
#pragma once

#include "frontend/menus/menu_fields.h"
#include "frontend/menus/menu_types.h"

#include <cstdint>
#include <memory>
#include <vector>

class Menu {
public:
    Menu(int32_t count, MenuFieldRec* records, MenuHeader* header);
    // A menu left open is taken down without its closing sound.
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // Takes the table, copies the header (remembering where it came from for
    // the selection write-back), makes, places, moves and shows every field,
    // selects the header's selection and plays "SFX.MenuOn".
    void Init(int32_t count, MenuFieldRec* records, MenuHeader* header);
    // Closes an open child first (the cursor goes back where it was), then
    // DestroyFields.
    void Close();
    // Deletes every field and plays "SFX.MenuOff".
    void DestroyFields();
    // The deepest menu's periodic refresh, once every refresh period + 1 seen
    // ticks.
    void Tick();
    // 1 with (tag, code) when there is a result; see the source for how a
    // child's result travels up.
    int GetResult(int32_t* outTag, int32_t* outCode);
    void MoveTo(int32_t x, int32_t y);
    // UpdateValue of a field of the deepest menu.
    void UpdateField(int32_t index);
    int HandleKey(int32_t key);
    // Clicks in the menu's own coordinates (the origin is not subtracted).
    int HandleClick(int32_t x, int32_t y);
    void DoAction(int32_t action);

    void Select(int32_t index, int32_t step);
    int Deselect(int32_t index);
    // The first field from index on (wrapping) that is not static; -1 when a
    // whole round finds none.
    int32_t FindSelectable(int32_t index, int32_t step);
    void PlaceField(int32_t index);

    // ---- Inspection ----
    int32_t Tag() const { return tag_; }
    int32_t Current() const { return current_; }
    int32_t Count() const { return count_; }
    Menu* Child() const { return child_.get(); }
    Menu* Deepest() { return child_ ? child_->Deepest() : this; }
    MIF_Base* Field(int32_t index) const;
    int32_t OffsetX(int32_t index) const { return offsets_[static_cast<size_t>(index)].x; }
    int32_t OffsetY(int32_t index) const { return offsets_[static_cast<size_t>(index)].y; }
    const MenuHeader& HeaderCopy() const { return header_; }

private:
    struct Offset {
        int32_t x = 0;
        int32_t y = 0;
    };
    void PlaySound(const char* name);
    void ShowFieldsAt();
    void SetLeaveResult(int ok, int32_t code);
    void Activate();

    MenuHeader header_;
    MenuHeader* given_ = nullptr;
    int32_t tag_ = 0;
    MenuFieldRec* records_ = nullptr;
    int32_t count_ = 0;
    std::vector<std::unique_ptr<MIF_Base>> fields_;
    std::vector<Offset> offsets_;
    int32_t current_ = -1;
    int32_t resultTag_ = MENU_NONE;
    int32_t resultCode_ = -1;
    int32_t countdown_ = 0;
    std::unique_ptr<Menu> child_;
    int32_t savedCursorX_ = 0;
    int32_t savedCursorY_ = 0;
};
