/*
 * Shifts each area by the view offset on its way to the display, and fixes the mode of the two
 * screen sizes. The origin is minus the offset, so both must change together.
 */
#include "engine/vss/game_screen.h"

GameScreen::GameScreen(PaletteSystem* palette, int32_t offsetX, int32_t offsetY, int32_t displayWidth,
                       int32_t displayHeight)
    : DirectXScreen(palette), offsetX_(offsetX), offsetY_(offsetY)
{
    originX = -offsetX;
    originY = -offsetY;
    width = displayWidth;
    height = displayHeight;
}

GameScreen::~GameScreen() = default;

void GameScreen::PresentArea(const ScreenArea& area)
{
    // With offsetX_ 32, an area from 0 to 99 is shown from 32 to 131.
    ScreenArea moved = area;
    moved.left += offsetX_;
    moved.right += offsetX_;
    moved.top += offsetY_;
    moved.bottom += offsetY_;
    DirectXScreen::PresentArea(moved);
}

void GameScreenX::SetMode(int32_t fullscreen)
{
    DirectXScreen::SetMode(320, 240, 8, fullscreen);
}

void GameScreenVESA::SetMode(int32_t fullscreen)
{
    DirectXScreen::SetMode(640, 480, 8, fullscreen);
}
