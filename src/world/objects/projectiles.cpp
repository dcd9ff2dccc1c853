/*
 * Moves gun shots and grenades through a launch, a flight and a closing burst. PreStep moves the
 * body and runs the countdowns, then Step acts on the outcome: it creates the VBurst and calls
 * Remove, and OnRemove later lets go of the owner link, sensor and painter. VGunShot holds the
 * contact and wall tests that bullets and fireballs share, and its sensor exists only from
 * OnInsert on, so TestHits must not run earlier. Grenades carry no sensor and burst only when
 * their flight time is over.
 */
#include "world/objects/projectiles.h"

#include "engine/system/stack_queue.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/objects/collision_parts.h"
#include "world/objects/hit_record.h"
#include "world/objects/munition_support.h"
#include "world/objects/vburst.h"
#include "world/painters/overlay_painters.h"

namespace {

constexpr int32_t kShotPriority = 0x1010;
constexpr int32_t kGrenadeSmokePriority = 0x1008;
constexpr uint32_t kGrenadeSmokePeriod = 16;
constexpr int32_t kDone = 0x10000;
constexpr int32_t kGunKindNoFlame = 4;

SpritePainter* ShotPainter(VOSObject* shot, const char* name, int32_t shadow, int32_t height)
{
    SattView* view = CurrentMission().view;
    return view ? new SpritePainter(view, shot, name, kShotPriority, shadow, height) : nullptr;
}

// The argument must point to three writable 32-bit words. The first two are 16.16, the third is
// the heading rounded and wrapped to 0-255, the same layout the grenade reads from its launcher.
void AnswerPlace(const PhysBody& body, intptr_t argument)
{
    auto* words = reinterpret_cast<int32_t*>(argument);
    words[0] = body.x;
    words[1] = body.y;
    words[2] = WrapAngle256(FixedRound(body.heading));
}

} // namespace

// ---- VGunShot ----

VGunShot::VGunShot(VOS_System* system, int32_t x, int32_t y, int32_t heading, VOSObject* newOwner,
                   const WeaponPars& newWeapon, int32_t newFlags)
    : VObjectL(system), weapon(newWeapon), flags(newFlags)
{
    owner.Set(newOwner);
    // The owner must not be null here: its altitude and id are copied once, so the shot keeps its
    // layer and still knows its shooter if the owner goes away.
    altitude = static_cast<int32_t>(newOwner->HandleMessage(OM_GET_ALTITUDE, 0));
    ownerId = newOwner->id;
    body.x = x;
    body.y = y;
    body.heading = heading;
    // Counted down by TestHits, once per step. A delay of 2 and an arming of 3 make five steps
    // without hits; for a fireball the delay part passes while it still waits.
    arming = WrapAdd(weapon.delay, weapon.arming);
}

void VGunShot::StepBody()
{
    if (body.Step()) FollowBody(sensor, body);
}

void VGunShot::TestHits(bool exploded)
{
    if (!exploded) {
        if (arming > 0) {
            --arming;
            // Contacts made while arming are thrown away, or they would count as hits once the
            // shot is armed. The return also skips the wall test.
            ResetPtrRing(sensor->contacts);
            return;
        }
        if (VOSObject* victim = FirstHittableContact(sensor, ownerId)) Explode(victim);
    }
    ResetPtrRing(sensor->contacts);
    // Also after a hit in this step: a second burst on the wall.
    if (HitsWall(altitude, body)) {
        // Explode(nullptr) reads the shot's own altitude, so this is what turns the burst into a
        // wall burst.
        altitude = -1;
        Explode(nullptr);
    }
}

void VGunShot::Explode(VOSObject* victim)
{
    const int32_t a = victim ? static_cast<int32_t>(victim->HandleMessage(OM_GET_ALTITUDE, 0)) : altitude;
    auto f = static_cast<uint32_t>(flags);
    if (a == -1) f |= BF_ON_WALL;
    if (noFlameKind_ && weapon.kind == kGunKindNoFlame) f |= BF_NO_PICTURE;
    flags = static_cast<int32_t>(f);
    new VBurst(GetSystem(), owner.Get(), nullptr, weapon, body.x, body.y, static_cast<int32_t>(f | BF_GUN), a);
    // TestHits goes on using the sensor and body after this call, so it relies on Remove leaving
    // them in place until OnRemove runs.
    Remove();
}

void VGunShot::OnRemove()
{
    owner.Reset();
    if (sensor) sensor->RemoveFromPlane();
    sensor = nullptr;
    if (painter) painter->Remove();
    painter = nullptr;
    VObjectL::OnRemove();
}

intptr_t VGunShot::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_GET_TARGET) {
        AnswerPlace(body, argument);
        return 1;
    }
    return VObjectL::HandleMessage(code, argument);
}

