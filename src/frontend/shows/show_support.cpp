/*
 * Gives the shows a resource as bytes of their own and a poll of the input, which takes at most
 * one command event and one key a call.
 */
#include "frontend/shows/show_support.h"

#include "engine/mem_res/file_resource.h"
#include "engine/system/keyboard.h"
#include "frontend/menus/palette_fade.h"

namespace {

constexpr int32_t kF1 = 0x3B;
constexpr int32_t kKeyRelease = 0x8000;
constexpr int32_t kCursorMoved = 7;

} // namespace

std::vector<uint8_t> ReadWholeResource(const char* name)
{
    FileResource file;
    file.Open(name, FileResource::kMemoryMode);
    // Copied before Close, so the result does not depend on the file.
    std::vector<uint8_t> bytes(file.data, file.data + file.size);
    file.Close();
    return bytes;
}

bool ShowInputEnds()
{
    if (HasCommandEvent()) {
        MouseState mouse{};
        if (WaitCommandEvent(&mouse) != kCursorMoved) return true;
    } else {
        // Fetching makes new input available to the next call, so shows call this repeatedly.
        FetchCommandEvents();
    }
    if (HasKeyStroke()) {
        const int32_t key = WaitKeyStroke();
        if (key == kF1) ShowHelpScreen();
        else if (key < kKeyRelease) return true;
    } else {
        FetchKeyStrokes();
    }
    return false;
}
