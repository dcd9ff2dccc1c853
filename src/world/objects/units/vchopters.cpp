/*
 * Gives the helicopters their pictures, rotor animation, gun flashes and wreck on top of VAirObj,
 * which does the rest. One ChopterClass record per model decides between two ways of animating:
 * swapping two whole frame tables, or counting up a single frame cell. The frame matrix is shared
 * with the painter, so changing its cells changes what is drawn. In the table case the cells lie
 * inside this object, and they have to be detached before the base class cleans up.
 */
#include "world/objects/units/vchopters.h"

#include "common/fixed.h"
#include "engine/mem_res/mem_pool.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/objects/vdeath.h"
#include "world/painters/guns_painter.h"
#include "world/painters/object_painters.h"
#include "world/painters/static_painters.h"

namespace {

constexpr int32_t kChopterPriority = 0x60000;
// The comparisons are strict, so a helicopter at exactly 3.0 counts as being on the ground, both
// for the rotor and for the kind of wreck.
constexpr Fixed kRotorAltitude = 0x30000; // 3.0: the rotor turns above it
constexpr int32_t kRotorHold = 6;
constexpr int32_t kMI666Frames = 9;
constexpr Fixed kShadowLift = 0x40000;
constexpr Fixed kDriftOffset = 0xA00000; // 160.0
constexpr int32_t kCrashPriority = 0xFFF;
constexpr uint32_t kCrashPeriod = 4;
constexpr int32_t kCrashHold = -500;

// The two variants differ only in their first two strings.
const ChopterClass kMI24[2] = {
    {"MI24_Chopter", "MI24_Chopter.Blow", 0x16A06C, "MI24_Guns.Data", 0x5FFFF, 4, 2, 0x1000, 3, true},
    {"MI24_ChopterCPF", "MI24_ChopterCPF.Blow", 0x16A06C, "MI24_Guns.Data", 0x5FFFF, 4, 2, 0x1000, 3, true},
};
const ChopterClass kMI99 = {"MI99_Chopter", "MI99_Chopter.Blow", 0x16A06C, "MI99Guns.Data", 0x60001, 2, 3, 0x600, 1,
                            true};
const ChopterClass kMI666 = {"MI666_Chopter", "MI666_Chopter.Blow", 0x20A06C, nullptr, 0, 0, 9, 0x2800, 10, false};

} // namespace

// Any variant other than 1 gets the first record. The records are static, so a reference to one
// outlives every helicopter.
const ChopterClass& MI24Class(int32_t variant) { return kMI24[variant == 1 ? 1 : 0]; }
const ChopterClass& MI99Class() { return kMI99; }
const ChopterClass& MI666Class() { return kMI666; }

VChopter::VChopter(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* newSoul,
                   const ChopterClass& chopterClass)
    : VAirObj(system, record, defaults, chopterClass.rotorTables ? 5 : 1, newSoul), kind(chopterClass)
{
    if (kind.rotorTables) {
        // The matrix shows one of the helicopter's own two frame sets.
        MemFree(frameMatrix.cells);
        for (int c = 0; c < 25; ++c) {
            // Even frames go to one table and odd frames to the other: cell 3 shows frame 6 or 7,
            // and the 25 cells cover frames 0 to 49.
            rotorA[c] = static_cast<uint8_t>(2 * c);
            rotorB[c] = static_cast<uint8_t>(2 * c + 1);
        }
        frameMatrix.cells = rotorA;
    } else {
        frameMatrix.cells[0] = 0;
    }
    // Without a view there is no painter, so later uses of mainPainter and guns have to allow for
    // null.
    if (SattView* view = CurrentMission().view) {
        auto* painter = new MatrixPainter_OS(view, &motion, &frameMatrix, (partFlags >> 4) & 0xF, 1, kind.name,
                                             kChopterPriority, 1, kind.shadowAltitude);
        mainPainter = painter;
        if (kind.gunsName) guns = new GunsPainter(view, &motion, painter, kind.gunsName, kind.gunsPriority);
    }
}

VChopter::~VChopter()
{
    // The base destructor runs after this one and must not find a pointer into this object. Cells
    // that came from the base are left to it.
    if (frameMatrix.cells == rotorA || frameMatrix.cells == rotorB) frameMatrix.cells = nullptr;
}

void VChopter::OnInsert()
{
    // From 0, the first PreStep above the rotor altitude swaps the tables at once.
    if (kind.rotorTables) animationCounter = 0;
    VAirObj::OnInsert();
}

void VChopter::OnRemove()
{
    if (kind.rotorTables) {
        // Detached before the base's OnRemove, for the same reason as in the destructor.
        frameMatrix.cells = nullptr;
        if (guns) guns->Remove();
        guns = nullptr;
    }
    VAirObj::OnRemove();
}

