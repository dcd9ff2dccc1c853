// A wizard view without a window: it keeps every control's state and logs
// what the wizard did, and fakes of the working commands and the program
// launcher that log their calls.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "installer/install_commands.h"
#include "installer/install_wizard.h"

namespace vorn::test {

// An id that was never set up gets these defaults on first use, even when it is only read:
// visible, enabled, unchecked and without text.
struct ControlState {
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    std::string text;
};

// Holds the controls in a map by id, which both the wizard's calls and the test's questions go
// through. Nothing is drawn and no call waits for a user; the test sets browseAnswer beforehand
// and reads the logs afterwards.
class RecordingWizardView : public installer::WizardView {
public:
    RecordingWizardView()
    {
        using namespace installer;
        // Shown at start as the dialog template has them.
        for (int id : {kIdTitle, kIdMessage, kIdDirectoryLabel, kIdDirectoryEdit, kIdBrowse, kIdCopyingLabel,
                       kIdProgress})
            controls[id].visible = false;
        // Options 0 and 1 stay visible; the loop hides those from 2 on.
        for (int n = 2; n < kOptionCount; ++n) controls[kIdOption0 + n].visible = false;
    }

    void SetVisible(int id, bool shown) override { controls[id].visible = shown; }
    void SetEnabled(int id, bool enabled) override { controls[id].enabled = enabled; }
    void SetText(int id, const std::string& text) override { controls[id].text = text; }
    std::string GetText(int id) override { return controls[id].text; }
    void SetChecked(int id, bool checked) override
    {
        using namespace installer;
        // Options behave as one radio group: checking one first clears the whole group. Unchecking
        // touches only the control named, so the group can end up with none chosen.
        if (checked && id >= kIdOption0 && id < kIdOption0 + kOptionCount)
            for (int n = 0; n < kOptionCount; ++n) controls[kIdOption0 + n].checked = false;
        controls[id].checked = checked;
    }
    bool IsChecked(int id) override { return controls[id].checked; }
    void SetProgress(int position) override
    {
        progress = position;
        // The log keeps each position in order, repeats included, while progress holds just the
        // latest.
        progressLog.push_back(position);
    }
    void Flush() override { ++flushes; }
    std::optional<std::string> BrowseFolder(const std::string& start) override
    {
        // The start folder is kept so a test can check what the wizard proposed. An unset
        // browseAnswer is returned as no folder.
        browsedFrom = start;
        return browseAnswer;
    }
    void ShowMessage(const std::string& caption, const std::string& text) override
    {
        messages.push_back(caption + ": " + text);
    }
    // Only the flag changes; the controls and logs remain readable afterwards.
    void Close() override { closed = true; }

    // The user's hand: picks an option as a click would.
    void Choose(int n) { SetChecked(installer::kIdOption0 + n, true); }
    bool Visible(int id) { return controls[id].visible; }
    // The reference points at the live control, so a later SetText shows through it.
    const std::string& Text(int id) { return controls[id].text; }

    std::map<int, ControlState> controls;
    int progress = 0;
    std::vector<int> progressLog;
    int flushes = 0;
    std::optional<std::string> browseAnswer;
    std::string browsedFrom;
    std::vector<std::string> messages;
    bool closed = false;
};

// Logs each command as "<name> <texts>" (the working commands do nothing).
class RecordingCommands : public installer::InstallCommands {
public:
    // The answer is whatever the test put in installed, not a result of the marker or program
    // given. The flags are logged as a decimal number.
    bool CheckInstalled(const std::string& marker, const std::string& program, uint8_t flags) override
    {
        log.push_back("check " + marker + " " + program + " " + std::to_string(flags));
        return installed;
    }
    void CreateStartMenuGroup(installer::CInstallDlg&, const installer::COMMAND& c) override
    {
        log.push_back("menu " + c.s1 + " " + c.s2);
    }
    void RunProgram(installer::CInstallDlg&, const std::string& line) override { log.push_back("run " + line); }
    void CopyArchive(installer::CInstallDlg& dlg, const std::string& name) override
    {
        // The directory is asked for at the moment of the call, so the line shows where the copy
        // would have gone even if the dialog's directory changes later.
        log.push_back("copy " + name + " into " + dlg.InstallationDirectory());
    }
    void ChangeDirectory(installer::CInstallDlg&, const std::string& dir) override { log.push_back("cd " + dir); }
    void WriteMarkerFile(installer::CInstallDlg&, const std::string& path, const std::string& text) override
    {
        log.push_back("marker " + path + " " + text);
    }
    int RunDirectXSetup(installer::CInstallDlg&) override
    {
        log.push_back("directx");
        return 0;
    }

    bool installed = false;
    // One list for the different commands, so a test can check their order as well as their texts.
    std::vector<std::string> log;
};

// Keeps the arguments and directory of each start and reports success without running anything, so
// a test cannot see a failed launch through it.
class RecordingLauncher : public installer::ProgramLauncher {
public:
    bool Start(const std::vector<std::string>& argv, const std::string& directory) override
    {
        starts.push_back({argv, directory});
        return true;
    }
    struct StartCall {
        std::vector<std::string> argv;
        std::string directory;
    };
    std::vector<StartCall> starts;
};

} // namespace vorn::test
