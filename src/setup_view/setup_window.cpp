/*
 * Puts the setup dialog and its sound test on screen with FLTK. Build turns the layout table into
 * widgets filed by id; the dialog's logic reads and writes them through the SetupView overrides,
 * while button clicks and the close box travel back to it through Command. Each window runs its
 * own Fl::wait loop until it is hidden, so EndDialog and End work by hiding. Tasks from the
 * mixer's thread enter through PostToLoop and run inside those loops.
 */
#include "setup_view/setup_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "setup/setup_dialog.h"
#include "setup/setup_layout.h"
#include "setup/test_fx.h"

namespace {

constexpr int kLabelSize = 12;

// A task handed to the window thread's loop; safe from any thread once the
// loop holds FLTK's lock.
void RunPostedTask(void* data)
{
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    (*task)();
}

// The task moves to the heap because it must outlast this call: the loop runs it later on its own
// thread, and RunPostedTask frees it.
void PostToLoop(std::function<void()> task) { Fl::awake(RunPostedTask, new std::function<void()>(std::move(task))); }

// Centres a window of w x h on the screen the pointer is on (the first one
// without a pointer).
void Centre(Fl_Window& window)
{
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    window.position(sx + (sw - window.w()) / 2, sy + (sh - window.h()) / 2);
}

// The object serves one Run. fx_ is given *this before text_ exists, which works because TestFx
// first calls the view in Opened, and Run makes that call once the constructor is done.
class FltkTestFxWindow : public TestFxView {
public:
    FltkTestFxWindow(const std::vector<uint8_t>& sample, bool swap, Fl_Window* parent)
        : window_(DialogUnitsToPixelsX(kTestFxWidthUnits), DialogUnitsToPixelsY(kTestFxHeightUnits), kTestFxCaption),
          fx_(*this, PostToLoop, sample, swap)
    {
        const DialogRect r = DialogRectToPixels({10, 10, 110, 8});
        text_ = new Fl_Box(r.x, r.y, r.w, r.h);
        text_->labelsize(kLabelSize);
        text_->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
        window_.end();
        window_.set_modal();
        window_.callback([](Fl_Widget*, void* self) { static_cast<FltkTestFxWindow*>(self)->CloseBox(); }, this);
        if (parent) {
            window_.position(parent->x() + (parent->w() - window_.w()) / 2,
                             parent->y() + (parent->h() - window_.h()) / 2);
        } else {
            Centre(window_);
        }
    }

    void Run()
    {
        fx_.Opened();
        window_.show();
        // This follows show() because a play that cannot start calls End at once; hiding the
        // window before it was shown would leave it open with nothing to end it.
        fx_.Shown();
        while (window_.shown()) Fl::wait();
    }

    void SetText(const std::string& text) override { text_->copy_label(Cp866ToUtf8(text).c_str()); }
    void End(int) override { window_.hide(); }

private:
    void CloseBox()
    {
        // Closed stops the voice and marks the test ended, so a finish event still queued in the
        // loop changes nothing. It does not call End, hence the hide here.
        fx_.Closed();
        window_.hide();
    }

    // Members are destroyed from the last up: fx_ goes first, stopping its voice and cutting off
    // posted tasks while the window is still there.
    Fl_Double_Window window_;
    Fl_Box* text_ = nullptr;
    TestFx fx_;
};

class FltkSetupView : public SetupView {
public:
    FltkSetupView()
        : window_(DialogUnitsToPixelsX(kSetupDialogWidthUnits), DialogUnitsToPixelsY(kSetupDialogHeightUnits),
                  kSetupCaption)
    {
        // A new FLTK window is the current group, so each widget Build makes becomes its child and
        // is deleted with it; end() stops that.
        for (const SetupControl& c : SetupControls()) Build(c);
        window_.end();
        // Closing the window only sends the cancel command; hiding it is left to the dialog's
        // logic, through EndDialog.
        window_.callback([](Fl_Widget*, void* self) { static_cast<FltkSetupView*>(self)->Command(kIdCancel); }, this);
        Centre(window_);
    }

    void Attach(SetupDialog* dialog) { dialog_ = dialog; }

