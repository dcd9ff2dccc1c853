// The install script's working commands on this machine: copying a ".d00"
// archive into the installation directory, the applications-menu group, the
// current directory, the marker file in $XDG_CONFIG_HOME/dravel/, starting
// programs, and the already-installed check. Called by the wizard.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "installer/install_wizard.h"

namespace installer {

constexpr size_t kCopyBlock = 65536;
constexpr uint32_t kProgressPerBlock = 655360000; // 10000 steps of 65536 bytes

// Starts a program (argv[0] a host path) in a directory (empty: the current
// one); nothing waits for it.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    virtual bool Start(const std::vector<std::string>& argv, const std::string& directory) = 0;
};

// Through posix_spawn.
class SpawnLauncher : public ProgramLauncher {
public:
    bool Start(const std::vector<std::string>& argv, const std::string& directory) override;
};

// The letters of the drive map's CD drives, from A upwards.
std::string FindCdDrives();
// Appends a "/" unless dir is empty or ends with one (or "\"), then name.
std::string AppendPath(std::string dir, std::string_view name);
// Where the marker of the script's marker path lives: its last name in
// $XDG_CONFIG_HOME/dravel/, matched without case. Empty when it has none.
std::string MarkerHostPath(const std::string& markerPath);
// The host path of a copy target (expanded, "\" or "/"), taken from the
// current directory, when it lies inside installDir: the part below the
// installation directory in upper case (ASCII), where no existing name
// matches it without case. Empty when it lies outside.
std::string ResolveCopyTarget(const std::string& installDir, const std::string& target);

class HostInstallCommands : public InstallCommands {
public:
    // ownProgram: the host path of "vorngame", "mendrel" or "dravel" beside
    // this program; startDirectory: where dravel was started.
    HostInstallCommands(ProgramLauncher& launcher, std::function<std::string(const std::string&)> ownProgram,
                        std::string startDirectory);

    bool CheckInstalled(const std::string& markerPath, const std::string& programPath, uint8_t flags) override;
    void CreateStartMenuGroup(CInstallDlg& dlg, const COMMAND& command) override;
    void RunProgram(CInstallDlg& dlg, const std::string& commandLine) override;
    void CopyArchive(CInstallDlg& dlg, const std::string& name) override;
    void ChangeDirectory(CInstallDlg& dlg, const std::string& directory) override;
    void WriteMarkerFile(CInstallDlg& dlg, const std::string& path, const std::string& text) override;
    int RunDirectXSetup(CInstallDlg& dlg) override;

    // The archive a copy command names: "@" is the first CD drive's
    // directory, or the start directory when there is no CD drive.
    std::string ArchiveHostPath(const std::string& name) const;

private:
    // argv of a command line: our own programs beside dravel, other first
    // words as paths from base.
    std::vector<std::string> ProgramArguments(const std::string& commandLine, const std::string& base) const;

    ProgramLauncher& launcher_;
    std::function<std::string(const std::string&)> ownProgram_;
    std::string startDirectory_;
};

} // namespace installer
