/*
 * Spreads one large explosion over time as a chain of events: the first at the centre, eight
 * around it at about 32 pixels, the rest at about 48. When the countdown runs out, Step sets off
 * the current event as a VBurst or a puff of smoke, then PlaceNext draws the place, kind and delay
 * for what follows. The damage is done by the VBursts; this object only times and places them.
 */
#include "world/objects/vmega_burst.h"

#include "engine/sound/sound_sources.h"
#include "engine/vos/geometry.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/data/random_numbers.h"
#include "world/objects/hit_record.h"
#include "world/objects/vburst.h"
#include "world/painters/static_painters.h"

namespace {

constexpr int32_t kFirstDelay = 8;
constexpr int32_t kInnerEvents = 8;
constexpr int32_t kRingPause = 10;
constexpr int32_t kSmokePriority = 0x60011;

} // namespace

VMegaBurst::VMegaBurst(VOS_System* system, VOSObject* newAttacker, VOSObject* newVictim, const WeaponPars& newWeapon,
                       int32_t newX, int32_t newY, int32_t newFlags, int32_t newAltitude)
    : VObjectL(system), weapon(newWeapon), centreX(newX), centreY(newY), flags(newFlags), altitude(newAltitude)
{
    if (newAttacker) attacker.Set(newAttacker);
    if (newVictim) victim.Set(newVictim);
}

void VMegaBurst::OnInsert()
{
    countdown = kFirstDelay;
    events = 0;
    x = centreX;
    y = centreY;
    // The first event comes after 8 steps and the second 2 steps later.
    nextDelay = 2;
    smoke = 0;
}

void VMegaBurst::PreStep() { --countdown; }

void VMegaBurst::Step()
{
    if (countdown > 0) return;
    MissionWorld& m = CurrentMission();
    const auto f = static_cast<uint32_t>(flags);
    if (smoke) {
        if (m.view) new StaticPainterS(m.view, "SmokeCloud0", kSmokePriority, x, y, 0, 0, 6, 0);
    } else {
        // BF_CHAIN keeps the single bursts silent; the chain plays one sound of its own at the
        // first event.
        new VBurst(GetSystem(), attacker.Get(), victim.Get(), weapon, x, y, static_cast<int32_t>(f | BF_CHAIN),
                   altitude);
    }
    // Taken before PlaceNext overwrites it, so a delay drawn after one event separates the next
    // two.
    countdown = nextDelay;
    ++events;
    if (events == 1 && !(f & (BF_DYING | BF_CHAIN))) {
        // SyncRandom, though only heard: its draw changes nothing.
        const int32_t r = SyncRandom(0, 1);
        const int32_t index = static_cast<int32_t>(f & BF_WEAPON_INDEX);
        const WeaponSoundRec* records = (f & BF_GUN) ? GunSounds(index) : RocketWeaponSounds(index);
        if (m.sound) m.sound->Add(records[(f & BF_ON_WALL) ? 4 + r : 2 + r].name, x, y, 0x10000, 0, 0, 0, 0, 0);
    }
    if (events >= kMegaBurstEvents) {
        // Keeps Step idle should it run again before the removal takes effect.
        countdown = 0x10000;
        Remove();
        return;
    }
    PlaceNext();
}

void VMegaBurst::PlaceNext()
{
    int32_t angle = 0;
    int32_t distance = 0;
    // Events 1 to 8 place the inner ring an eighth of a circle apart: after event 3 the angle is
    // 32 * 2 = 64 plus the jitter. A smoke draw above 2 replaces the burst with harmless smoke.
    if (events <= kInnerEvents) {
        angle = WrapAngle256(32 * (events - 1) + SyncRandom(0, 8));
        distance = SyncRandom(-8, 8) + 32;
        // Drawn after event 8 but used after event 9, the last inner one, so the pause of 10 falls
        // between the two rings.
        nextDelay = events == kInnerEvents ? kRingPause : SyncRandom(-1, 1) + 3;
        smoke = SyncRandom(0, 4) > 2 ? 1 : 0;
    } else {
        // The outer ring moves on by 51 of 256 angle units, about a fifth of a circle, and has no
        // smoke.
        angle = WrapAngle256(51 * (events - 9) + SyncRandom(0, 8));
        distance = SyncRandom(-2, 8) + 48;
        nextDelay = SyncRandom(-1, 1) + 3;
        smoke = 0;
    }
    // Measured from the fixed centre, not from the last event, so the rings do not drift.
    x = WrapAdd(centreX, WrapMul(distance, Cosine(angle)));
    y = WrapAdd(centreY, WrapMul(distance, Sine(angle)));
}

void VMegaBurst::OnRemove()
{
    attacker.Reset();
    victim.Reset();
    VObjectL::OnRemove();
}

intptr_t VMegaBurst::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_GET_ATTACKER) return reinterpret_cast<intptr_t>(attacker.Get());
    return VObjectL::HandleMessage(code, argument);
}