void VChopter::PreStep()
{
    VAirObj::PreStep();
    if (altitudeBody.x > kRotorAltitude) {
        if (kind.rotorTables) {
            if (animationCounter > 0) {
                --animationCounter;
            } else {
                // Six steps count down to 0 and the next one swaps, so each table shows for seven
                // steps.
                animationCounter = kRotorHold;
                frameMatrix.cells = frameMatrix.cells == rotorA ? rotorB : rotorA;
            }
        } else if ((FrameCounter() & 3) == 0) {
            uint8_t& frame = frameMatrix.cells[0];
            frame = static_cast<uint8_t>(frame + 1);
            // Wraps after the increment, so the cell holds 0 to 8 and never names a tenth frame.
            if (frame == kMI666Frames) frame = 0;
        }
    }
    if (flags & 0x10) {
        // The cast also yields null when there is no main painter. An altitude of 16.0 gives 2.0 +
        // 4.0 = 6.0.
        if (auto* painter = dynamic_cast<MatrixPainter_OS*>(mainPainter))
            painter->SetAltitude(WrapAdd(altitudeBody.x / 8, kShadowLift));
    }
}

intptr_t VChopter::HandleMessage(int32_t code, intptr_t argument)
{
    switch (code) {
    case OM_GET_BURST_KIND:
        return kind.burstKind;
    case OM_GET_SCORE_VALUE:
        // Only a score of zero is replaced; other values are answered by the base.
        if (think.scoreValue == 0) return kind.scoreWhenNone;
        break;
    case OM_GET_TARGET_PICTURE:
        return kind.targetPicture;
    case OM_GET_NAME:
        return reinterpret_cast<intptr_t>(kind.name);
    default:
        break;
    }
    return VAirObj::HandleMessage(code, argument);
}

void VChopter::OnGunFired(int32_t weaponId)
{
    // The model's record decides, not the painter: a model with a guns picture but no view shows
    // nothing and does not fall back to the base. All flash points light together, whichever
    // weapon fired.
    if (!kind.gunsName) {
        VAirObj::OnGunFired(weaponId);
        return;
    }
    if (guns)
        for (int32_t g = 0; g < kind.flashPoints; ++g) guns->GunOn(g);
}

void VChopter::OnGunStopped(int32_t weaponId)
{
    if (!kind.gunsName) {
        VAirObj::OnGunStopped(weaponId);
        return;
    }
    if (guns)
        for (int32_t g = 0; g < kind.flashPoints; ++g) guns->GunOff(g);
}

void VChopter::Die(int32_t quiet)
{
    if (quiet == 0) {
        // The wreck is made before the base's Die, while the motion and its entries still describe
        // the flight. In the air VDeathAir receives them together with a point 160.0 away on both
        // axes; on the ground a still picture at the rounded heading is enough.
        if (altitudeBody.x > kRotorAltitude) {
            DeathMotion m;
            m.body = &motion;
            m.forward = forwardEntry;
            m.strafe = strafeEntry;
            m.turn = turnEntry;
            m.altitudeBody = &altitudeBody;
            m.altitudeEntry = altitudeEntry;
            new VDeathAir(GetSystem(), &parameters, m, WrapAdd(motion.x, kDriftOffset), WrapAdd(motion.y, kDriftOffset),
                          kind.deathName);
        } else if (SattView* view = CurrentMission().view) {
            new StaticPainterS(view, kind.deathName, kCrashPriority, motion.x, motion.y,
                               WrapAngle256(FixedRound(motion.heading)), 0, kCrashPeriod, kCrashHold);
        }
    }
    VAirObj::Die(quiet);
}

VChopterMI24::VChopterMI24(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul,
                           int32_t variantNumber)
    : VChopter(system, record, defaults, soul, MI24Class(variantNumber)), variant(variantNumber)
{
}

VChopterMI99::VChopterMI99(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul)
    : VChopter(system, record, defaults, soul, MI99Class())
{
}

VChopterMI666::VChopterMI666(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul)
    : VChopter(system, record, defaults, soul, MI666Class())
{
}

VOSObject* BuildMI24(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new VChopterMI24(system, record, pars, soul, 0);
}

// The same class as BuildMI24 creates, with variant 1 selecting the second record.
VOSObject* BuildMI24CPF(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new VChopterMI24(system, record, pars, soul, 1);
}

VOSObject* BuildMI99(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new VChopterMI99(system, record, pars, soul);
}

VOSObject* BuildMI666(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new VChopterMI666(system, record, pars, soul);
}
