/*
 * Builds the wizard's window out of FLTK widgets and translates between them and control ids. The
 * constructor lays out the controls of all pages at once in a single window; pages come about by
 * showing and hiding them. Clicks travel from a widget's callback through the window's user data
 * to the attached CInstallDlg, which works on the window through the view's setters. Without a
 * dialog attached, button clicks do nothing and closing the window just hides it. Run holds the
 * event loop until the window is hidden.
 */
#include "installer_view/fltk_wizard_view.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_ask.H>
#include <FL/Fl_File_Chooser.H>

#include <cstdint>
#include <vector>

namespace installer_view {
namespace {

using namespace installer;

// Our own pictures: a craft over a dusk coast (130) and its small form (128).
std::vector<uint8_t> g_pictureBytes, g_iconBytes;

// Gives three bytes a pixel, row by row without padding, as Fl_RGB_Image reads them at depth 3.
// The craft is drawn last, over the landscape.
std::vector<uint8_t> DrawScene(int w, int h)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
            // The coast drops six pixels from left to right: at 32 by 32 it lies at row 17 in
            // column 0 and at row 23 in column 31.
            const int coast = h * 5 / 8 + (x * 7 / w) - 3;
            if (y < coast) { // sky, dark to amber
                p[0] = static_cast<uint8_t>(20 + 180 * y / h);
                p[1] = static_cast<uint8_t>(24 + 90 * y / h);
                p[2] = static_cast<uint8_t>(70 + 40 * y / h);
            } else if (x < w / 3 + (y - coast) / 2) { // land
                p[0] = 40; p[1] = static_cast<uint8_t>(70 + (x * 13 + y * 7) % 20); p[2] = 30;
            } else { // sea
                p[0] = 16; p[1] = 50; p[2] = static_cast<uint8_t>(90 + ((x + y * 3) % 9) * 3);
            }
            // The craft: an arrow head pointing up, in the upper middle.
            const int cx = w / 2, top = h / 5, len = h / 4;
            const int dy = y - top;
            if (dy >= 0 && dy < len) {
                // Half the width grows with the distance from the tip, to just under a fifth of w.
                // The last quarter leaves out the middle third, which makes the tail notch.
                const int half = dy * w / (5 * len);
                if (x >= cx - half && x <= cx + half && !(dy > len * 3 / 4 && x > cx - half / 3 && x < cx + half / 3)) {
                    p[0] = 210; p[1] = 214; p[2] = 220;
                }
            }
        }
    }
    return px;
}

// "@" draws a symbol in an FLTK label and "&" marks a shortcut on buttons:
// texts from the script are shown as they stand.
std::string Plain(const std::string& text, bool button)
{
    std::string out;
    for (char c : text) {
        if (c == '@') out += "@@";
        else if (c == '&' && button) out += "&&";
        else out += c;
    }
    return out;
}

Fl_Box* StaticText(int x, int y, int w, int h, bool centred)
{
    Fl_Box* b = new Fl_Box(UnitX(x), UnitY(y), UnitX(w), UnitY(h));
    b->box(FL_NO_BOX);
    b->align(FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP | FL_ALIGN_TOP | (centred ? FL_ALIGN_CENTER : FL_ALIGN_LEFT));
    return b;
}

} // namespace

