// Reads the input as ".\r\vorn.opt", the first words of the argument list,
// and parses the options over configuration flags taken from its first byte.
#include "fuzz_game_dir.h"
#include "game/command_line.h"
#include "game/options_file.h"

VORN_FUZZ_IN_GAME_DIR()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetCommandLine();
    vorn::fuzz::PutFile("r/vorn.opt", data, size);
    const char* argv[] = {"vorngame", "-nos"};
    ReadOptionsFile(2, argv);
    const ArgumentList& args = Arguments();
    vorn::fuzz::Check(args.Count() >= 2 && args.Count() <= ArgumentList::kCapacity);
    vorn::fuzz::Check(args.Word(0) == "vorngame");
    ParseOptions(size ? data[0] : 0xFF);
    const GameOptions& o = Options();
    vorn::fuzz::Check(o.loginName.size() <= kLoginNameMax);
    vorn::fuzz::Check(o.cdDrive >= -1 && o.cdDrive <= 25);
    return 0;
}
