// The short-lived soul of a falling helicopter wreck (VDeathAir): at its
// construction it rewrites the wreck's motion words so that the wreck drifts
// to its landing point and sinks to the ground in 100 steps, sets the forward
// and descend bits, and finishes at its 100th think.
#pragma once

#include "world/ai/soul.h"

#include <cstdint>

class PhysBody;
struct ObjectPars;

constexpr int32_t kAirDeathThinks = 100;

class AirDeathSoul : public Soul {
public:
    // All values 16.16; the speeds are the distances (and the altitude)
    // divided by 100, truncated.
    AirDeathSoul(int32_t* controlWord, ObjectPars* parameters, int32_t landingX, int32_t landingY,
                 const PhysBody* motion, const PhysBody* altitude);
    // 0 while the countdown is above 0; at its end the soul releases itself
    // and answers 1.
    int32_t Think(ThinkBlock* block) override;

    int32_t countdown = kAirDeathThinks;
};