FltkWizardView::FltkWizardView()
{
    // Widgets take over the default size when they are made, so this has to precede the window and
    // its controls.
    FL_NORMAL_SIZE = 11;
    Fl::scheme("base");
    Fl::visible_focus(1);
    window_ = std::make_unique<Fl_Double_Window>(UnitX(294), UnitY(167), texts::kCaption);
    window_->user_data(this);
    // Handles the window manager's close button and Escape, which thus count as Cancel. The data
    // passed last also becomes the window's user data, and OnButton depends on finding the view
    // there.
    window_->callback([](Fl_Widget*, void* self) {
        auto* view = static_cast<FltkWizardView*>(self);
        if (view->dlg_) view->dlg_->OnCancel();
        else view->Close();
    }, this);

    // FLTK images refer to the pixel bytes without copying them, so the vectors must stay
    // unchanged while the images are in use. Four pixels less than the box leave room for its
    // frame.
    g_pictureBytes = DrawScene(UnitX(130) - 4, UnitY(130) - 4);
    picture_ = std::make_unique<Fl_RGB_Image>(g_pictureBytes.data(), UnitX(130) - 4, UnitY(130) - 4, 3);
    g_iconBytes = DrawScene(32, 32);
    icon_ = std::make_unique<Fl_RGB_Image>(g_iconBytes.data(), 32, 32, 3);
    window_->icon(icon_.get());

    // From here to end(), each widget made becomes a child of the window and is deleted with it;
    // the pointers kept in controls_ own nothing.
    Fl_Box* picture = new Fl_Box(UnitX(5), UnitY(5), UnitX(130), UnitY(130));
    picture->box(FL_DOWN_BOX);
    picture->image(picture_.get());
    Fl_Box* separator = new Fl_Box(UnitX(5), UnitY(145), UnitX(285), 1);
    separator->box(FL_FLAT_BOX);
    separator->color(FL_BLACK);

    auto button = [&](int id, int x, int y, int w, int h, const char* caption) {
        Fl_Button* b = new Fl_Button(UnitX(x), UnitY(y), UnitX(w), UnitY(h));
        b->copy_label(caption);
        b->callback(OnButton, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
        controls_[id] = b;
        return b;
    };
    button(kIdBack, 32, 150, 50, 14, texts::kBack);
    button(kIdNext, 92, 150, 50, 14, texts::kNext);
    button(kIdFinish, 152, 150, 50, 14, texts::kFinish);
    button(kIdCancel, 212, 150, 50, 14, texts::kCancel);

    controls_[kIdTitle] = StaticText(140, 5, 135, 10, false);
    controls_[kIdMessage] = StaticText(140, 20, 150, 40, true);
    controls_[kIdDirectoryLabel] = StaticText(140, 40, 55, 8, false);
    edit_ = new Fl_Input(UnitX(140), UnitY(50), UnitX(105), UnitY(12));
    controls_[kIdDirectoryEdit] = edit_;
    button(kIdBrowse, 250, 49, 40, 14, "Browse...");
    controls_[kIdCopyingLabel] = StaticText(140, 80, 145, 8, false);
    progress_ = new Fl_Progress(UnitX(140), UnitY(90), UnitX(150), UnitY(9));
    progress_->minimum(0);
    progress_->maximum(kProgressMax);
    progress_->selection_color(FL_DARK_BLUE);
    controls_[kIdProgress] = progress_;
    controls_[kIdDescription] = StaticText(140, 105, 150, 30, true);
    Fl_Box* group = new Fl_Box(UnitX(140), UnitY(5), UnitX(150), UnitY(85));
    group->box(FL_ENGRAVED_FRAME);
    controls_[kIdGroupBox] = group;
    for (int n = 0; n < kOptionCount; ++n) {
        Fl_Round_Button* b = new Fl_Round_Button(UnitX(145), UnitY(15 + 10 * n), UnitX(135), UnitY(10));
        // Radio buttons exclude one another within their parent, so all options sit directly in
        // the window. Those after the second start hidden.
        b->type(FL_RADIO_BUTTON);
        b->callback(OnButton, reinterpret_cast<void*>(static_cast<intptr_t>(kIdOption0 + n)));
        controls_[kIdOption0 + n] = b;
        if (n >= 2) b->hide();
    }
    Fl_Check_Button* check = new Fl_Check_Button(UnitX(142), UnitY(60), UnitX(100), UnitY(10));
    controls_[kIdDirectX] = check;
    window_->end();

    // As the template has them at start.
    for (int id : {kIdTitle, kIdMessage, kIdDirectoryLabel, kIdDirectoryEdit, kIdBrowse, kIdCopyingLabel,
                   kIdProgress})
        controls_[id]->hide();
}

FltkWizardView::~FltkWizardView() = default;

void FltkWizardView::Run()
{
    window_->set_modal();
    window_->show();
    while (window_->shown()) Fl::wait();
}

Fl_Widget* FltkWizardView::Control(int id)
{
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void FltkWizardView::OnButton(Fl_Widget* w, void* data)
{
    auto* view = static_cast<FltkWizardView*>(w->window()->user_data());
    if (!view->dlg_) return;
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(data));
    CInstallDlg& dlg = *view->dlg_;
    switch (id) {
    case kIdBack: dlg.OnPrev(); break;
    case kIdNext: dlg.OnNext(); break;
    case kIdFinish: dlg.OnFinish(); break;
    case kIdCancel: dlg.OnCancel(); break;
    case kIdBrowse: dlg.OnBrowse(); break;
    default:
        if (id >= kIdOption0 && id < kIdOption0 + kOptionCount) dlg.OnOption(id - kIdOption0);
    }
}

void FltkWizardView::SetVisible(int id, bool shown)
{
    if (Fl_Widget* w = Control(id)) {
        if (shown) w->show();
        else w->hide();
    }
    // The statics draw no background, so the whole window is redrawn to clear what a hidden one
    // left.
    window_->redraw();
}

void FltkWizardView::SetEnabled(int id, bool enabled)
{
    if (Fl_Widget* w = Control(id)) {
        if (enabled) w->activate();
        else w->deactivate();
    }
}

void FltkWizardView::SetText(int id, const std::string& text)
{
    if (id == kIdDirectoryEdit) {
        edit_->value(text.c_str());
        return;
    }
    Fl_Widget* w = Control(id);
    if (!w) return;
    // The wizard's own captions keep "&" as a shortcut mark, as in "&Next >". Other texts go
    // through Plain, which doubles "&" just for option buttons and the check box. copy_label keeps
    // its own copy, so a temporary string will do.
    const bool ours = id == kIdBack || id == kIdNext || id == kIdFinish || id == kIdCancel || id == kIdBrowse;
    const bool button = id == kIdDirectX || (id >= kIdOption0 && id < kIdOption0 + kOptionCount);
    w->copy_label(ours ? text.c_str() : Plain(text, button).c_str());
    window_->redraw();
}

std::string FltkWizardView::GetText(int id)
{
    if (id == kIdDirectoryEdit) return edit_->value();
    Fl_Widget* w = Control(id);
    return w && w->label() ? w->label() : "";
}

void FltkWizardView::SetChecked(int id, bool checked)
{
    // An unknown id or a control that is no button is passed over. setonly also turns off the
    // other radio buttons of the window, which value does not.
    if (auto* b = dynamic_cast<Fl_Button*>(Control(id))) {
        if (checked && b->type() == FL_RADIO_BUTTON) b->setonly();
        else b->value(checked ? 1 : 0);
    }
}

bool FltkWizardView::IsChecked(int id)
{
    auto* b = dynamic_cast<Fl_Button*>(Control(id));
    return b && b->value() != 0;
}

void FltkWizardView::SetProgress(int position) { progress_->value(static_cast<float>(position)); }

void FltkWizardView::Flush() { Fl::flush(); }

std::optional<std::string> FltkWizardView::BrowseFolder(const std::string& start)
{
    const char* picked = fl_dir_chooser("Choose a folder", start.empty() ? nullptr : start.c_str(), 0);
    if (!picked) return std::nullopt;
    // Copied at once because the chooser's text lies in storage it reuses. Trailing slashes go,
    // but a lone "/" stays: "/home/a/" gives "/home/a".
    std::string folder = picked;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void FltkWizardView::ShowMessage(const std::string& caption, const std::string& text)
{
    fl_message_title(caption.c_str());
    // "%s" keeps percent signs in the text from being read as format codes; the title set above
    // holds for this one message.
    fl_alert("%s", text.c_str());
}

void FltkWizardView::Close() { window_->hide(); }

} // namespace installer_view
