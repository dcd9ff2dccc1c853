// The flash of a unit appearing (mode 0) or vanishing (mode 1): the picture
// "TeleportImage" fading in or out over 140 steps with its sound, then the
// object removes itself.
#pragma once

#include "common/fixed.h"
#include "engine/vos/vos_system.h"

#include <cstdint>

class StaticPainterA;

constexpr int32_t kBirthSteps = 140;

class VBirth : public VOSObject {
public:
    VBirth(VOS_System* system, Fixed x, Fixed y, int32_t mode);

    // The level of the step whose countdown (before it loses 1) is given.
    static uint8_t LevelAt(int32_t countdown, int32_t mode);

    void PreStep() override;
    void Step() override;
    // "SFX.Game_TPOut" in mode 0, "SFX.Game_TPIn" in mode 1, at the place.
    void OnInsert() override;
    void OnRemove() override;

    StaticPainterA* picture = nullptr;
    int32_t countdown = kBirthSteps;
    int32_t done = 0;
    int32_t mode = 0;
    Fixed x = 0;
    Fixed y = 0;
};
