// The body of a flying rocket on the view's screen layer: "RocketBody0" to
// "RocketBody2" by the weapon word, a frame every 8 steps, turned by the
// camera angle minus the rocket's heading.
#pragma once

#include "engine/vos/view_context.h"
#include "engine/vss/runtime_p_pattern.h"

#include <cstdint>

class CSprite;
class SattView;
class VRocket;

// The picture kind of a weapon word: 4 becomes 0, anything above 2 is 2.
int32_t RocketPictureKind(uint32_t weaponWord);

class RocketPainter : public Painter {
public:
    RocketPainter(SattView* view, VRocket* rocket, uint32_t weaponWord);

    void OnInsert() override;
    void Paint() override;
    void OnRemove() override;
    // 1 (the view's scale changed) refreshes the picture and answers 1.
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    uint32_t lastClock = 0;
    int32_t kind = 0;
    VRocket* rocket = nullptr;
    SattView* view = nullptr;
    int32_t animationSteps = 0;
    Runtime_P_Pattern picture;
    CSprite* sprite = nullptr;
};
