/*
 * Runs the installer's dialog: it loads the script, shows one page at a time and steps through the
 * chosen item's commands. The central state is commandPosition_, the index of the next command to
 * run, so the command of the page on screen is the one before it. The step functions return true
 * to go on and false to stop and wait for the user. DoDataExchange(true) must come before each
 * forward step, because it stores the choice, the check box and the directory text that the step
 * may use.
 */
#include "installer/install_wizard.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/dos_path.h"

namespace installer {
namespace {

// The reading loop stops soon after this size, so a huge file is not taken into memory whole.
constexpr size_t kScriptLimit = 16 * 1024 * 1024;

} // namespace

// With home "/home/u", "C:\GAMES\X\" becomes "/home/u/GAMES/X". A text with neither a drive and
// backslash nor a leading backslash is returned unchanged, so "C:GAMES" stays as it is.
std::string OfferedDirectory(std::string_view d, std::string_view home)
{
    std::string_view rest;
    if (d.size() >= 3 && d[1] == ':' && d[2] == '\\' &&
        ((d[0] >= 'A' && d[0] <= 'Z') || (d[0] >= 'a' && d[0] <= 'z')))
        rest = d.substr(3);
    else if (!d.empty() && d[0] == '\\')
        rest = d.substr(1);
    else
        return std::string(d);
    std::string out(home);
    while (!out.empty() && out.back() == '/') out.pop_back();
    out += '/';
    for (char c : rest) out += c == '\\' ? '/' : c;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

CInstallDlg::CInstallDlg(WizardView& view, InstallCommands& commands) : view_(view), commands_(commands) {}

// On failure the dialog is ended without showing a page. That includes the case where the program
// is already installed.
bool CInstallDlg::OnInitDialog()
{
    const bool loaded = LoadInstallScript();
    if (loaded) ShowItemChoicePage();
    else EndDialog();
    return loaded;
}

bool CInstallDlg::LoadInstallScript()
{
    const std::string path = platform::HostPath("install.dat");
    std::ifstream in(path, std::ios::binary);
    // A missing script ends the installer without a message.
    if (!in) return false;
    std::vector<uint8_t> bytes;
    char buffer[65536];
    while (in && bytes.size() <= kScriptLimit) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and sets the stream's fail state, but gcount still
        // tells how many bytes arrived.
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    if (in.bad()) return false;
    if (bytes.size() > kScriptLimit) {
        view_.ShowMessage(texts::kCaption, "install.dat cannot be used: it is too large.");
        return false;
    }
    return LoadInstallScript(bytes);
}

bool CInstallDlg::LoadInstallScript(std::span<const uint8_t> bytes)
{
    ScriptFile file(bytes);
    auto refuse = [&]() {
        // Drops the choices read so far, so a script with a fault further on does not leave a
        // partial list.
        items_.clear();
        view_.ShowMessage(texts::kCaption, "install.dat cannot be used: " + file.error() + ".");
        return false;
    };
    std::string unused;
    // The first text is read only to get past it.
    ReadLongString(file, unused, false);
    ReadLongString(file, markerPath_, false);
    // The program path and the two bytes after it are present only when there is a marker path.
    if (!markerPath_.empty()) {
        ReadLongString(file, programPath_, false);
        flags_ = file.Raw8();
        file.Raw8();
    }
    // Tested before CheckInstalled, which may delete the marker or start a program and must not
    // act on half-read values.
    if (!file.ok()) return refuse();
    if (!markerPath_.empty() && !programPath_.empty() && commands_.CheckInstalled(markerPath_, programPath_, flags_))
        return false;
    ReadLongString(file, keptText_, false);
    const uint16_t count = file.Raw16();
    if (file.ok() && count == 0) file.Fail("it offers no choice");
    if (!file.ok()) return refuse();
    items_.assign(count, MENU_ITEM{});
    for (MENU_ITEM& item : items_)
        if (!ReadMenuItem(item, file)) return refuse();
    return true;
}

// true copies the controls into the members, false the members into the controls; the button texts
// are set both ways. The edit box belongs to variables_[currentVariable_] even while it is hidden,
// so whoever changes currentVariable_ must also set the box.
void CInstallDlg::DoDataExchange(bool fromControls)
{
    if (fromControls) {
        // If no option is checked, selectedItem_ keeps its value.
        for (int n = 0; n < kOptionCount; ++n)
            if (view_.IsChecked(kIdOption0 + n)) selectedItem_ = n;
        installDirectX_ = view_.IsChecked(kIdDirectX);
        variables_[currentVariable_] = view_.GetText(kIdDirectoryEdit);
    } else {
        for (int n = 0; n < kOptionCount; ++n) view_.SetChecked(kIdOption0 + n, n == selectedItem_);
        view_.SetChecked(kIdDirectX, installDirectX_);
        view_.SetText(kIdDirectoryEdit, variables_[currentVariable_]);
    }
    view_.SetText(kIdBack, texts::kBack);
    view_.SetText(kIdNext, texts::kNext);
    view_.SetText(kIdFinish, texts::kFinish);
    view_.SetText(kIdCancel, texts::kCancel);
}

// Sets visibility from the page alone, whatever was shown before. The texts are left to the
// callers.
void CInstallDlg::SetPage(Page page)
{
    const bool choice = page == Page::ItemChoice;
    view_.SetVisible(kIdTitle, !choice);
    view_.SetVisible(kIdCopyingLabel, page == Page::Copying);
    view_.SetVisible(kIdProgress, page == Page::Copying);
    view_.SetVisible(kIdMessage, page == Page::Message);
    view_.SetVisible(kIdGroupBox, choice);
    view_.SetVisible(kIdDirectoryLabel, page == Page::Directory);
    view_.SetVisible(kIdDirectoryEdit, page == Page::Directory);
    view_.SetVisible(kIdBrowse, page == Page::Directory);
    view_.SetVisible(kIdDescription, page != Page::Message);
    for (int n = 0; n < kOptionCount; ++n)
        view_.SetVisible(kIdOption0 + n, choice && static_cast<size_t>(n) < items_.size());
    view_.SetVisible(kIdDirectX, page == Page::DirectX);
    view_.SetEnabled(kIdBack, !choice);
}

void CInstallDlg::ShowItemChoicePage()
{
    SetPage(Page::ItemChoice);
    for (int n = 0; n < kOptionCount && static_cast<size_t>(n) < items_.size(); ++n)
        view_.SetText(kIdOption0 + n, items_[static_cast<size_t>(n)].name);
    if (const MENU_ITEM* item = Chosen()) view_.SetText(kIdDescription, item->description);
    DoDataExchange(false);
}

void CInstallDlg::ShowDirectoryPage(const COMMAND& command)
{
    // OnNext has already stored the previous page's text under the old variable, so the switch
    // does not lose it.
    currentVariable_ = command.value;
    SetPage(Page::Directory);
    view_.SetText(kIdTitle, " ");
    view_.SetText(kIdDirectoryLabel, command.s1);
    std::string description = command.s2;
    FilterText(description);
    view_.SetText(kIdDescription, description);
    DoDataExchange(false);
    // The script's offer replaces the stored value that DoDataExchange has just put in the box, so
    // returning to this page shows the offer again. The variable takes the box's text at the next
    // DoDataExchange(true).
    const char* home = std::getenv("HOME");
    view_.SetText(kIdDirectoryEdit, OfferedDirectory(command.s3, home ? home : ""));
}

void CInstallDlg::ShowCopyingPage()
{
    SetPage(Page::Copying);
    view_.SetText(kIdTitle, " ");
    view_.SetProgress(0);
}

void CInstallDlg::ShowMessagePage(const std::string& text)
{
    SetPage(Page::Message);
    view_.SetText(kIdTitle, " ");
    // Filters a copy, as text may belong to the script's own command.
    std::string shown = text;
    FilterText(shown);
    view_.SetText(kIdMessage, shown);
}

void CInstallDlg::ShowDirectXPage()
{
    SetPage(Page::DirectX);
    view_.SetText(kIdTitle, " ");
    view_.SetText(kIdDescription, texts::kDirectXOffer);
    view_.SetText(kIdDirectX, texts::kDirectXBox);
    DoDataExchange(false);
}

// Null when the script has no items or the selection lies outside them; the step functions then
// stop.
const MENU_ITEM* CInstallDlg::Chosen() const
{
    if (selectedItem_ < 0 || static_cast<size_t>(selectedItem_) >= items_.size()) return nullptr;
    return &items_[static_cast<size_t>(selectedItem_)];
}

// The position moves past a command before it acts, so a page that stops the loop already has its
// command behind it. In Finish mode pages are passed over and the loop goes on.
bool CInstallDlg::StepScriptForward(StepMode mode)
{
    const MENU_ITEM* item = Chosen();
    if (!item || commandPosition_ < 0 || static_cast<size_t>(commandPosition_) >= item->commands.size())
        return false;
    const COMMAND& c = item->commands[static_cast<size_t>(commandPosition_)];
    const bool next = mode == StepMode::Next;
    switch (c.type) {
    case kCmdAskDirectory:
        ++commandPosition_;
        if (next) {
            ShowDirectoryPage(c);
            return false;
        } else {
            currentVariable_ = c.value;
            const char* home = std::getenv("HOME");
            variables_[currentVariable_] = OfferedDirectory(c.s3, home ? home : "");
            // OnFinish reads the box back into this variable at once; without this line the box's
            // old text would overwrite the offer.
            view_.SetText(kIdDirectoryEdit, variables_[currentVariable_]);
            return true;
        }
    case kCmdNothing:
        ++commandPosition_;
        return true;
    case kCmdStartMenuGroup:
        ++commandPosition_;
        commands_.CreateStartMenuGroup(*this, c);
        return true;
    case kCmdDirectXPage:
        ++commandPosition_;
        if (next) ShowDirectXPage();
        return !next;
    // Next carries on with the commands after this one, while Finish ends its loop here.
    case kCmdRunProgram:
        ++commandPosition_;
        commands_.RunProgram(*this, c.s1);
        EndDialog();
        return next;
    case kCmdMessagePage:
        ++commandPosition_;
        if (next) ShowMessagePage(c.s1);
        return !next;
    case kCmdCopyArchive:
        ++commandPosition_;
        commands_.CopyArchive(*this, c.s1);
        return true;
    case kCmdChangeDirectory:
        ++commandPosition_;
        commands_.ChangeDirectory(*this, c.s1);
        return true;
    case kCmdWriteMarker:
        ++commandPosition_;
        commands_.WriteMarkerFile(*this, c.s1, c.s2);
        return true;
    // The position is not advanced, so a further step stops at the same command again.
    default: // the stop command and unknown types
        return false;
    }
}

// Walks back to the previous page without undoing what the commands in between did. When it finds
// one, the position is raised again so that it points behind the page's command.
bool CInstallDlg::StepScriptBack()
{
    const MENU_ITEM* item = Chosen();
    // The position never drops below the first command.
    if (!item || commandPosition_ <= 0) return false;
    --commandPosition_;
    if (static_cast<size_t>(commandPosition_) >= item->commands.size()) return false;
    const COMMAND& c = item->commands[static_cast<size_t>(commandPosition_)];
    switch (c.type) {
    case kCmdAskDirectory:
        ShowDirectoryPage(c);
        ++commandPosition_;
        return false;
    case kCmdDirectXPage:
        ShowDirectXPage();
        ++commandPosition_;
        return false;
    case kCmdMessagePage:
        ShowMessagePage(c.s1);
        ++commandPosition_;
        return false;
    case kCmdNothing:
    case kCmdStartMenuGroup:
    case kCmdRunProgram:
    case kCmdCopyArchive:
    case kCmdChangeDirectory:
    case kCmdWriteMarker:
        return true;
    default:
        return false;
    }
}

// Looks at the command just passed. With Finish that command may be a DirectX page that was never
// shown; the box's state decides there as well. Needs DoDataExchange(true) first for
// installDirectX_.
void CInstallDlg::RunDirectXIfLeavingItsPage()
{
    const MENU_ITEM* item = Chosen();
    if (!item || commandPosition_ <= 0 || static_cast<size_t>(commandPosition_) > item->commands.size()) return;
    if (item->commands[static_cast<size_t>(commandPosition_ - 1)].type == kCmdDirectXPage && installDirectX_)
        commands_.RunDirectXSetup(*this); // never asks for a restart here
}

void CInstallDlg::CloseIfEnded()
{
    if (ended_) view_.Close();
}

void CInstallDlg::OnNext()
{
    if (ended_) return;
    // The item may have been changed on the choice page, so its commands start from the first.
    if (pageCount_ == 0) commandPosition_ = 0;
    DoDataExchange(true);
    RunDirectXIfLeavingItsPage();
    while (StepScriptForward(StepMode::Next)) DoDataExchange(true);
    ++pageCount_;
    CloseIfEnded();
}

void CInstallDlg::OnPrev()
{
    if (ended_ || pageCount_ <= 0) return; // Back is disabled on the item choice
    --pageCount_;
    // Steps over the command of the page on screen. With a message, a copy and a second message on
    // screen, the position goes from 3 to 2; StepScriptBack then passes the copy and shows the
    // first message, leaving 1. Next from there runs the copy again.
    if (commandPosition_ > 0) --commandPosition_;
    if (pageCount_ == 0) {
        commandPosition_ = 0;
        ShowItemChoicePage();
        return;
    }
    while (StepScriptBack()) {}
}

// Runs the remaining commands without stopping at pages; directories that were not asked for get
// the script's offer.
void CInstallDlg::OnFinish()
{
    if (ended_) return;
    do {
        DoDataExchange(true);
        RunDirectXIfLeavingItsPage();
    } while (StepScriptForward(StepMode::Finish));
    CloseIfEnded();
}

// Only the description follows the click; selectedItem_ changes at the next DoDataExchange(true).
void CInstallDlg::OnOption(int n)
{
    if (n >= 0 && static_cast<size_t>(n) < items_.size() && n < kOptionCount)
        view_.SetText(kIdDescription, items_[static_cast<size_t>(n)].description);
}

// A cancelled folder choice leaves the box as it was.
void CInstallDlg::OnBrowse()
{
    if (std::optional<std::string> folder = view_.BrowseFolder(view_.GetText(kIdDirectoryEdit)))
        view_.SetText(kIdDirectoryEdit, *folder);
}

void CInstallDlg::OnCancel()
{
    EndDialog();
    view_.Close();
}

bool CInstallDlg::ExpandVariables(std::string_view text, std::string& output) const
{
    // The namespace is needed because the member of the same name hides the free function.
    return installer::ExpandVariables(text, variables_, output);
}

} // namespace installer
