#include "flow/main_flow.h"

#include "engine/system/delayed_actions.h"
#include "engine/system/system.h"
#include "game/config_record.h"
#include "game/game_io.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "game/text_table.h"

namespace {
constexpr int kTimerPeriodMs = 9;
constexpr uint32_t kInitAll = 0xFF;
} // namespace

int GameMain(int argc, const char* const* argv)
{
    // Steps 1 to 6: the arguments, the texts, the configuration and its
    // pilot, the options and the data; each can end the program.
    if (int code = RunStartupSteps(argc, argv)) return code;

    // The engine's services (the first argument is not used).
    InitSystem(kTextInitSystem, kTimerPeriodMs, kInitAll);

    // The end of the game: what was left for later runs now, then the pilot
    // and the configuration are written back.
    RunDelayedActionsNow();
    if (Pilots().dirty) SavePilotFile();
    WriteConfig();
    FreeTextTable();
    ShutdownSystem();
    game_io::SetMemoryPool(false);
    return 0;
}
