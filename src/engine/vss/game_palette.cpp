/*
 * Keeps the palette pointer in state fetched from the current engine; a swap hands back the old
 * pointer and deletes nothing.
 */
#include "engine/vss/game_palette.h"

#include "engine/system/engine_context.h"

namespace {

struct GamePaletteState {
    PaletteSystem* palette = nullptr;
};

} // namespace

PaletteSystem* GetGamePalette() { return CurrentEngine().Get<GamePaletteState>().palette; }

PaletteSystem* SetGamePalette(PaletteSystem* palette)
{
    GamePaletteState& s = CurrentEngine().Get<GamePaletteState>();
    PaletteSystem* old = s.palette;
    s.palette = palette;
    return old;
}
