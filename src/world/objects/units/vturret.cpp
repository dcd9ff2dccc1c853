/*
 * Runs a turret whose altitude decides whether it can be touched. altitudeBody.x holds that
 * altitude; PreStep compares it with the up flag and, on a crossing of 1.0, switches the picture's
 * marker and places the parts again. UpdateParts parks the first bodies outside the world while
 * the altitude is low. The up flag is set last and decides whether life bar requests are passed
 * on. A table gives each variant its names, answers and flashes.
 */
#include "world/objects/units/vturret.h"

#include "common/fixed.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/data/map_objects.h"
#include "world/objects/collision_parts.h"
#include "world/painters/guns_painter.h"
#include "world/painters/object_painters.h"
#include "world/painters/static_painters.h"

namespace {

constexpr Fixed kDownAltitude = 0x10000; // 1.0: at or below it the turret is down
constexpr Fixed kUpAltitude = 0x20000;   // 2.0: the picture's last frame
constexpr int32_t kStartsDown = 1;       // the record's altitude word
constexpr int32_t kPicturePriority = 0x1000;
constexpr Fixed kShadowAltitude = 0x60000;
constexpr int32_t kGunsPriority = 0x1001;
constexpr int32_t kFlashPoints = 2;
constexpr int32_t kParkedPlace = -256;
constexpr int32_t kDeathPriority = 0xFFF;
constexpr uint32_t kDeathPeriod = 4;
constexpr int32_t kDeathHold = -500;
constexpr int32_t kLifeBarHidden = 2;

// The row number is the variant. A null guns name leaves the guns pointer null, so the rocket
// turret's gun callbacks do nothing.
const TurretClass kTurrets[2] = {
    {"GunTurret", "GTurret", "GunTurret.Data", 10, 0x400, 12, "GunTurret.Blow"},
    {"RocketTurret", "RTurret", nullptr, 11, 0x800, 12, "RocketTurret.Blow"},
};

} // namespace

// A variant other than 1 gets the gun turret's row. The table is static, so the reference a turret
// keeps stays valid as long as the program runs.
const TurretClass& TurretClassOf(int32_t variant) { return kTurrets[variant == 1 ? 1 : 0]; }

VTurret::VTurret(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* newSoul,
                 int32_t variantNumber)
    : VWaterObj(system, record, defaults, 1, newSoul), variant(variantNumber), kind(TurretClassOf(variantNumber))
{
    MissionWorld& m = CurrentMission();
    // Only the exact word 1 starts it down, at 1.0; another value, 0 included, starts it up at
    // 2.0.
    const bool startsDown = RecordWord(record, MR_ALTITUDE) == kStartsDown;
    altitudeBody.changed = 1;
    altitudeBody.x = startsDown ? kDownAltitude : kUpAltitude;
    altitudeBody.y = 0;
    altitudeBody.heading = 0;
    up = startsDown ? 0 : 1;
    if (m.view) {
        secondPainter = new StillPainter_OS(m.view, &motion, &altitudeBody, (partFlags >> 4) & 0xF,
                                            startsDown ? -1 : 1, kDownAltitude, kUpAltitude, kind.pictureName,
                                            kPicturePriority, 1, kShadowAltitude);
        if (kind.gunsName) guns = new GunsPainter(m.view, &motion, nullptr, kind.gunsName, kGunsPriority);
    }
    // The bar of one that starts down stays hidden whatever the switch; the
    // turret's own answer to the message would ignore this.
    if (m.lifeBars == 1 && startsDown) VBaseObject::HandleMessage(OM_SHOW_LIFEBAR, kLifeBarHidden);
}

VTurret::~VTurret()
{
    // Removed, the guns painter went with the removal; never inserted, it goes now.
    if (guns) guns->Remove();
}

// The plain cast relies on the constructor having put a StillPainter_OS in this slot; storing
// another kind of painter there would break it. Null stays null.
StillPainter_OS* VTurret::Picture() const { return static_cast<StillPainter_OS*>(secondPainter); }

