// Menu fields (`MIF_*`): the behaviour of one record of a menu table (label,
// button, choice, bar, editable text, key binding, action). The menu makes one
// per record with CreateMenuField and calls the virtual operations below; the
// field owns the item that shows it and keeps its value in its record, where
// the menu's owner reads it back. EditLine is the blocking one-line editor the
// film library and the data room use outside any menu.
#pragma once

#include "frontend/menus/menu_items.h"
#include "frontend/menus/menu_types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class TextPattern;

// Formatted values keep 47 characters; the text saved before an edit 79.
constexpr int kMenuValueMax = 47;
constexpr int kSavedEditTextMax = 79;

class MIF_Base {
public:
    MIF_Base(int32_t fieldIndex, MenuHeader* header, MenuFieldRec* record, int32_t tag);
    virtual ~MIF_Base() = default;
    MIF_Base(const MIF_Base&) = delete;
    MIF_Base& operator=(const MIF_Base&) = delete;

    virtual void Build() = 0;
    virtual void Show();
    virtual void Hide();
    virtual void MoveTo(int32_t x, int32_t y);
    virtual void Refresh();
    // Nonzero lets the menu carry out the record's mode.
    virtual int Activate() = 0;
    // Nonzero when the field took the key.
    virtual int OnKey(int32_t key) = 0;
    virtual int IsStatic() = 0;
    virtual void Select();
    // 0 refuses to give up the selection.
    virtual int Deselect();
    virtual void UpdateValue() {}
    virtual int32_t GetWidth();
    virtual int32_t GetHeight();

    MI_I_Base* Item() const { return item_.get(); }
    MenuFieldRec* Record() const { return record_; }

protected:
    // The header's notify callback with this field; 1 without one.
    int Notify(int32_t event);
    void ShowText(const char* text);

    std::unique_ptr<MI_I_Base> item_;
    int32_t index_;
    int32_t tag_;
    MenuHeader* header_;
    MenuFieldRec* record_;
};

class MIF_Static : public MIF_Base {
public:
    using MIF_Base::MIF_Base;
    void Build() override;
    int Activate() override { return 0; }
    int OnKey(int32_t) override { return 0; }
    int IsStatic() override { return 1; }
    void UpdateValue() override;
};

class MIF_Button : public MIF_Base {
public:
    using MIF_Base::MIF_Base;
    void Build() override;
    int Activate() override { return 1; }
    int OnKey(int32_t) override { return 0; }
    int IsStatic() override { return 0; }
    void UpdateValue() override;
};

class MIF_Action : public MIF_Button {
public:
    using MIF_Button::MIF_Button;
};

class MIF_Choice : public MIF_Base {
public:
    using MIF_Base::MIF_Base;
    void Build() override;
    int Activate() override;
    int OnKey(int32_t key) override;
    int IsStatic() override { return 0; }
    void UpdateValue() override;
    // "%s %s": the label and the current value's text (the nearest one when
    // the value lies outside the list).
    std::string FormatValue() const;
};

class MIF_Bar : public MIF_Base {
public:
    using MIF_Base::MIF_Base;
    void Build() override;
    int Activate() override;
    int OnKey(int32_t key) override;
    int IsStatic() override { return 0; }
    void UpdateValue() override;
    // The label, a blank, value cells 0x7F and the rest of the count - 1
    // cells 0x7E.
    std::string FormatValue() const;
};

class MIF_InputString : public MIF_Base {
public:
    using MIF_Base::MIF_Base;
    void Build() override;
    int Activate() override;
    int OnKey(int32_t key) override;
    int IsStatic() override { return 0; }
    int Deselect() override;
    void UpdateValue() override;

    bool Editing() const { return editing_; }

private:
    // The most characters the text may hold: param - 1, and what the buffer
    // holds with the cursor and the terminator.
    int32_t Limit() const;
    size_t Length() const;

    bool editing_ = false;
    bool firstKey_ = false;
    char saved_[kSavedEditTextMax + 1] = {};
};

class MIF_ScanCode : public MIF_Base {
public:
    using MIF_Base::MIF_Base;
    void Build() override;
    void Refresh() override;
    int Activate() override;
    int OnKey(int32_t key) override;
    int IsStatic() override { return 0; }
    int Deselect() override;
    void UpdateValue() override;
    // The key's name (text-table string 22 for 0xFF), after the label when
    // there is one.
    std::string FormatValue() const;

    bool Waiting() const { return waiting_; }

private:
    bool waiting_ = false;
    int32_t savedKey_ = 0;
};

// The field of the record's kind (any unknown kind is a label), built.
std::unique_ptr<MIF_Base> CreateMenuField(int32_t fieldIndex, MenuHeader* header, MenuFieldRec* record,
                                          int32_t tag);

// EditLine flags.
enum : uint32_t {
    kEditNoBlanks = 1,      // no space
    kEditRestricted = 2,    // Latin only, restricted characters
    kEditNoLayoutSwitch = 4, // Caps Lock does not switch the layout
    kEditNationalFirst = 8, // start in the national layout
};
constexpr int kEditLineTextMax = 78;

// Edits the pattern's text until Enter (with a text: 1) or Esc (0, the
// starting text shown again). Each pass redraws the sprite system; the cursor
// blinks whenever the blink word has reached 4.
int EditLine(TextPattern* pattern, VSS_System* sprites, std::atomic<int32_t>* blink, int32_t maxWidth,
             int32_t maxChars, uint32_t flags);
