/*
 * Drives a looping picture's level from a countdown. PreStep hands the painter the level of the
 * current step, Step removes the object once the countdown is used up, and OnRemove takes the
 * painter along. Without a view or sound the countdown still runs.
 */
#include "world/painters/vbirth.h"

#include "engine/sound/sound_sources.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/painters/static_painters.h"

namespace {

constexpr int32_t kFlashPriority = 0x60014;
constexpr uint8_t kFlashStartLevel = 0xFE;
constexpr uint32_t kFlashPeriod = 4;

} // namespace

VBirth::VBirth(VOS_System* system, Fixed newX, Fixed newY, int32_t newMode)
    : VOSObject(system), mode(newMode), x(newX), y(newY)
{
    if (SattView* view = CurrentMission().view) {
        // Loop 1 with hold 0 means the painter's clock never ends it, so the pointer stays good
        // until OnRemove.
        picture = new StaticPainterA(view, "TeleportImage", kFlashPriority, kFlashStartLevel, x, y, 0, 1,
                                     kFlashPeriod, 0);
    }
}

uint8_t VBirth::LevelAt(int32_t countdown, int32_t mode)
{
    // This is 110 * countdown / 75, rounded: 140 gives 205, so level 239 in mode 0 and 49
    // otherwise; 1 gives 35 and 253.
    const int64_t v = ((int64_t{110} * countdown * kFixedOne) / 75 + kFixedHalf) >> 16;
    const int64_t level = mode == 0 ? 34 + v : 34 + (220 - v);
    return static_cast<uint8_t>(level);
}

void VBirth::OnInsert()
{
    if (SoundSources* sound = CurrentMission().sound) {
        sound->Add(mode == 0 ? "SFX.Game_TPOut" : "SFX.Game_TPIn", x, y, 0x10000, 0, 0, 0, 0, 0);
    }
}

void VBirth::PreStep()
{
    if (done) return;
    const uint8_t level = LevelAt(countdown, mode);
    --countdown;
    if (picture) picture->SetLevel(level);
}

void VBirth::Step()
{
    if (countdown > 0 || done) return;
    done = 1;
    Remove();
}

void VBirth::OnRemove()
{
    if (picture) picture->Remove();
    picture = nullptr;
}
