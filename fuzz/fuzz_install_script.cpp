// Loads the input as an install script, then steps through each choice it
// offers with Next, Back and Finish presses; the commands only log. The
// command position must stay within the choice's commands.
#include "fuzz_common.h"
#include "installer/install_wizard.h"
#include "support/recording_wizard_view.h"

#include <cstdint>
#include <span>

namespace {

void CheckPosition(const installer::CInstallDlg& dlg)
{
    const auto& items = dlg.Items();
    const size_t n = static_cast<size_t>(dlg.SelectedItem());
    vorn::fuzz::Check(n < items.size());
    vorn::fuzz::Check(dlg.CommandPosition() >= 0 &&
                      static_cast<size_t>(dlg.CommandPosition()) <= items[n].commands.size());
    vorn::fuzz::Check(dlg.PageCount() >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    vorn::test::RecordingWizardView view;
    vorn::test::RecordingCommands commands;
    installer::CInstallDlg probe(view, commands);
    if (!probe.LoadInstallScript(bytes)) return 0;
    const size_t choices = std::min<size_t>(probe.Items().size(), installer::kOptionCount);
    for (size_t n = 0; n < choices; ++n) {
        vorn::test::RecordingWizardView v;
        vorn::test::RecordingCommands c;
        installer::CInstallDlg dlg(v, c);
        vorn::fuzz::Check(dlg.LoadInstallScript(bytes));
        dlg.ShowItemChoicePage();
        v.Choose(static_cast<int>(n));
        dlg.OnOption(static_cast<int>(n));
        const int steps = static_cast<int>(dlg.Items()[n].commands.size()) + 2;
        for (int i = 0; i < steps; ++i) { dlg.OnNext(); CheckPosition(dlg); }
        for (int i = 0; i < steps + 1; ++i) { dlg.OnPrev(); CheckPosition(dlg); }
        dlg.OnNext();
        CheckPosition(dlg);
        dlg.OnFinish();
        CheckPosition(dlg);
    }
    return 0;
}
