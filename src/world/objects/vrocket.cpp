/*
 * Drives a rocket by one countdown that its states share. PreStep counts it down, moves the state
 * on through the virtual SetState, where each class adds its own movement, and advances the body;
 * StepRocket acts on that state with smoke, contacts, the wall test and sound. Explode creates the
 * burst, asks for removal and leaves the state at expired, so PreStep counts no further. An
 * altitude of -1 marks a burst on a wall.
 */
#include "world/objects/vrocket.h"

#include "engine/sound/sound_sources.h"
#include "engine/system/stack_queue.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/objects/collision_parts.h"
#include "world/objects/munition_support.h"
#include "world/objects/vbase_object.h"
#include "world/objects/vburst.h"
#include "world/objects/vmega_burst.h"
#include "world/painters/rocket_painter.h"
#include "world/painters/static_painters.h"

namespace {

constexpr int32_t kRocketPriority = 0x1010;
constexpr uint8_t kSmokeLevel = 0x90;
constexpr uint32_t kLaunchSmokePeriod = 4;
constexpr uint32_t kTrailPeriod = 3;
constexpr int32_t kSmokeOnLauncher = 20;
constexpr int32_t kSmokeAtLaunch = 10;
constexpr int32_t kExpired = 0x10000;
constexpr int32_t kChainKind = 5;
constexpr int32_t kLockRadiusWord = 0x58;

// The smoke of a rocket in flight: every 8 steps while it moves less than
// three pixels toward increasing x in a step, else every 4.
int32_t TrailReload(const PhysBody& body) { return body.dx < 0x30000 ? 8 : 4; }

} // namespace

// ---- VRocket ----

VRocket::VRocket(VOS_System* system, int32_t newOffset, VOSObject* newLauncher, const WeaponPars& newWeapon,
                 int32_t newWeaponWord)
    : VObjectL(system), weapon(newWeapon), offset(newOffset), weaponWord(static_cast<uint32_t>(newWeaponWord))
{
    // The launcher must not be null here. Its id is kept beside the link because the contact test
    // still needs it once the launcher has gone.
    launcherId = newLauncher->id;
    launcher.Set(newLauncher);
    newLauncher->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(launcherPlace));
    altitude = static_cast<int32_t>(newLauncher->HandleMessage(OM_GET_ALTITUDE, 0));
    PlaceOnLauncher(body, launcherPlace, offset);
    LaunchSmoke(body, weapon, kRocketPriority, kLaunchSmokePeriod);
    if (SattView* view = CurrentMission().view) painter = new RocketPainter(view, this, weaponWord);
    state = kRocketOnLauncher;
    smokeCountdown = kSmokeOnLauncher;
    countdown = weapon.delay;
    arming = weapon.arming;
}

void VRocket::OnInsert()
{
    // The sensor exists only from here on and StepRocket reads it without a check, so insertion
    // must come before the first step.
    sensor = AttachMunitionSensor(body, weapon.hitWidth, weapon.hitLength);
    sound = LaunchSound(false, static_cast<int32_t>(weaponWord), launcherPlace[0], launcherPlace[1]);
}

void VRocket::AddFlight() { AddFlightMovement(body, weapon); }

void VRocket::PreStep()
{
    if (state != kRocketExpired) {
        --smokeCountdown;
        if (state == kRocketOnLauncher && launcher.Get()) {
            // A launcher that has gone leaves the rocket where it last was.
            launcher.Get()->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(launcherPlace));
            PlaceOnLauncher(body, launcherPlace, offset);
        }
        // Delay and flight time share this counter. With a delay of 3 and a flight time of 50, the
        // third call launches the rocket and the 53rd expires it; a delay of 0 launches on the
        // first call.
        if (--countdown <= 0) {
            if (state == kRocketOnLauncher) {
                SetState(kRocketFlying);
                // Replaces what is left of the slower launcher count, so the first puff of the
                // flight comes ten steps after the launch.
                smokeCountdown = kSmokeAtLaunch;
                countdown = weapon.flightTime;
            } else {
                SetState(kRocketExpired);
                countdown = kExpired;
            }
        }
    }
    if (body.Step()) FollowBody(sensor, body);
}