    int Run()
    {
        window_.show();
        while (window_.shown()) Fl::wait();
        return result_;
    }

    void SetText(int id, const std::string& text) override
    {
        const std::string utf8 = Cp866ToUtf8(text);
        if (id == kIdPilotBox) {
            pilot_->value(utf8.c_str());
            // The menu entry equal to the text is marked too. size() counts the closing entry, so
            // with three names it is 4 and the loop reads 0 to 2; of equal names the last wins.
            const Fl_Menu_Item* items = pilot_->menubutton()->menu();
            for (int i = 0; items && i < pilot_->menubutton()->size() - 1; ++i) {
                if (items[i].label() && utf8 == items[i].label()) pilot_->menubutton()->value(i);
            }
        } else if (id == kIdExtraOptions) {
            options_->value(utf8.c_str());
        } else if (Fl_Widget* w = Find(id)) {
            w->copy_label(utf8.c_str());
            w->redraw();
        }
    }

    std::string Text(int id) override
    {
        if (id == kIdPilotBox) return Utf8ToCp866(pilot_->value() ? pilot_->value() : "");
        if (id == kIdExtraOptions) return Utf8ToCp866(options_->value() ? options_->value() : "");
        Fl_Widget* w = Find(id);
        return w && w->label() ? Utf8ToCp866(w->label()) : std::string();
    }

    void SetChoices(int id, const std::vector<std::string>& items) override
    {
        Fl_Menu_* menu = id == kIdPilotBox ? static_cast<Fl_Menu_*>(pilot_->menubutton()) : drives_;
        if (!menu) return;
        menu->clear();
        for (const std::string& item : items) {
            // Added under a one-letter label, then renamed to the text as it
            // stands, so a '/' or '&' in a pilot's name is not read as a
            // submenu or a shortcut.
            const int index = menu->add("x", 0, nullptr, nullptr, 0);
            menu->replace(index, Cp866ToUtf8(item).c_str());
        }
    }

    void SetSelection(int id, int index) override
    {
        if (id == kIdDriveList) drives_->value(index);
    }
    int Selection(int id) override { return id == kIdDriveList ? drives_->value() : -1; }

    void SetChecked(int id, bool on) override
    {
        // Unlike a click, value() leaves the other radio buttons as they are, so a caller choosing
        // one must clear the rest. An id that is no button is ignored.
        if (auto* b = dynamic_cast<Fl_Button*>(Find(id))) b->value(on ? 1 : 0);
    }
    bool IsChecked(int id) override
    {
        auto* b = dynamic_cast<Fl_Button*>(Find(id));
        return b && b->value() != 0;
    }

    void Enable(int id, bool on) override
    {
        if (Fl_Widget* w = Find(id)) {
            if (on)
                w->activate();
            else
                w->deactivate();
        }
    }

    void PostCommand(int id) override
    {
        // The command runs from the event loop, after the caller has returned, and the view must
        // still exist then. The timeout takes one pointer, so both values travel in a pair that
        // the handler frees.
        auto* posted = new std::pair<FltkSetupView*, int>(this, id);
        Fl::add_timeout(0.0, [](void* data) {
            std::unique_ptr<std::pair<FltkSetupView*, int>> p(static_cast<std::pair<FltkSetupView*, int>*>(data));
            p->first->Command(p->second);
        }, posted);
    }

    void ShowMessage(const std::string& caption, const std::string& text) override
    {
        fl_message_title(caption.c_str());
        fl_message("%s", text.c_str());
    }

    void RunTestFx(const std::vector<uint8_t>& sample, bool swapChannels) override
    {
        FltkTestFxWindow fx(sample, swapChannels, &window_);
        fx.Run();
    }

    void EndDialog(int result) override
    {
        result_ = result;
        window_.hide();
    }

private:
    void Command(int id)
    {
        // Commands are dropped until Attach, since the view has to exist before the dialog that
        // takes it by reference.
        if (dialog_) dialog_->Command(id);
    }

    static void OnCommand(Fl_Widget* w, void* self)
    {
        auto* view = static_cast<FltkSetupView*>(self);
        for (const auto& [id, widget] : view->widgets_) {
            if (widget == w) {
                view->Command(id);
                return;
            }
        }
    }

