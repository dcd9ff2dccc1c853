#include "flow/main_flow.h"

#include "game/config_record.h"
#include "game/game_io.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "game/text_table.h"

int GameMain(int argc, const char* const* argv)
{
    if (int code = RunStartupSteps(argc, argv)) return code;

    // The end of the game: the pilot and the configuration are written back.
    if (Pilots().dirty) SavePilotFile();
    WriteConfig();
    FreeTextTable();
    game_io::SetMemoryPool(false);
    return 0;
}