bool VRocket::StepRocket()
{
    if (smokeCountdown <= 0) {
        smokeCountdown = state == kRocketOnLauncher ? kSmokeOnLauncher : TrailReload(body);
        if (SattView* view = CurrentMission().view)
            new StaticPainterA(view, "SmokeCloudF", kRocketPriority, kSmokeLevel, body.x, body.y,
                               WrapAngle256(FixedRound(body.heading)), 0, kTrailPeriod, 0);
    }
    if (state == kRocketExpired) {
        Explode(nullptr);
    } else if (state == kRocketFlying) {
        // While arming, contacts are thrown away so that a body met now is not hit later, and the
        // wall test and the sound are skipped too. An arming of 3 covers the first three flying
        // steps; it does not run down on the launcher, and expiry above does not wait for it.
        if (arming > 0) {
            --arming;
            ResetPtrRing(sensor->contacts);
            return false;
        }
        if (VOSObject* victim = FirstHittableContact(sensor, launcherId)) Explode(victim);
    }
    ResetPtrRing(sensor->contacts);
    // Also after a hit in this step: a second burst on the wall.
    if (HitsWall(altitude, body)) {
        altitude = -1;
        Explode(nullptr);
    }
    // The source is moved on even frames only. Once it cannot be moved the handle becomes -1 and
    // is not tried again.
    if ((FrameCounter() & 1) == 0 && sound != -1) {
        SoundSources* sources = CurrentMission().sound;
        if (!sources || sources->MoveSource(sound, body.x, body.y, body.dx, body.dy) == 0) sound = -1;
    }
    return true;
}

void VRocket::Step() { StepRocket(); }

void VRocket::Explode(VOSObject* victim)
{
    const int32_t a = victim ? static_cast<int32_t>(victim->HandleMessage(OM_GET_ALTITUDE, 0)) : altitude;
    if (a == -1) weaponWord |= BF_ON_WALL;
    const auto word = static_cast<int32_t>(weaponWord);
    if (weapon.kind == kChainKind)
        new VMegaBurst(GetSystem(), launcher.Get(), victim, weapon, body.x, body.y, word, a);
    else
        new VBurst(GetSystem(), launcher.Get(), victim, weapon, body.x, body.y, word, a);
    Remove();
    state = kRocketExpired;
}

void VRocket::OnRemove()
{
    launcher.Reset();
    if (painter) painter->Remove();
    painter = nullptr;
    if (sensor) sensor->RemoveFromPlane();
    sensor = nullptr;
    VObjectL::OnRemove();
}

intptr_t VRocket::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_GET_TARGET) {
        if (inactive) return 0;
        auto* words = reinterpret_cast<int32_t*>(argument);
        words[0] = body.x;
        words[1] = body.y;
        words[2] = WrapAngle256(FixedRound(body.heading));
        return 1;
    }
    return VObjectL::HandleMessage(code, argument);
}

// ---- VRocketB ----

void VRocketB::SetState(int32_t newState)
{
    state = newState;
    if (newState == kRocketFlying) AddFlight();
}

// ---- VRocketG ----

VRocketG::VRocketG(VOS_System* system, int32_t newOffset, VOSObject* newLauncher, const WeaponPars& newWeapon,
                   int32_t newWeaponWord, VOSObject* newTarget)
    : VRocket(system, newOffset, newLauncher, newWeapon, newWeaponWord), target(newTarget)
{
    // The thinker's output lands in this object's own member, so a VRocketG must stay at one
    // address.
    thinker.output = &controls;
    controls = 0;
    targetLink.Set(target);
    motion = RocketParsEntry(0);
    homing = 0;
}

void VRocketG::SetState(int32_t newState)
{
    state = newState;
    if (newState != kRocketFlying) return;
    if (!targetLink.Get()) {
        // The target went before the launch: a straight flight.
        AddFlight();
        return;
    }
    const int32_t forward[6] = {1, 0, 0, 0, 0, -1};
    // 0x400000 is 64 in 16.16, a quarter of the 256-unit circle that headings use.
    const int32_t sideways[6] = {1, 0x400000, 0, 0, 0, -1};
    const int32_t turn[3] = {0, 0, -1};
    forwardHandle = body.AddDirMove(forward);
    sidewaysHandle = body.AddDirMove(sideways);
    turnHandle = body.AddTurn(turn);
    // The link watched the target up to the launch, which is what makes the raw pointer usable
    // below. From here on the thinker has the target, and OnRemove resets the link only if homing
    // never began.
    targetLink.Reset();
    thinker.SetTarget(target, motion.At(kLockRadiusWord), 0);
    homing = 1;
}

void VRocketG::Step()
{
    StepRocket();
    if (homing != 1) return;
    thinker.Think(body);
    if (thinker.IsDone()) {
        altitude = -1;
        Explode(nullptr);
    } else {
        ApplyMoveControls(static_cast<int32_t>(controls), &body, &motion);
    }
}

void VRocketG::OnRemove()
{
    if (!homing) targetLink.Reset();
    VRocket::OnRemove();
}
