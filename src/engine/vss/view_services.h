// What the game's patterns and the game screen need of the game flow above
// them: the current pilot's resolution option and the screen values of the
// current resolution and view size. The game flow installs its
// implementation at start-up; tests install fakes. Without one, the values
// are those of 320 x 240 with the view in the display's top left corner.
#pragma once

#include <cstdint>

struct ScreenGeometry {
    // By how much a run-time picture's render buffer exceeds the largest box
    // measured at load: 4 at 640 x 480, 1 at 320 x 240.
    int32_t areaFactor = 1;
    // The view origin: the negated offset of the game view's top left corner
    // from the display's (0 or less), i.e. where the display's top left
    // corner lies in the view's coordinates.
    int32_t viewOriginX = 0;
    int32_t viewOriginY = 0;
    // The rest of the view values of the resolution (the game flow's
    // SetHighResGeometry and SetLowResGeometry).
    int32_t screenWidth = 320;
    int32_t screenHeight = 240;
    int32_t viewWidth = 320;
    int32_t viewHeight = 240;
    int32_t scale = 0x10000;      // world to screen, 16.16
    int32_t viewStepY = 7;        // world units per view-size step
    int32_t viewStepX = 8;
    int32_t baseViewHeight = 224; // world units
    int32_t baseViewWidth = 256;
    int32_t zoomHalfSize = 640;
};

class ViewServices {
public:
    virtual ~ViewServices() = default;
    // The current pilot's resolution word: 1 means 640 x 480.
    virtual int32_t PilotResolution() = 0;
    virtual ScreenGeometry GetScreenGeometry() = 0;
};

// Installs the services (nullptr: none) and returns the previous ones.
ViewServices* InstallViewServices(ViewServices* services);
ViewServices* GetViewServices();

// 1 when the pilot's resolution option is 1 (640 x 480), else 0: the
// resolution flag of type-34 shared pictures.
uint32_t HighResolutionFlag();
ScreenGeometry CurrentScreenGeometry();
