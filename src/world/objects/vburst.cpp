/*
 * Turns one weapon hit into messages for whatever stands in its blast area. OnInsert shows the
 * flame, plays the sound and lays a sensor of the weapon's blast size on the plane; the sensor
 * gathers contacts, and Step drains them into OM_HIT messages. PreStep must run before Step: the
 * countdown from 6 then gives five delivering steps and removes the burst on the sixth. Attacker
 * and victim are held through links and read again in each step.
 */
#include "world/objects/vburst.h"

#include "common/fixed.h"
#include "engine/sound/sound_sources.h"
#include "engine/system/stack_queue.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/data/random_numbers.h"
#include "world/objects/collision_parts.h"
#include "world/painters/static_painters.h"

namespace {

constexpr int32_t kBurstSteps = 6;
constexpr int32_t kFlamePriority = 0x60010;

} // namespace

// One count shared by all bursts and kept across missions. OnInsert uses it to thin out the gun
// flames.
uint32_t& BurstCounter()
{
    static uint32_t counter = 0;
    return counter;
}

// A null attacker or victim leaves its link empty. The weapon parameters are copied, so the burst
// does not need the caller's block later.
VBurst::VBurst(VOS_System* system, VOSObject* newAttacker, VOSObject* newVictim, const WeaponPars& newWeapon,
               int32_t newX, int32_t newY, int32_t newFlags, int32_t newAltitude)
    : VObjectL(system), weapon(newWeapon), x(newX), y(newY), flags(newFlags), altitude(newAltitude)
{
    if (newAttacker) attacker.Set(newAttacker);
    if (newVictim) victim.Set(newVictim);
}

void VBurst::OnInsert()
{
    MissionWorld& m = CurrentMission();
    const auto f = static_cast<uint32_t>(flags);
    // The flame picture: what only this machine shows.
    if (m.view) {
        // Rockets show a flame each time, guns only when the shared count is a multiple of 4.
        if (!(f & (BF_NO_PICTURE | BF_GUN)))
            new StaticPainterS(m.view, "FireBurst0", kFlamePriority, x, y, 0, 0, 4, 0);
        else if ((f & BF_GUN) && !(f & BF_NO_PICTURE) && BurstCounter() % 4 == 0)
            new StaticPainterS(m.view, "FireBurst3", kFlamePriority, x, y, 0, 0, 2, 0);
    }
    // Counted after the test above and outside the view check, so the count advances the same with
    // or without a view.
    if (f & (BF_NO_PICTURE | BF_GUN)) ++BurstCounter();
    // The sound.
    if (!(f & (BF_DYING | BF_CHAIN)) && m.sound) {
        const int32_t index = static_cast<int32_t>(f & BF_WEAPON_INDEX);
        const bool gun = (f & BF_GUN) != 0;
        const WeaponSoundRec* records = gun ? GunSounds(index) : RocketWeaponSounds(index);
        const int32_t r = FreeRandom(0, 1);
        if (gun) {
            // A gun burst is heard only when the draw gives 0. Its sound is record 4 or 5 at
            // altitude -1 and record 2 or 3 otherwise; rockets choose between the same pairs by
            // BF_ON_WALL.
            if (!(f & BF_NO_PICTURE) && FreeRandom(0, 31) == 0)
                m.sound->Add(records[altitude == -1 ? 4 + r : 2 + r].name, x, y, 0x6000, 0, 0, 0, 0, 0);
        } else {
            m.sound->Add(records[(f & BF_ON_WALL) ? 4 + r : 2 + r].name, x, y, 0x10000, 0, 0, 0, 0, 0);
        }
    }
    countdown = kBurstSteps;
    sensor = new ObjectSensor;
    sensor->rect = ShapeRectData{FixedRound(x), FixedRound(y), weapon.blastWidth, weapon.blastHeight};
    sensor->AttachToPlane(m.planes[0]);
}

void VBurst::PreStep() { --countdown; }

void VBurst::Step()
{
    // Contacts that arrived since the last delivery are dropped, not hit.
    if (countdown <= 0) {
        ResetPtrRing(sensor->contacts);
        Remove();
        return;
    }
    VOSObject* directVictim = victim.Get();
    HitRecord hit;
    hit.damageClass = weapon.damageClass;
    hit.x = x;
    hit.y = y;
    hit.altitude = altitude;
    hit.attacker = attacker.Get();
    while (void* p = PopPtrRing(sensor->contacts)) {
        auto* body = static_cast<Body*>(p);
        auto* owner = reinterpret_cast<VOSObject*>(body->HandleMessage(BM_GET_OWNER, 0));
        if (!owner) continue;
        // The record is reused for each contact, so the direct-hit bit is set or cleared every
        // time; otherwise bystanders after the victim would count as direct hits.
        hit.flags = owner == directVictim ? static_cast<int32_t>(static_cast<uint32_t>(flags) | BF_DIRECT_HIT)
                                          : static_cast<int32_t>(static_cast<uint32_t>(flags) & ~BF_DIRECT_HIT);
        owner->HandleMessage(OM_HIT, reinterpret_cast<intptr_t>(&hit));
    }
}

void VBurst::OnRemove()
{
    attacker.Reset();
    victim.Reset();
    if (sensor) sensor->RemoveFromPlane();
    sensor = nullptr;
    VObjectL::OnRemove();
}

intptr_t VBurst::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_GET_ATTACKER) return reinterpret_cast<intptr_t>(attacker.Get());
    return VObjectL::HandleMessage(code, argument);
}
