// The install wizard's window in FLTK: dialog template 102 ("Install", 294 by
// 167 dialog units, a unit 6/4 pixel across and 13/8 down) with its picture,
// separator, buttons and panel controls. dravel's main() runs it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "installer/install_wizard.h"

class Fl_Double_Window;
class Fl_Widget;
class Fl_Input;
class Fl_Progress;
class Fl_RGB_Image;

namespace installer_view {

// Dialog units to pixels.
constexpr int UnitX(int x) { return x * 6 / 4; }
constexpr int UnitY(int y) { return y * 13 / 8; }

class FltkWizardView : public installer::WizardView {
public:
    FltkWizardView();
    ~FltkWizardView() override;

    // The buttons go to dlg; the window shows at Run, which returns when the
    // dialog ends.
    void Attach(installer::CInstallDlg& dlg) { dlg_ = &dlg; }
    void Run();

    void SetVisible(int id, bool shown) override;
    void SetEnabled(int id, bool enabled) override;
    void SetText(int id, const std::string& text) override;
    std::string GetText(int id) override;
    void SetChecked(int id, bool checked) override;
    bool IsChecked(int id) override;
    void SetProgress(int position) override;
    void Flush() override;
    std::optional<std::string> BrowseFolder(const std::string& start) override;
    void ShowMessage(const std::string& caption, const std::string& text) override;
    void Close() override;

private:
    Fl_Widget* Control(int id);
    static void OnButton(Fl_Widget* w, void* data);

    std::unique_ptr<Fl_Double_Window> window_;
    std::unique_ptr<Fl_RGB_Image> picture_;
    std::unique_ptr<Fl_RGB_Image> icon_;
    std::map<int, Fl_Widget*> controls_;
    Fl_Input* edit_ = nullptr;
    Fl_Progress* progress_ = nullptr;
    installer::CInstallDlg* dlg_ = nullptr;
};

} // namespace installer_view
