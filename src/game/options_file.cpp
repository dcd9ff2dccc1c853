#include "game/options_file.h"

#include "game/command_line.h"
#include "game/game_io.h"

void ReadOptionsFile(int argc, const char* const* argv)
{
    Arguments().Reset(argc > 0 && argv[0] ? argv[0] : "");
    if (game_io::Exists(kOptionsFilePath)) ReadResponseFile(kOptionsFilePath);
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i] ? argv[i] : "";
        if (word[0] == '@') {
            ReadResponseFile(word + 1);
        } else {
            Arguments().Append(word);
        }
    }
}
