/*
 * Builds two foot soldiers and two boats on top of the shared ground and water units. A
 * constructor fills the frame matrix and makes a painter that holds pointers to the unit's motion
 * and matrix, so PreStep animates by writing matrix cells alone. Messages go first to a common
 * function with the class's answers, then to the base. Gun callbacks switch flash points, and a
 * rocket launch is held back until the raising animation ends. Die leaves a separate picture on
 * the ground unless it is quiet, then lets the base finish.
 */
#include "world/objects/units/vground_units.h"

#include "common/fixed.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/data/game_tables.h"
#include "world/data/random_numbers.h"
#include "world/painters/guns_painter.h"
#include "world/painters/object_painters.h"
#include "world/painters/overlay_painters.h"
#include "world/painters/static_painters.h"

#include <cstdio>

namespace {

constexpr int32_t kUnitPriority = 0x1000;
constexpr int32_t kGunsPriority = 0x1001;
constexpr int32_t kDeathPriority = 0xFFF;
constexpr int32_t kSoldierHighThreshold = 70;
constexpr int32_t kSoldierLowThreshold = 40;
constexpr int32_t kLauncherWait = 0x10000;
constexpr uint8_t kViperMatrix = 7;
// Cell 24 is row 3, column 3 of the 7 x 7 matrix (3 * 7 + 3). The constructor gives it frame 24,
// so the same number also serves as the frame's resting value in PreStep.
constexpr uint8_t kViperCentreCell = 24;
constexpr int32_t kViperRockPeriod = 66;
constexpr int32_t kViperShadowLow = 0xC000;
constexpr int32_t kViperShadowHigh = 0x2D400;

// The main painter every one of them shows.
MatrixPainter_OS* MakePainter(VBaseObject& unit, const char* name, Fixed shadow)
{
    // Without a view there is no painter and mainPainter is left as it was, so callers must accept
    // null.
    SattView* view = CurrentMission().view;
    if (!view) return nullptr;
    // Bits 4 to 7 of partFlags are passed on as a number from 0 to 15: 0x35 gives 3.
    auto* painter = new MatrixPainter_OS(view, &unit.motion, &unit.frameMatrix, (unit.partFlags >> 4) & 0xF, 1, name,
                                         kUnitPriority, 1, shadow);
    unit.mainPainter = painter;
    return painter;
}

// Takes MakePainter's result, so a unit without a picture gets no flashes either. The guns pointer
// is then null, which the gun callbacks and OnRemove test for.
GunsPainter* MakeGuns(VBaseObject& unit, MatrixPainter_OS* painter, const char* description)
{
    SattView* view = CurrentMission().view;
    return view && painter ? new GunsPainter(view, &unit.motion, painter, description, kGunsPriority) : nullptr;
}

void SoldierLifeBar(VBaseObject& unit)
{
    if (!unit.lifeBar) return;
    unit.lifeBar->bar.highThreshold = kSoldierHighThreshold;
    unit.lifeBar->bar.lowThreshold = kSoldierLowThreshold;
    unit.lifeBar->bar.dirty = 1;
}

// The death animation on the ground.
void DeathPicture(VBaseObject& unit, const char* name, uint32_t period, int32_t hold)
{
    // Position and heading are passed as values, not as a pointer to the motion, so the picture
    // does not depend on the unit afterwards.
    if (SattView* view = CurrentMission().view)
        new StaticPainterS(view, name, kDeathPriority, unit.motion.x, unit.motion.y,
                           WrapAngle256(FixedRound(unit.motion.heading)), 0, period, hold);
}

// Answers 18, 19 (when the record gives no score), 21 and 45; -1 for others.
intptr_t ClassAnswer(const VBaseObject& unit, int32_t code, intptr_t burst, intptr_t score, intptr_t picture,
                     const char* name, bool* answered)
{
    *answered = true;
    // A code not listed, or a score the record sets itself, ends with answered false and the
    // caller asks the base; the 0 returned then carries no meaning. With a record score of 0 the
    // trooper answers 512; with 100 the base is asked.
    switch (code) {
    case OM_GET_BURST_KIND:
        return burst;
    case OM_GET_SCORE_VALUE:
        if (unit.think.scoreValue == 0) return score;
        break;
    case OM_GET_TARGET_PICTURE:
        return picture;
    case OM_GET_NAME:
        return reinterpret_cast<intptr_t>(name);
    default:
        break;
    }
    *answered = false;
    return 0;
}

} // namespace

// ---- VTrooper ----

VTrooper::VTrooper(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* newSoul)
    : VGroundObj(system, record, defaults, 1, newSoul)
{
    frameMatrix.cells[0] = 0;
    MakePainter(*this, "EnemyTrooper", 0x16A00);
    SoldierLifeBar(*this);
}

