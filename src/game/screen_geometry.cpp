/*
 * Fills one shared geometry record with the fixed values of either resolution and hands it to the
 * engine through an installed service. The pilot's resolution option is read afresh on each query,
 * but changing it does not alter the record until SetGeometryForResolution runs.
 */
#include "game/screen_geometry.h"

#include "game/pilot_file.h"

ScreenGeometry& GameGeometry()
{
    static ScreenGeometry geometry;
    return geometry;
}

void SetHighResGeometry()
{
    ScreenGeometry& g = GameGeometry();
    g.screenWidth = g.viewWidth = 640;
    g.screenHeight = g.viewHeight = 480;
    g.scale = 0x20000;
    g.viewStepY = 7;
    g.viewStepX = 8;
    g.baseViewHeight = 224;
    g.baseViewWidth = 256;
    g.areaFactor = 4;
    g.zoomHalfSize = 1152;
}

void SetLowResGeometry()
{
    ScreenGeometry& g = GameGeometry();
    g.screenWidth = g.viewWidth = 320;
    g.screenHeight = g.viewHeight = 240;
    g.scale = 0x10000;
    g.viewStepY = 7;
    g.viewStepX = 8;
    g.baseViewHeight = 224;
    g.baseViewWidth = 256;
    g.areaFactor = 1;
    g.zoomHalfSize = 640;
}

void SetGeometryForResolution(int32_t resolution)
{
    if (resolution == 1)
        SetHighResGeometry();
    else
        SetLowResGeometry();
}

int32_t GameViewServices::PilotResolution() { return CurrentPilot().options.resolution; }

void InstallGameViewServices()
{
    // Static, so the pointer stays valid after this returns.
    static GameViewServices services;
    InstallViewServices(&services);
}
