/*
 * Defines the destructor out of line; the behaviour comes from DirectXScreen.
 */
#include "engine/vss/vesa_screen.h"

VESAScreen::~VESAScreen() = default;
