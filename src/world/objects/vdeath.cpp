/*
 * Keeps a destroyed unit moving as a wreck until its soul reports the end. In Step the soul thinks
 * and the control word becomes movement targets for the body; the next PreStep moves the body and
 * adds smoke. Soul and picture are given addresses of members of the wreck, so both must be let go
 * before it is freed: by OnRemove once inserted, by the destructor before that.
 */
#include "world/objects/vdeath.h"

#include "common/fixed.h"
#include "world/ai/air_death_soul.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/objects/vbase_object.h"
#include "world/painters/object_painters.h"
#include "world/painters/static_painters.h"

#include <cstdio>

namespace {

constexpr int32_t kWreckPriority = 0x1000;
constexpr int32_t kSmokePriority = 0x1010;
constexpr uint8_t kSmokeLevel = 0x90;
constexpr uint32_t kSmokePeriod = 16;
constexpr int32_t kCrashPriority = 0xFFF;
constexpr uint32_t kCrashPeriod = 4;
constexpr int32_t kCrashHold = -500;

} // namespace

// An altitude of 80.0 gives a shadow altitude of 10.0 + 4.0 = 14.0.
int32_t WreckShadowAltitude(int32_t altitude) { return WrapAdd(DivTrunc(altitude, 8), 0x40000); }

// Body and parameters are copied, so the wreck moves on without the dead unit; motion.body must
// not be null. The altitude entry of -1 makes Step skip the altitude controls. A null name becomes
// empty and a long one is cut to 33 characters.
VDeath::VDeath(VOS_System* system, const ObjectPars* p, const DeathMotion& motion, const char* deathName)
    : VObjectLM(system, 1, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000)
{
    parameters = *p;
    body = *motion.body;
    forwardEntry = motion.forward;
    strafeEntry = motion.strafe;
    turnEntry = motion.turn;
    altitudeEntry = -1;
    std::snprintf(name, sizeof name, "%s", deathName ? deathName : "");
    counter = 0;
    controlWord = 0;
}

VDeath::~VDeath()
{
    if (inserted_) return;
    if (picture) picture->Remove();
    picture = nullptr;
    ReleaseSoul(soul);
    soul = nullptr;
}

void VDeath::PreStep()
{
    counter = WrapAdd(counter, 1);
    if (counter % kSmokeEvery == 0) {
        if (SattView* view = CurrentMission().view)
            new StaticPainterA(view, "SmokeCloud0", kSmokePriority, kSmokeLevel, body.x, body.y, 0, 0,
                               kSmokePeriod, 0);
    }
    // The frame advances every four steps and wraps to 0 after 1024, as the cell holds one byte.
    frameMatrix.cells[0] = static_cast<uint8_t>(counter / 4);
    body.Step();
}

void VDeath::Step()
{
    if (!soul) return;
    if (soul->Think(nullptr) == 1) {
        // Cleared before Crash and without ReleaseSoul, so that OnRemove does not release a soul
        // that has already finished.
        soul = nullptr;
        Crash();
        return;
    }
    ApplyMoveControls(controlWord, &body, &parameters);
    if (altitudeEntry != -1) ApplyAltitudeControls(controlWord, &altitudeBody, &parameters);
}

void VDeath::Crash() { Remove(); }

void VDeath::OnRemove()
{
    if (picture) picture->Remove();
    picture = nullptr;
    // Torn down before its soul finished: the soul goes with it.
    ReleaseSoul(soul);
    soul = nullptr;
    VObjectLM::OnRemove();
}

// Needs motion.altitudeBody, which DeathMotion leaves null by default. Without a view there is no
// picture, but the soul still brings the wreck down.
VDeathAir::VDeathAir(VOS_System* system, const ObjectPars* p, const DeathMotion& motion, int32_t driftX,
                     int32_t driftY, const char* deathName)
    : VDeath(system, p, motion, deathName)
{
    altitudeBody = *motion.altitudeBody;
    altitudeEntry = motion.altitudeEntry;
    if (SattView* view = CurrentMission().view)
        picture = new MatrixPainter_OS(view, &body, &frameMatrix, 0, -1, name, kWreckPriority, 1,
                                       WreckShadowAltitude(altitudeBody.x));
    soul = new AirDeathSoul(&controlWord, &parameters, driftX, driftY, &body, &altitudeBody);
}

void VDeathAir::PreStep()
{
    VDeath::PreStep();
    altitudeBody.Step();
    // Follows the altitude step, so the shadow matches the height just reached.
    if (picture) picture->SetAltitude(WreckShadowAltitude(altitudeBody.x));
}

void VDeathAir::Crash()
{
    if (SattView* view = CurrentMission().view)
        new StaticPainterS(view, name, kCrashPriority, body.x, body.y, WrapAngle256(FixedRound(body.heading)), 0,
                           kCrashPeriod, kCrashHold);
    Remove();
}
