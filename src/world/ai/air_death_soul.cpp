/*
 * Carries a dying aircraft to its landing point. The constructor spreads the distance evenly over
 * the countdown, writes the rates into the object's parameters and sets the control bits; Think
 * then only counts down and releases the soul.
 */
#include "world/ai/air_death_soul.h"

#include "world/core/phys_body.h"
#include "world/data/game_tables.h"
#include "world/objects/vbase_object.h"

namespace {

// |a - b| / 100, truncated, without overflow on the way.
int32_t Drift(int32_t a, int32_t b)
{
    int64_t d = int64_t{a} - b;
    if (d < 0) d = -d;
    return static_cast<int32_t>(d / kAirDeathThinks);
}

} // namespace

AirDeathSoul::AirDeathSoul(int32_t* controlWord, ObjectPars* p, int32_t landingX, int32_t landingY,
                           const PhysBody* motion, const PhysBody* altitude)
{
    countdown = kAirDeathThinks;
    // From y 5000 to a landing at 2000 the rate is 3000 / 100 = 30 a step; the direction is not
    // kept.
    const int32_t forward = Drift(motion->y, landingY);
    const int32_t strafe = Drift(motion->x, landingX);
    const int32_t climb = altitude->x / kAirDeathThinks;
    p->At(0x00) = forward;
    p->At(0x08) = forward;
    p->At(0x20) = strafe;
    p->At(0x28) = strafe;
    p->At(0x2C) = climb;
    p->At(0x30) = climb;
    *controlWord |= CB_FORWARD | CB_DOWN;
}

int32_t AirDeathSoul::Think(ThinkBlock* block)
{
    (void)block;
    --countdown;
    if (countdown > 0) return 0;
    Soul::Release();
    return 1;
}
