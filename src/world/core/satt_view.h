// The mission's view: the view context every painter is made on, with the
// two sprite layers, the cameras, the rotated screen and the world scale
// that the mission run fills each drawn frame and the painters read.
#pragma once

#include "engine/vos/view_context.h"

#include <cstdint>

class VSS_System;
class RotateScreen;

// The viewed object's target point and heading (SM_GET_CAMERA).
struct CameraTarget {
    int32_t x = 0; // 16.16
    int32_t y = 0;
    int32_t heading = 0; // 0 to 255
};

// The viewed object's position (SM_GET_POSITION).
struct CameraPosition {
    int32_t x = 0; // 16.16
    int32_t y = 0;
};

class SattView : public ViewContext {
public:
    explicit SattView(void* ownerData = nullptr, int32_t capacity = 256) : ViewContext(ownerData, capacity) {}
    // Ends the linked painters while the view is whole, so their OnRemove
    // may still reach the layers through it.
    ~SattView() override
    {
        FlushRemovals();
        for (Painter* painter = First(); painter; painter = painter->next) painter->Remove();
        FlushRemovals();
    }

    VSS_System* screenLayer = nullptr; // placed in screen pixels
    VSS_System* worldLayer = nullptr;  // placed in world pixels, drawn turned
    CameraTarget camera;
    int32_t centerOffsetX = 0;
    int32_t centerOffsetY = 0;
    int32_t viewAngle = 0; // 0 to 255
    CameraPosition cameraPosition;
    RotateScreen* rotateScreen = nullptr;
    int32_t drawMode = 0;
    int32_t worldScale = 0x10000; // 16.16
};
