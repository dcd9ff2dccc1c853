// The screen of the full-screen pictures and menus, put in a mode by VESA
// mode number.
#pragma once

#include "engine/vss/directx_screen.h"

class VESAScreen : public DirectXScreen {
public:
    using DirectXScreen::DirectXScreen;
    ~VESAScreen() override;
};