void VTurret::OnInsert()
{
    VWaterObj::OnInsert();
    // Parks the bodies of one that starts down; the 0 leaves out MarkMoved.
    if (!up) UpdateParts(0);
}

void VTurret::OnRemove()
{
    if (guns) guns->Remove();
    guns = nullptr;
    VWaterObj::OnRemove();
}

void VTurret::PreStep()
{
    // Names VBaseObject's version directly, so an override in VWaterObj would not run.
    VBaseObject::PreStep();
    // The test reads the altitude of the last step: the bodies follow one
    // step after the altitude crossed 1.0.
    if (!up && altitudeBody.x > kDownAltitude) {
        if (StillPainter_OS* picture = Picture()) picture->ShowMarker(1);
        UpdateParts(1);
        up = 1;
    } else if (up && altitudeBody.x <= kDownAltitude) {
        // Exactly 1.0 counts as down both here and in UpdateParts, so the flag and the bodies
        // agree.
        if (StillPainter_OS* picture = Picture()) picture->ShowMarker(0);
        UpdateParts(1);
        up = 0;
    }
    // Without this flag the altitude is not stepped here, so PreStep alone neither raises nor
    // sinks the turret.
    if (flags & UF_ALTITUDE_CONTROLS) altitudeBody.Step();
}

void VTurret::UpdateParts(int32_t notify)
{
    // The base places the parts first. Above 1.0 that is the whole job and brings parked bodies
    // back; at or below it the parking has to be repeated after each placing.
    VWaterObj::UpdateParts(notify);
    if (altitudeBody.x > kDownAltitude) return;
    // Parts 0 to 2 must be of type ObjectBody for the cast below. Empty slots are skipped, and
    // later parts keep the place the base gave them.
    for (int part = 0; part <= 2 && part < think.partCount; ++part) {
        auto* body = static_cast<ObjectBody*>(think.partBodies[part]);
        if (!body) continue;
        body->rect.x = kParkedPlace;
        body->rect.y = kParkedPlace;
        if (notify == 1) body->MarkMoved();
    }
}

intptr_t VTurret::HandleMessage(int32_t code, intptr_t argument)
{
    switch (code) {
    case OM_GET_BURST_KIND:
        return kind.burstKind;
    case OM_GET_SCORE_VALUE:
        if (think.scoreValue == 0) return kind.scoreWhenNone;
        break;
    case OM_GET_TARGET_PICTURE:
        return kind.targetPicture;
    case OM_GET_NAME:
        return reinterpret_cast<intptr_t>(kind.name);
    case OM_SHOW_LIFEBAR:
        // While down, the request counts as answered but goes no further, so the bar stays as it
        // was.
        if (!up) return 1;
        break;
    default:
        break;
    }
    return VWaterObj::HandleMessage(code, argument);
}

void VTurret::OnGunFired(int32_t)
{
    // Both points light together, whichever weapon fired.
    if (guns)
        for (int32_t g = 0; g < kFlashPoints; ++g) guns->GunOn(g);
}

void VTurret::OnGunStopped(int32_t)
{
    if (guns)
        for (int32_t g = 0; g < kFlashPoints; ++g) guns->GunOff(g);
}

void VTurret::Die(int32_t quiet)
{
    if (quiet == 0) {
        // Made before the base's Die and with the place passed as values, so the picture does not
        // follow the turret.
        if (SattView* view = CurrentMission().view)
            new StaticPainterS(view, kind.deathName, kDeathPriority, motion.x, motion.y,
                               WrapAngle256(FixedRound(motion.heading)), 0, kDeathPeriod, kDeathHold);
    }
    VWaterObj::Die(quiet);
}

VOSObject* BuildGunTurret(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new VTurret(system, record, pars, soul, 0);
}

VOSObject* BuildRocketTurret(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new VTurret(system, record, pars, soul, 1);
}
