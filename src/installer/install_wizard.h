// The install wizard `CInstallDlg`: it loads the script, shows its five pages
// through a `WizardView` (the FLTK window, or a recording view in tests) and
// steps through the chosen item's commands, whose working part it leaves to
// an `InstallCommands` (install_commands.h, or a recording runner in tests).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "installer/install_script.h"

namespace installer {

// The controls of dialog template 102, by id.
enum ControlId : int {
    kIdCancel = 2,
    kIdDirectoryEdit = 1000,
    kIdBack = 1001,
    kIdDirectoryLabel = 1002,
    kIdNext = 1007,
    kIdFinish = 1008,
    kIdDescription = 1010,
    kIdBrowse = 1011,
    kIdGroupBox = 1012,
    kIdOption0 = 1013, // to 1019
    kIdTitle = 1021,
    kIdProgress = 1024,
    kIdCopyingLabel = 1025,
    kIdMessage = 1026,
    kIdDirectX = 1027,
};
constexpr int kOptionCount = 7;
constexpr int kProgressMax = 10000;

// What the wizard needs of its window. Texts are UTF-8.
class WizardView {
public:
    virtual ~WizardView() = default;
    virtual void SetVisible(int id, bool shown) = 0;
    virtual void SetEnabled(int id, bool enabled) = 0;
    // The text of a static, the edit box or a button's caption.
    virtual void SetText(int id, const std::string& text) = 0;
    virtual std::string GetText(int id) = 0;
    // Option buttons and the check box.
    virtual void SetChecked(int id, bool checked) = 0;
    virtual bool IsChecked(int id) = 0;
    virtual void SetProgress(int position) = 0; // 0 to kProgressMax
    // Redraws what changed at once; no events are handled (a command runs).
    virtual void Flush() = 0;
    // A folder chosen by the user, starting at start; nullopt when cancelled.
    virtual std::optional<std::string> BrowseFolder(const std::string& start) = 0;
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
    // The dialog has ended: the window closes.
    virtual void Close() = 0;
};

class CInstallDlg;

// The working commands and the already-installed check.
class InstallCommands {
public:
    virtual ~InstallCommands() = default;
    // true when an earlier installation ended this one (its program may have
    // been started).
    virtual bool CheckInstalled(const std::string& markerPath, const std::string& programPath, uint8_t flags) = 0;
    virtual void CreateStartMenuGroup(CInstallDlg& dlg, const COMMAND& command) = 0;
    virtual void RunProgram(CInstallDlg& dlg, const std::string& commandLine) = 0;
    virtual void CopyArchive(CInstallDlg& dlg, const std::string& name) = 0;
    virtual void ChangeDirectory(CInstallDlg& dlg, const std::string& directory) = 0;
    virtual void WriteMarkerFile(CInstallDlg& dlg, const std::string& path, const std::string& text) = 0;
    // Above 0 would ask for a restart.
    virtual int RunDirectXSetup(CInstallDlg& dlg) = 0;
};

enum class StepMode { Next, Finish };

// The wizard's own short English texts.
namespace texts {
inline constexpr const char* kCaption = "Install";
inline constexpr const char* kBack = "< &Back";
inline constexpr const char* kNext = "&Next >";
inline constexpr const char* kFinish = "&Finish";
inline constexpr const char* kCancel = "&Cancel";
inline constexpr const char* kDirectXOffer = "The game can install the DirectX drivers it needs.";
inline constexpr const char* kDirectXBox = "Install DirectX";
inline constexpr const char* kCopying = "Copying";
inline constexpr const char* kMenuEntries = "Adding the game to the applications menu.";
} // namespace texts

// A default directory "X:\rest" or "\rest" of a directory page, as offered on
// this machine: home/rest. Others are offered as they stand.
std::string OfferedDirectory(std::string_view scriptDefault, std::string_view home);

class CInstallDlg {
public:
    CInstallDlg(WizardView& view, InstallCommands& commands);

    // Loads "install.dat" of the current directory and shows the item choice;
    // ends the dialog when the script is missing or refused (a message says
    // why) or an earlier installation took over. Returns whether the wizard
    // runs.
    bool OnInitDialog();
    bool LoadInstallScript();
    // The same over the script's bytes.
    bool LoadInstallScript(std::span<const uint8_t> bytes);

    void DoDataExchange(bool fromControls);
    void OnNext();
    void OnPrev();
    void OnFinish();
    void OnOption(int n);
    void OnBrowse();
    void OnCancel();

    void ShowItemChoicePage();
    void ShowDirectoryPage(const COMMAND& command);
    void ShowCopyingPage();
    void ShowMessagePage(const std::string& text);
    void ShowDirectXPage();

    bool StepScriptForward(StepMode mode);
    bool StepScriptBack();

    // What the commands use.
    bool ExpandVariables(std::string_view text, std::string& output) const;
    const std::string& Variable(int n) const { return variables_[n]; }
    void SetVariable(int n, std::string value) { variables_[n] = std::move(value); }
    int CurrentVariableNumber() const { return currentVariable_; }
    const std::string& InstallationDirectory() const { return variables_[currentVariable_]; }
    WizardView& View() { return view_; }

    int PageCount() const { return pageCount_; }
    int CommandPosition() const { return commandPosition_; }
    int SelectedItem() const { return selectedItem_; }
    bool InstallDirectX() const { return installDirectX_; }
    const std::vector<MENU_ITEM>& Items() const { return items_; }
    const std::string& MarkerPath() const { return markerPath_; }
    const std::string& ProgramPath() const { return programPath_; }
    const std::string& KeptText() const { return keptText_; }
    uint8_t Flags() const { return flags_; }

    void EndDialog() { ended_ = true; }
    bool Ended() const { return ended_; }

private:
    enum class Page { ItemChoice, Directory, Copying, Message, DirectX };
    void SetPage(Page page);
    void RunDirectXIfLeavingItsPage();
    const MENU_ITEM* Chosen() const;
    void CloseIfEnded();

    WizardView& view_;
    InstallCommands& commands_;
    std::string variables_[kVariableCount];
    int currentVariable_ = 0;
    int pageCount_ = 0;
    int commandPosition_ = 0;
    std::vector<MENU_ITEM> items_;
    std::string keptText_;
    std::string markerPath_;
    std::string programPath_;
    uint8_t flags_ = 0;
    int selectedItem_ = 0;
    bool installDirectX_ = true;
    bool ended_ = false;
};

} // namespace installer
