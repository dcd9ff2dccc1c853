/*
 * Steers a munition by rewriting a control word from the place of its target. SetTarget links to
 * the target, and each Think reads its place again, lets go when it is too far off, and otherwise
 * gives the relative angle to HomingTurn. The turn state and the word's turn bits carry over from
 * one Think to the next and must stay in step.
 */
#include "world/objects/thinker.h"

#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "world/core/phys_body.h"
#include "world/objects/vbase_object.h"

#include <cstring>

namespace {

constexpr uint32_t kForward = CB_FORWARD;
constexpr uint32_t kLeft = CB_TURN_LEFT;
constexpr uint32_t kRight = CB_TURN_RIGHT;
constexpr uint32_t kFast = CB_FAST_FORWARD;

// Both CopyState methods write this layout, the base with a turn state of 0, so one StateSize
// serves both and the destination needs that many bytes.
struct ThinkerState {
    int32_t place[3];
    int32_t radiusSquared;
    int32_t word;
    uint32_t turnState;
};

} // namespace

void Thinker::SetTarget(VOSObject* newTarget, int32_t newRadiusSquared, int32_t word)
{
    if (output) *output = 0;
    target = newTarget;
    radiusSquared = newRadiusSquared;
    keptWord = word;
    targetLink.Set(target);
    if (target) target->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(targetPlace));
}

void Thinker::ChangeTarget(VOSObject* newTarget)
{
    // The old link must go first, because SetTarget overwrites the target without releasing it.
    ReleaseTarget();
    SetTarget(newTarget, radiusSquared, keptWord);
}

bool Thinker::IsTarget(const VOSObject* object) const { return target && target == object; }

void Thinker::ReleaseTarget()
{
    if (target) targetLink.Reset();
    target = nullptr;
}

int32_t Thinker::StateSize() const { return static_cast<int32_t>(sizeof(ThinkerState)); }

void Thinker::CopyState(void* destination) const
{
    ThinkerState s{{targetPlace[0], targetPlace[1], targetPlace[2]}, radiusSquared, keptWord, 0};
    std::memcpy(destination, &s, sizeof s);
}

void GRocket_Thinker::SetTarget(VOSObject* newTarget, int32_t newRadiusSquared, int32_t word)
{
    Thinker::SetTarget(newTarget, newRadiusSquared, word);
    turnState = kTurnStraight;
}

int32_t GRocket_Thinker::StateSize() const { return Thinker::StateSize(); }

void GRocket_Thinker::CopyState(void* destination) const
{
    ThinkerState s{{targetPlace[0], targetPlace[1], targetPlace[2]}, radiusSquared, keptWord, turnState};
    std::memcpy(destination, &s, sizeof s);
}

void HomingTurn(uint32_t rel, uint32_t* controls, uint32_t* turnState)
{
    uint32_t& c = *controls;
    // A turn in progress sets no bit again, so it lasts only while the word keeps its turn bit
    // between calls. Forward replaces fast just in the step that starts or reverses a turn.
    c = (c | kFast) & ~kForward;
    switch (*turnState) {
    case kTurnStraight:
        if (rel >= 0x80 && rel <= 0xFB) {
            c = (c | kRight | kForward) & ~kFast;
            *turnState = kTurnRight;
        } else if (rel >= 4 && rel <= 0x7F) {
            c = (c | kLeft | kForward) & ~kFast;
            *turnState = kTurnLeft;
        }
        break;
    case kTurnRight:
        // The turn ends only past the target direction, which prevents flutter: 0xF0 starts a
        // right turn, 0xFE continues it and 1 ends it. From 0x70 to 0x7F it also goes on, so a
        // target almost straight behind does not flip the side.
        if (rel <= 2) {
            c &= ~kRight;
            *turnState = kTurnStraight;
        } else if (rel >= 4 && rel <= 0x6F) {
            c = (c | kLeft | kForward) & ~(kRight | kFast);
            *turnState = kTurnLeft;
        }
        break;
    case kTurnLeft:
        if (rel >= 0xFD) {
            c &= ~kLeft;
            *turnState = kTurnStraight;
        } else if (rel >= 0x91 && rel <= 0xFB) {
            c = (c | kRight | kForward) & ~(kLeft | kFast);
            *turnState = kTurnRight;
        }
        break;
    default:
        break;
    }
}

void GRocket_Thinker::Think(const PhysBody& body)
{
    // The link is asked before the target is touched, since the raw pointer may be stale. The
    // control word stays as it was.
    if (!targetLink.Get()) {
        // The target has left the world.
        target = nullptr;
        return;
    }
    target->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(targetPlace));
    // 64 bits, because two squares of up to 32768 add up to 2^31. At a squared radius of 10000,
    // offsets of 60 and 80 already release the target.
    const int64_t dx = FixedRound(WrapSub(targetPlace[0], body.x));
    const int64_t dy = FixedRound(WrapSub(targetPlace[1], body.y));
    if (dx * dx + dy * dy >= radiusSquared) {
        ReleaseTarget();
        if (output) *output = (*output | kFast) & ~(kForward | kLeft | kRight);
        return;
    }
    const int32_t toTarget = DirectionAngle(FixedRound(body.x), FixedRound(body.y), FixedRound(targetPlace[0]),
                                            FixedRound(targetPlace[1]));
    // Direction 10 with heading 250 gives -240, wrapped to 16: a left turn.
    const auto rel = static_cast<uint32_t>(WrapAngle256(toTarget - FixedRound(body.heading)));
    uint32_t scratch = 0;
    HomingTurn(rel, output ? output : &scratch, &turnState);
}