void VTrooper::OnInsert()
{
    animationCounter = 0;
    VGroundObj::OnInsert();
}

void VTrooper::PreStep()
{
    VGroundObj::PreStep();
    // The frame wait: a value of 30 means 30 PreSteps that only count down, so a new idle frame
    // comes every 31.
    if (animationCounter > 0) {
        --animationCounter;
        return;
    }
    ++counter;
    uint8_t& frame = frameMatrix.cells[0];
    switch (state) {
    case TS_IDLE:
        frame = static_cast<uint8_t>(counter % 9);
        animationCounter = 30;
        break;
    case TS_RAISING:
        // FireRocket zeroed counter, so the raise runs from frame 10 to 21 in twelve changes, six
        // PreSteps apart, and 21 marks the launcher as up. Without that reset it would begin
        // somewhere in the middle.
        frame = static_cast<uint8_t>(9 + counter % 13);
        animationCounter = 5;
        if (frame == 21) state = TS_RAISED;
        break;
    case TS_LOWERING:
        // The same way back: counter 1 gives frame 20 and counter 12 gives frame 9, where idling
        // resumes.
        frame = static_cast<uint8_t>(21 - counter % 13);
        animationCounter = 15;
        if (frame == 9) state = TS_IDLE;
        break;
    default:
        break;
    }
}

// Works in two calls. The first only arms and starts the raise, returning 0; once PreStep has
// reached TS_RAISED, Step calls again and the base launches. A call while the launcher is still
// rising or lowering starts the raise from its beginning.
int32_t VTrooper::FireRocket(int32_t slot)
{
    if (armed && state == TS_RAISED) {
        // Disarmed before the launch, so that Step does not fire again on its own.
        armed = 0;
        state = TS_LOWERING;
        counter = 0;
        return VGroundObj::FireRocket(slot);
    }
    armed = 1;
    state = TS_RAISING;
    counter = 0;
    think.rocketCounter = 0;
    think.rocketInterval = kLauncherWait;
    return 0;
}

void VTrooper::Step()
{
    VGroundObj::Step();
    // The slot is read from think.rocketSlot now; the argument of the call that began the raise is
    // not kept.
    if (armed && state == TS_RAISED) FireRocket(think.rocketSlot);
}

intptr_t VTrooper::HandleMessage(int32_t code, intptr_t argument)
{
    bool answered = false;
    const intptr_t a = ClassAnswer(*this, code, 4, 0x200, 6, "EnemyTrooper", &answered);
    return answered ? a : VGroundObj::HandleMessage(code, argument);
}

void VTrooper::Die(int32_t quiet)
{
    if (quiet == 0) {
        char name[40];
        std::snprintf(name, sizeof name, "EnemyTrooper.Blow%i", FreeRandom(0, 3));
        DeathPicture(*this, name, 4, -500);
    }
    VGroundObj::Die(quiet);
}

// ---- VGunKid ----

VGunKid::VGunKid(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* newSoul)
    : VGroundObj(system, record, defaults, 1, newSoul)
{
    frameMatrix.cells[0] = 0;
    // The main painter is made first, since the guns painter is built on it.
    guns = MakeGuns(*this, MakePainter(*this, "G.EnemyTrooper", 0x16A00), "GunkidGuns.Data");
    SoldierLifeBar(*this);
}

void VGunKid::PreStep()
{
    VGroundObj::PreStep();
    if (animationCounter > 0) {
        --animationCounter;
        return;
    }
    ++counter;
    if (state == 0) {
        frameMatrix.cells[0] = static_cast<uint8_t>(counter % 9);
        animationCounter = 30;
    } else {
        // Firing holds frame 0. OnGunFired leaves animationCounter alone, so an idle frame may
        // stay for up to 30 more PreSteps before this shows, while the flash is switched on at
        // once.
        frameMatrix.cells[0] = 0;
        animationCounter = 10;
    }
}

void VGunKid::OnRemove()
{
    if (guns) guns->Remove();
    // Cleared so that a gun callback arriving during or after the base's removal finds null.
    guns = nullptr;
    VGroundObj::OnRemove();
}

intptr_t VGunKid::HandleMessage(int32_t code, intptr_t argument)
{
    bool answered = false;
    const intptr_t a = ClassAnswer(*this, code, 5, 0x100, 6, "G.EnemyTrooper", &answered);
    return answered ? a : VGroundObj::HandleMessage(code, argument);
}

void VGunKid::OnGunFired(int32_t)
{
    state = 1;
    if (guns) guns->GunOn(0);
}

void VGunKid::OnGunStopped(int32_t)
{
    state = 0;
    if (guns) guns->GunOff(0);
}

