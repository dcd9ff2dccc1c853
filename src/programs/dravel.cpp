// dravel, the installer: the application runs the install wizard over the
// script "install.dat" of the directory it was started from, and ends when
// the wizard does.
#include <filesystem>
#include <system_error>

#include "installer/install_commands.h"
#include "installer/install_wizard.h"
#include "installer_view/fltk_wizard_view.h"
#include "platform/process.h"

int main()
{
    std::error_code ec;
    const std::string start = std::filesystem::current_path(ec).string();
    installer::SpawnLauncher launcher;
    installer::HostInstallCommands commands(launcher, platform::OwnProgramPath, start);
    installer_view::FltkWizardView view;
    installer::CInstallDlg dlg(view, commands);
    view.Attach(dlg);
    if (dlg.OnInitDialog()) view.Run();
    return 0;
}
