/*
 * Installs the global state that front-end screens draw and play sound through, and takes it away
 * again at the end of the scope.
 */
#include "support/frontend_screen_scope.h"

#include "engine/vss/color_tables.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "frontend/frontend_context.h"

namespace testsupport {

FrontendScreenScope::FrontendScreenScope()
{
    ResetFrontend();
    CurrentFrontend().sound = &sound;
    ResetDisplayScreenState();
    platform::SetDisplay(&display);
    SetGamePalette(&palette);
    InitColorTables();
}

FrontendScreenScope::~FrontendScreenScope()
{
    // Display and palette are unhooked here because they are members, destroyed right after this
    // body.
    FreeColorTables();
    SetGamePalette(nullptr);
    platform::SetDisplay(nullptr);
    ResetDisplayScreenState();
    ResetFrontend();
}

} // namespace testsupport
