// Loads the input as the language text file and asks for every string it
// holds, plain and formatted.
#include "fuzz_game_dir.h"
#include "game/text_table.h"

#include <algorithm>
#include <cstring>

VORN_FUZZ_IN_GAME_DIR()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vorn::fuzz::PutFile("r/pstr.001", data, size);
    bool loaded = false;
    vorn::fuzz::Guarded([&] {
        LoadTextTable(1);
        loaded = true;
    });
    if (!loaded) return 0;
    volatile size_t sum = 0;
    const int count = std::min(TextStringCount(), 2048);
    for (int i = 0; i < count; ++i) {
        vorn::fuzz::Guarded([&] {
            const char* text = TextString(i);
            const size_t length = std::strlen(text);
            vorn::fuzz::Check(length < size);
            sum = sum + length;
            sum = sum + FormatText(text, {i, "name"}).size() + FormatText(text, {}).size();
        });
    }
    FreeTextTable();
    return 0;
}
