/*
 * Small helpers that munition classes call at fixed points of their life: at launch to be placed,
 * given a flight and leave smoke and sound, and in each step to move the sensor, read its contacts
 * and test for walls. They keep no state of their own, but work on the caller's body and sensor
 * and on the current mission. Positions and headings in a body are 16.16, while the sensor's
 * rectangle takes rounded whole pixels. A sensor must be attached before its contacts can mean
 * anything.
 */
#include "world/objects/munition_support.h"

#include "engine/sound/sound_sources.h"
#include "engine/system/stack_queue.h"
#include "engine/vos/geometry.h"
#include "engine/vos/vos_system.h"
#include "world/core/mission_world.h"
#include "world/core/phys_body.h"
#include "world/core/satt_view.h"
#include "world/data/game_tables.h"
#include "world/data/map_grid.h"
#include "world/objects/collision_parts.h"
#include "world/painters/static_painters.h"

namespace {

constexpr int32_t kWallLayer = 2;
constexpr int32_t kWallDistanceSquared = 9;
constexpr int32_t kLowAltitude = 10;
constexpr uint8_t kSmokeLevel = 0x90;

} // namespace

ObjectSensor* AttachMunitionSensor(const PhysBody& body, int32_t width, int32_t height)
{
    auto* sensor = new ObjectSensor;
    sensor->rect = ShapeRectData{FixedRound(body.x), FixedRound(body.y), width, height};
    sensor->AttachToPlane(CurrentMission().planes[0]);
    return sensor;
}

void FollowBody(ObjectSensor* sensor, const PhysBody& body)
{
    if (!sensor) return;
    sensor->rect.x = FixedRound(body.x);
    sensor->rect.y = FixedRound(body.y);
    sensor->MarkMoved();
}

VOSObject* FirstHittableContact(ObjectSensor* sensor, int32_t shooterId)
{
    if (!sensor) return nullptr;
    // Popping consumes the contact, so a rejected one is not looked at again. Contacts without an
    // owner are dropped as well as the shooter's own.
    while (void* p = PopPtrRing(sensor->contacts)) {
        auto* contact = static_cast<Body*>(p);
        auto* owner = reinterpret_cast<VOSObject*>(contact->HandleMessage(BM_GET_OWNER, 0));
        if (!owner || owner->id == shooterId) continue;
        const intptr_t medium = contact->HandleMessage(BM_GET_MEDIUM, 0);
        if (medium == 1 || medium == 5 || medium == 6) continue;
        return owner;
    }
    return nullptr;
}

bool HitsWall(int32_t altitude, const PhysBody& body)
{
    return altitude < kLowAltitude && IsLineCrossed(kWallLayer, body.x, body.y, kWallDistanceSquared) == 1;
}

void AddFlightMovement(PhysBody& body, const WeaponPars& weapon)
{
    const int32_t flight[6] = {1, weapon.direction, 0, weapon.speed, weapon.acceleration, weapon.flightTime};
    body.AddDirMove(flight);
}

void PlaceOnLauncher(PhysBody& body, const int32_t launcherPlace[3], int32_t offset)
{
    const int32_t h = launcherPlace[2];
    int32_t dx = 0;
    int32_t dy = 0;
    // The offset lies across the heading, hence the added quarter turn before it is rotated.
    RotateByAngle(WrapNeg(offset), 0, WrapAngle256(h + kQuarterTurn), &dx, &dy);
    body.x = WrapAdd(launcherPlace[0], dx);
    body.y = WrapAdd(launcherPlace[1], dy);
    body.heading = WrapShl(h, 16);
    body.changed = 1;
}

void LaunchSmoke(const PhysBody& body, const WeaponPars& weapon, int32_t priority, uint32_t period)
{
    SattView* view = CurrentMission().view;
    if (!view) return;
    const int32_t h = WrapAngle256(FixedRound(body.heading));
    // Forward is (cosine, -sine) because y grows downward, so going back subtracts on x and adds
    // on y. With a hit length of 8 the puff starts 16 pixels behind the body.
    const int32_t back = WrapMul(2, weapon.hitLength);
    new StaticPainterA(view, "SmokeCloud0", priority, kSmokeLevel, WrapSub(body.x, WrapMul(back, Cosine(h))),
                       WrapAdd(body.y, WrapMul(back, Sine(h))), h, 0, period, 0);
}

int32_t LaunchSound(bool gun, int32_t weaponWord, Fixed x, Fixed y)
{
    SoundSources* sound = CurrentMission().sound;
    const int32_t index = weaponWord & 0xFF;
    const WeaponSoundRec* records = gun ? GunSounds(index) : RocketWeaponSounds(index);
    if (!sound) return -1;
    return sound->Add(records[0].name, x, y, 0x10000, 0, 0, 0, 0, 0);
}
