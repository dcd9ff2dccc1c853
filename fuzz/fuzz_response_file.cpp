// Reads the input as a response file named on the command line ("@file"),
// between two other words, and parses the argument list it gives.
#include "fuzz_game_dir.h"
#include "game/command_line.h"
#include "game/options_file.h"

#include <algorithm>

VORN_FUZZ_IN_GAME_DIR()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetCommandLine();
    vorn::fuzz::PutFile("resp.txt", data, size);
    const char* argv[] = {"vorngame", "-fast", "@resp.txt", "-bonus"};
    ReadOptionsFile(4, argv);
    const ArgumentList& args = Arguments();
    vorn::fuzz::Check(args.Count() >= 4 && args.Count() <= ArgumentList::kCapacity);
    vorn::fuzz::Check(args.Word(1) == "-fast");
    if (args.Count() < ArgumentList::kCapacity) vorn::fuzz::Check(args.Word(args.Count() - 1) == "-bonus");
    size_t letters = 0;
    for (int i = 2; i < args.Count() - 1; ++i) {
        for (char c : args.Word(i)) vorn::fuzz::Check(c >= 0x21 && c <= 0x7A);
        letters += args.Word(i).size();
    }
    vorn::fuzz::Check(letters <= std::min(size, kResponseFileMax));
    ParseOptions(0xFF);
    vorn::fuzz::Check(Options().fastStart);
    return 0;
}
