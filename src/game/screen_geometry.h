// The view values of the mission's resolution (`ScreenGeometry`), set by the
// main flow before each mission run and read by the mission's view set-up;
// the view origin is written by SetViewSizeLevel. GameViewServices answers
// the engine's view services from them and from the current pilot.
#pragma once

#include "engine/vss/view_services.h"

// The game's one record (320 x 240 values until set).
ScreenGeometry& GameGeometry();
// 640 x 480: scale 2.0, area factor 4, zoom half size 1152.
void SetHighResGeometry();
// 320 x 240: scale 1.0, area factor 1, zoom half size 640.
void SetLowResGeometry();
// The high values for a pilot resolution option of 1, else the low ones.
void SetGeometryForResolution(int32_t resolution);

class GameViewServices : public ViewServices {
public:
    int32_t PilotResolution() override;
    ScreenGeometry GetScreenGeometry() override { return GameGeometry(); }
};

// Installs the program's GameViewServices in the engine.
void InstallGameViewServices();
