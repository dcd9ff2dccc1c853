/*
 * Sets up the hero ship's body, matrix picture and gun flashes from its map record, then animates
 * them in PreStep on top of the base unit's step. Both painters read this object's motion
 * directly, and the guns painter also reads the matrix painter, so the picture is made first.
 * Without a view neither exists, and the code that uses them checks for that.
 */
#include "world/objects/vvorn.h"

#include "common/fixed.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/data/game_tables.h"
#include "world/data/map_objects.h"
#include "world/painters/guns_painter.h"
#include "world/painters/object_painters.h"
#include "world/painters/static_painters.h"

namespace {

constexpr int32_t kShipPriority = 0x1000;
constexpr int32_t kGunsPriority = 0x1001;
constexpr Fixed kShipShadowAltitude = 0x2D40F;
constexpr int32_t kWreckPriority = 0xFFF;
constexpr uint32_t kWreckPeriod = 6;
constexpr int32_t kWreckHold = -300;
constexpr int32_t kScoreWhenNone = 0x1000;

} // namespace

VVorn::VVorn(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* newSoul)
    : VWaterObj(system, record, defaults, kHeroMatrixSize, newSoul)
{
    motion.x = IntToFixed(RecordWord(record, MR_X));
    motion.y = IntToFixed(RecordWord(record, MR_Y));
    motion.heading = IntToFixed(RecordWord(record, MR_HEADING));
    motion.changed = 1;
    // The cells start as the frames 0 to 80 in order; afterwards PreStep changes only the centre
    // one.
    for (uint32_t c = 0; c < uint32_t{kHeroMatrixSize} * kHeroMatrixSize; ++c)
        frameMatrix.cells[c] = static_cast<uint8_t>(c);
    bobbingDirection = 0;
    if (SattView* view = CurrentMission().view) {
        // Bits 4 to 7 of the part flags give the map marker's kind: flags of 0x35 give kind 3.
        auto* painter = new MatrixPainter_OS(view, &motion, &frameMatrix, (partFlags >> 4) & 0xF, 1, kHeroShipName,
                                             kShipPriority, 1, kShipShadowAltitude);
        mainPainter = painter;
        guns = new GunsPainter(view, &motion, painter, "VornGuns.Data", kGunsPriority);
    }
    hoverAltitude = kHeroHoverStart;
    hoverStep = kHeroHoverStep;
}

VVorn::~VVorn() { hulls.Clear(); }

void VVorn::PreStep()
{
    VWaterObj::PreStep();
    if (animationCounter == 0) {
        animationCounter = kHeroBobPeriod;
        uint8_t& frame = frameMatrix.cells[kHeroCentreCell];
        // Starting from 40, the centre frame runs 41, 40, 39, 40, 41 and so on. It shows only
        // while the painter picks the centre cell, that is, with the ship nearly still.
        if (bobbingDirection == 1) {
            --frame;
            if (frame < kHeroCentreCell) bobbingDirection = 0;
        } else {
            ++frame;
            if (frame > kHeroCentreCell) bobbingDirection = 1;
        }
    } else {
        --animationCounter;
    }
    hoverAltitude = WrapSub(hoverAltitude, hoverStep);
    // The step is subtracted, so the altitude first falls. One step past a limit the sign flips,
    // and the next call brings it back inside, so it does not flip twice in a row.
    if (hoverAltitude < kHeroHoverLow || hoverAltitude > kHeroHoverHigh) hoverStep = WrapNeg(hoverStep);
    if (auto* painter = dynamic_cast<MatrixPainter_OS*>(mainPainter)) painter->SetAltitude(hoverAltitude);
}

void VVorn::OnRemove()
{
    // The flashes go before the base class's removal because they read the ship's painter and
    // body.
    if (guns) guns->Remove();
    guns = nullptr;
    VWaterObj::OnRemove();
}

intptr_t VVorn::HandleMessage(int32_t code, intptr_t argument)
{
    switch (code) {
    case 7:
        return 1;
    case OM_GET_BURST_KIND:
        return 1;
    case OM_GET_SCORE_VALUE:
        if (think.scoreValue == 0) return kScoreWhenNone;
        break;
    case OM_GET_TARGET_PICTURE:
        return 2;
    case OM_GET_NAME:
        return reinterpret_cast<intptr_t>(kHeroShipName);
    default:
        break;
    }
    return VWaterObj::HandleMessage(code, argument);
}

void VVorn::SwitchFlashes(int32_t weaponId, bool on)
{
    const int32_t kind = GunEntry(weaponId).kind;
    int32_t first = -1;
    // Kind 0 drives flashes 0 and 1, kind 4 drives 2 and 3, and other kinds show none. GunOn and
    // GunOff ignore a flash number the description lacks.
    if (kind == 0) first = 0;
    else if (kind == 4) first = 2;
    if (first < 0 || !guns) return;
    for (int32_t g = first; g < first + 2; ++g) {
        if (on) guns->GunOn(g);
        else guns->GunOff(g);
    }
}

void VVorn::OnGunFired(int32_t weaponId) { SwitchFlashes(weaponId, true); }

void VVorn::OnGunStopped(int32_t weaponId) { SwitchFlashes(weaponId, false); }

void VVorn::Die(int32_t quiet)
{
    if (quiet == 0) {
        if (SattView* view = CurrentMission().view) {
            new StaticPainterS(view, "HeroShip.Blow", kWreckPriority, motion.x, motion.y,
                               WrapAngle256(FixedRound(motion.heading)), 0, kWreckPeriod, kWreckHold);
        }
    }
    VWaterObj::Die(quiet);
}

VOSObject* BuildVVorn(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul)
{
    return new VVorn(system, record, pars, soul);
}
