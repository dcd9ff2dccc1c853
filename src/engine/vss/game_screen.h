// The mission's display screen: its sprite systems work in view coordinates,
// (0, 0) at the view's top-left, and every area is shown moved by the view
// offset.
#pragma once

#include "engine/vss/directx_screen.h"

class GameScreen : public DirectXScreen {
public:
    // Origin (-offsetX, -offsetY); width and height the display's.
    GameScreen(PaletteSystem* palette, int32_t offsetX, int32_t offsetY, int32_t displayWidth,
               int32_t displayHeight);
    ~GameScreen() override = 0;

    using DirectXScreen::SetMode;
    virtual void SetMode(int32_t fullscreen) = 0;
    void PresentArea(const ScreenArea& area) override;

    int32_t OffsetX() const { return offsetX_; }
    int32_t OffsetY() const { return offsetY_; }
    // Places the view at (x, y) on the display: the offset becomes (x, y) and
    // the origin (-x, -y).
    void SetViewOffset(int32_t x, int32_t y)
    {
        offsetX_ = x;
        offsetY_ = y;
        originX = -x;
        originY = -y;
    }

protected:
    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
};

// 320 x 240.
class GameScreenX : public GameScreen {
public:
    using GameScreen::GameScreen;
    using GameScreen::SetMode;
    void SetMode(int32_t fullscreen) override;
};

// 640 x 480.
class GameScreenVESA : public GameScreen {
public:
    using GameScreen::GameScreen;
    using GameScreen::SetMode;
    void SetMode(int32_t fullscreen) override;
};
