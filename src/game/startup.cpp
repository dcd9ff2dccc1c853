/*
 * Runs the start-up steps in order and stops at the first one that returns a nonzero exit code.
 * The steps work through shared records, so the order matters: the options are parsed with the
 * flags of the configuration, and the missing-configuration message needs the text table loaded
 * before it.
 */
#include "game/startup.h"

#include "game/command_line.h"
#include "game/config_record.h"
#include "game/data_location.h"
#include "game/game_io.h"
#include "game/options_file.h"
#include "game/pilot_file.h"
#include "game/text_table.h"

namespace {
constexpr int kExitFailure = 1;
}

int StartupPoolAndArguments(int argc, const char* const* argv)
{
    game_io::SetMemoryPool(true);
    ReadOptionsFile(argc, argv);
    return 0;
}

int StartupPilotAndTexts()
{
    // Replaces only the record; the dirty flag is untouched.
    CurrentPilot() = DefaultPilotRecord();
    TextTableData().languageNumber = 1;
    LoadTextTable(TextTableData().languageNumber);
    return 0;
}

int StartupConfiguration()
{
    if (ReadConfig()) return 0;
    // Turned off before the message box, as the program ends after this step.
    game_io::SetMemoryPool(false);
    game_io::ShowMessageBox("VORN", TextString(kTextNoConfig));
    return kExitFailure;
}

int StartupOptions()
{
    if (ParseOptions(Config().flags)) return 0;
    game_io::SetMemoryPool(false);
    return kExitFailure;
}

int StartupDataLocation() { return LocateGameData() ? 0 : kExitFailure; }

int RunStartupSteps(int argc, const char* const* argv)
{
    if (int code = StartupPoolAndArguments(argc, argv)) return code;
    if (int code = StartupPilotAndTexts()) return code;
    if (int code = StartupConfiguration()) return code;
    if (int code = StartupOptions()) return code;
    return StartupDataLocation();
}

void ResetStartupState()
{
    ResetCommandLine();
    ResetConfig();
    ResetPilots();
    ResetTextTable();
    ResetDataLocation();
}