// ---- VBullet ----

VBullet::VBullet(VOS_System* system, int32_t x, int32_t y, int32_t heading, VOSObject* newOwner,
                 const WeaponPars& newWeapon, int32_t newFlags, int32_t newTracer)
    : VGunShot(system, x, y, heading, newOwner, newWeapon, newFlags), life(newWeapon.flightTime), tracer(newTracer)
{
    noFlameKind_ = true;
    if (tracer) painter = ShotPainter(this, "TraceBullet", 0, 0);
}

void VBullet::OnInsert()
{
    AddFlightMovement(body, weapon);
    sensor = AttachMunitionSensor(body, weapon.hitWidth, weapon.hitLength);
}

void VBullet::PreStep()
{
    if (done) return;
    StepBody();
    // The body has already moved in this step, so a flight time of 30 gives 30 moves, and the
    // bullet explodes in the Step that follows the last one.
    if (--life <= 0) {
        done = 1;
        life = kDone;
    }
}

void VBullet::Step()
{
    if (done) Explode(nullptr);
    // A bullet at its end skips arming and contacts but is still tested against the wall.
    TestHits(done != 0);
}

intptr_t VBullet::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_GET_TARGET && arming > 0) {
        auto* words = reinterpret_cast<int32_t*>(argument);
        words[0] = kArmingPlace;
        words[1] = kArmingPlace;
        words[2] = 0;
        return 1;
    }
    return VGunShot::HandleMessage(code, argument);
}

// ---- VFireBall ----

VFireBall::VFireBall(VOS_System* system, int32_t x, int32_t y, int32_t heading, VOSObject* newOwner,
                     const WeaponPars& newWeapon, int32_t newFlags)
    : VGunShot(system, x, y, heading, newOwner, newWeapon, newFlags), countdown(newWeapon.delay)
{
    painter = ShotPainter(this, "FireBall", 0, 0);
}

void VFireBall::OnInsert()
{
    sensor = AttachMunitionSensor(body, weapon.hitWidth, weapon.hitLength);
    LaunchSound(true, flags, body.x, body.y);
}

void VFireBall::PreStep()
{
    if (state == 2) return;
    if (state == 1) StepBody();
    if (--countdown > 0) return;
    // With a delay of 5 and a flight time of 20, the fifth PreStep adds the movement, the next 20
    // move the body, and the last of those sets state 2. A delay of 0 starts the flight in the
    // first PreStep.
    if (++state == 1) {
        AddFlightMovement(body, weapon);
        countdown = weapon.flightTime;
    } else {
        countdown = kDone;
    }
}

void VFireBall::Step()
{
    if (state == 2) Explode(nullptr);
    TestHits(state == 2);
}

// ---- VGrenade ----

VGrenade::VGrenade(VOS_System* system, int32_t offset, VOSObject* launcher, const WeaponPars& newWeapon,
                   int32_t newFlags)
    : VObjectL(system), weapon(newWeapon), flags(newFlags)
{
    owner.Set(launcher);
    int32_t place[3] = {};
    launcher->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(place));
    PlaceOnLauncher(body, place, offset);
    countdown = weapon.delay;
    LaunchSmoke(body, weapon, kGrenadeSmokePriority, kGrenadeSmokePeriod);
    painter = ShotPainter(this, "Grenade", 1, kGrenadeHeight);
    height = kGrenadeHeight;
    peak = kGrenadePeak;
    // A flight shorter than two steps keeps its height.
    rise = DivTrunc(WrapSub(peak, height), DivTrunc(weapon.flightTime, 2));
}

void VGrenade::OnInsert() { LaunchSound(false, flags, body.x, body.y); }

void VGrenade::PreStep()
{
    if (state == 1) {
        body.Step();
        height = WrapAdd(height, rise);
        // The step down returns to a height below the peak, so the sign flips only once.
        if (height >= peak) rise = WrapNeg(rise);
        if (painter) painter->SetHeight(height);
    }
    if (state == 2) return;
    if (--countdown > 0) return;
    if (++state == 1) {
        AddFlightMovement(body, weapon);
        countdown = weapon.flightTime;
    } else {
        countdown = kDone;
    }
}

void VGrenade::Step()
{
    if (state != 2) return;
    // Altitude -1 is passed whatever the height in the arc, which serves only the picture.
    new VBurst(GetSystem(), owner.Get(), nullptr, weapon, body.x, body.y, flags, -1);
    Remove();
}

void VGrenade::OnRemove()
{
    owner.Reset();
    if (painter) painter->Remove();
    painter = nullptr;
    VObjectL::OnRemove();
}

intptr_t VGrenade::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_GET_TARGET) {
        AnswerPlace(body, argument);
        return 1;
    }
    return VObjectL::HandleMessage(code, argument);
}
