/*
 * Resets the shared argument list before filling it, so a repeated call starts afresh, and treats
 * null argv entries as empty words that are still appended.
 */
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
            ReadUserResponseFile(word + 1);  // the user's own path, as typed
        } else {
            Arguments().Append(word);
        }
    }
}