    Fl_Widget* Find(int id)
    {
        auto it = widgets_.find(id);
        return it == widgets_.end() ? nullptr : it->second;
    }

    void Build(const SetupControl& c)
    {
        DialogRect r = DialogRectToPixels(c.units);
        // FLTK draws a drop-down's height as its closed field and opens the list separately, so
        // the layout's height is replaced.
        if (c.kind == ControlKind::PilotCombo || c.kind == ControlKind::DriveList)
            r.h = DialogUnitsToPixelsY(kDropDownFieldHeightUnits);
        Fl_Widget* w = nullptr;
        switch (c.kind) {
        case ControlKind::Static:
        case ControlKind::CentredStatic: {
            // A static paints its whole rectangle, over a group box's frame too.
            auto* box = new Fl_Box(FL_FLAT_BOX, r.x, r.y, r.w, r.h, nullptr);
            box->align(FL_ALIGN_INSIDE | (c.kind == ControlKind::Static ? FL_ALIGN_LEFT | FL_ALIGN_TOP : FL_ALIGN_CENTER));
            if (c.kind == ControlKind::CentredStatic) box->labelfont(FL_HELVETICA_BOLD);
            w = box;
            break;
        }
        case ControlKind::GroupBox:
            w = new Fl_Box(FL_ENGRAVED_FRAME, r.x, r.y, r.w, r.h, nullptr);
            break;
        case ControlKind::PilotCombo:
            pilot_ = new Fl_Input_Choice(r.x, r.y, r.w, r.h);
            pilot_->textsize(kLabelSize);
            pilot_->input()->maximum_size(31);
            w = pilot_;
            break;
        case ControlKind::DriveList:
            drives_ = new Fl_Choice(r.x, r.y, r.w, r.h);
            drives_->textsize(kLabelSize);
            w = drives_;
            break;
        case ControlKind::RadioButton:
        case ControlKind::CheckButton:
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            Fl_Button* b = c.kind == ControlKind::DefaultButton ? new Fl_Return_Button(r.x, r.y, r.w, r.h)
                                                                : new Fl_Button(r.x, r.y, r.w, r.h);
            // On a click FLTK clears the other radio buttons of the same parent. All are children
            // of the window, whatever group box surrounds them, so they form one set.
            if (c.kind == ControlKind::RadioButton) b->type(FL_RADIO_BUTTON);
            if (c.kind == ControlKind::CheckButton) b->type(FL_TOGGLE_BUTTON);
            if (c.kind == ControlKind::Button || c.kind == ControlKind::DefaultButton) {
                b->callback(OnCommand, this);
            }
            w = b;
            break;
        }
        case ControlKind::Edit:
            options_ = new Fl_Input(r.x, r.y, r.w, r.h);
            options_->textsize(kLabelSize);
            options_->maximum_size(static_cast<int>(kExtraOptionsMax));
            w = options_;
            break;
        }
        // w is used unchecked, so a new kind of control needs a case above that sets it.
        w->labelsize(kLabelSize);
        if (c.text && *c.text) w->copy_label(Cp866ToUtf8(c.text).c_str());
        if (c.id != kIdNone) widgets_[c.id] = w;
    }

    Fl_Double_Window window_;
    std::map<int, Fl_Widget*> widgets_;
    Fl_Input_Choice* pilot_ = nullptr;
    Fl_Choice* drives_ = nullptr;
    Fl_Input* options_ = nullptr;
    SetupDialog* dialog_ = nullptr;
    int result_ = 2;
};

} // namespace

int SetupWinMain(int argc, char** argv)
{
    Fl::lock();  // lets the mixer's thread post the sound test's steps
    FltkSetupView view;
    // Declared after the view it refers to, the dialog is destroyed first. Attach then completes
    // the link before the loop can deliver a command.
    SetupDialog dialog(view, SystemSetupDevices());
    view.Attach(&dialog);
    dialog.Start();
    (void)argc;
    (void)argv;
    (void)view.Run();
    return 0;
}