void VGunKid::Die(int32_t quiet)
{
    if (quiet == 0) {
        char name[40];
        std::snprintf(name, sizeof name, "G.EnemyTrooper.Blow%i", FreeRandom(0, 1));
        DeathPicture(*this, name, 4, -500);
    }
    VGroundObj::Die(quiet);
}

// ---- VViper ----

VViper::VViper(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* newSoul)
    : VWaterObj(system, record, defaults, kViperMatrix, newSoul)
{
    // Each of the 49 cells starts with the frame of its own number; afterwards PreStep changes
    // only the centre one.
    for (uint32_t c = 0; c < uint32_t{kViperMatrix} * kViperMatrix; ++c) frameMatrix.cells[c] = static_cast<uint8_t>(c);
    guns = MakeGuns(*this, MakePainter(*this, "Viper", 0x2D40F), "ViperGuns.Data");
}

void VViper::PreStep()
{
    VWaterObj::PreStep();
    if (animationCounter > 0) {
        --animationCounter;
    } else {
        animationCounter = kViperRockPeriod;
        uint8_t& frame = frameMatrix.cells[kViperCentreCell];
        // From 24 the frame goes 25, 24, 23, 24, 25 and so on, one change every 67 PreSteps. The
        // direction flips only once the frame has passed 24, so it stays within one of it.
        if (rockingDirection == 1) {
            --frame;
            if (frame < kViperCentreCell) rockingDirection = 0;
        } else {
            ++frame;
            if (frame > kViperCentreCell) rockingDirection = 1;
        }
    }
    shadowAltitude = WrapSub(shadowAltitude, shadowStep);
    // A limit is passed by less than one step, so the reversed step brings the altitude back
    // inside and the sign does not flip twice in a row. From 0x21F0B it falls by 0x380 for 101
    // PreSteps to 0xBD8B, below 0xC000, and then rises.
    if (shadowAltitude < kViperShadowLow || shadowAltitude > kViperShadowHigh) shadowStep = WrapNeg(shadowStep);
    // The cast gives null when there was no view and so no painter.
    if (auto* painter = dynamic_cast<MatrixPainter_OS*>(mainPainter)) painter->SetAltitude(shadowAltitude);
}

void VViper::OnRemove()
{
    if (guns) guns->Remove();
    guns = nullptr;
    VWaterObj::OnRemove();
}

intptr_t VViper::HandleMessage(int32_t code, intptr_t argument)
{
    bool answered = false;
    const intptr_t a = ClassAnswer(*this, code, 7, 0xC00, 11, "Viper", &answered);
    return answered ? a : VWaterObj::HandleMessage(code, argument);
}

void VViper::SwitchFlashes(int32_t weaponId, bool on)
{
    const int32_t kind = GunEntry(weaponId).kind;
    // Gun kind 0 has points 0 and 1, kind 4 has points 2 and 3, and other kinds have no flash.
    // Both callbacks come through here, so a weapon switches off the same pair it switched on.
    const int32_t first = kind == 0 ? 0 : kind == 4 ? 2 : -1;
    if (first < 0 || !guns) return;
    for (int32_t g = first; g < first + 2; ++g) {
        if (on) guns->GunOn(g);
        else guns->GunOff(g);
    }
}

void VViper::OnGunFired(int32_t weaponId) { SwitchFlashes(weaponId, true); }
void VViper::OnGunStopped(int32_t weaponId) { SwitchFlashes(weaponId, false); }

void VViper::Die(int32_t quiet)
{
    if (quiet == 0) DeathPicture(*this, "Viper.Blow", 6, -300);
    VWaterObj::Die(quiet);
}

// ---- VEBoat ----

VEBoat::VEBoat(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* newSoul)
    : VWaterObj(system, record, defaults, 1, newSoul)
{
    frameMatrix.cells[0] = 0;
    MakePainter(*this, "EscapeBoat", 0x38000);
}

intptr_t VEBoat::HandleMessage(int32_t code, intptr_t argument)
{
    bool answered = false;
    const intptr_t a = ClassAnswer(*this, code, 8, 0x2000, 4, "EscapeBoat", &answered);
    return answered ? a : VWaterObj::HandleMessage(code, argument);
}

void VEBoat::Die(int32_t quiet)
{
    // Made before the base's Die, from the boat's place at that moment.
    if (quiet == 0) DeathPicture(*this, "EscapeBoat.Blow", 4, 2);
    VWaterObj::Die(quiet);
}

// The builders only construct: the painters exist by then, while the work of OnInsert waits for
// the insertion.
VOSObject* BuildTrooper(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new VTrooper(system, record, pars, soul);
}
VOSObject* BuildGunKid(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new VGunKid(system, record, pars, soul);
}
VOSObject* BuildViper(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new VViper(system, record, pars, soul);
}
VOSObject* BuildEscapeBoat(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new VEBoat(system, record, pars, soul);
}
