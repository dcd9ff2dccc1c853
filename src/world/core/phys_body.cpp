/*
 * Advances a body step by step from small packed lists of movement and turn contributions. Callers
 * add a contribution, keep the returned handle and use it to change, read or remove the entry;
 * removal shifts the slots, so an index does not name an entry for long. Step ramps the current
 * values toward their targets, sums the turns into the heading and the moves into dx and dy, ages
 * the entries and then applies the displacement. The sums stay readable until the next Step, and
 * LocalVelocity works from dx, dy and the heading.
 */
#include "world/core/phys_body.h"

#include "common/fixed.h"
#include "engine/vos/geometry.h"

namespace {

// Moves current toward target by step without passing it; signed compares.
void Approach(int32_t& current, int32_t target, int32_t step)
{
    // The step must not be negative, since only its direction of use is chosen here. From 10
    // toward 25 by 10 gives 20, then 25; from 30 it gives 25 at once.
    if (target >= current) {
        current = WrapAdd(current, step);
        if (current > target) current = target;
    } else {
        current = WrapSub(current, step);
        if (current < target) current = target;
    }
}

} // namespace

// Handles and their counters are copied too, so a handle issued by the source names the same entry
// in the copy.
PhysBody& PhysBody::operator=(const PhysBody& source)
{
    if (this == &source) return *this;
    for (int i = 0; i < kMaxMoveEntries; ++i) {
        moves[i] = source.moves[i];
        moveHandles[i] = source.moveHandles[i];
    }
    for (int i = 0; i < kMaxTurnEntries; ++i) {
        turns[i] = source.turns[i];
        turnHandles[i] = source.turnHandles[i];
    }
    lastMoveHandle = source.lastMoveHandle;
    lastTurnHandle = source.lastTurnHandle;
    moveCount = source.moveCount;
    turnCount = source.turnCount;
    dx = source.dx;
    dy = source.dy;
    dturn = source.dturn;
    x = source.x;
    y = source.y;
    heading = source.heading;
    return *this;
}

int PhysBody::FindMove(int32_t handle) const
{
    // Only the used slots are searched: a slot freed by a removal keeps its old handle and would
    // otherwise still match.
    for (int i = 0; i < moveCount; ++i)
        if (moveHandles[i] == handle) return i;
    return -1;
}

int PhysBody::FindTurn(int32_t handle) const
{
    for (int i = 0; i < turnCount; ++i)
        if (turnHandles[i] == handle) return i;
    return -1;
}

int32_t PhysBody::AddDirMove(const int32_t params[6])
{
    if (moveCount >= kMaxMoveEntries) return -1;
    MoveEntry& e = moves[moveCount];
    e = MoveEntry{};
    e.kind = MOVE_DIRECTED;
    for (int i = 0; i < 6; ++i) e.params[i] = params[i];
    e.current1 = params[2];
    e.current2 = 0;
    // The counter starts at 0, so the first handle is 1, and a removed entry's number does not
    // return until the counter wraps. Turns have their own counter, so a move and a turn can carry
    // the same number.
    lastMoveHandle = WrapAdd(lastMoveHandle, 1);
    moveHandles[moveCount] = lastMoveHandle;
    ++moveCount;
    return lastMoveHandle;
}

int32_t PhysBody::AddXYMove(const int32_t params[7])
{
    if (moveCount >= kMaxMoveEntries) return -1;
    MoveEntry& e = moves[moveCount];
    e = MoveEntry{};
    e.kind = MOVE_XY;
    for (int i = 0; i < 7; ++i) e.params[i] = params[i];
    e.current1 = params[2];
    e.current2 = params[3];
    lastMoveHandle = WrapAdd(lastMoveHandle, 1);
    moveHandles[moveCount] = lastMoveHandle;
    ++moveCount;
    return lastMoveHandle;
}

// Leaves current1 alone, so the speed ramps on from its present value and the new initial speed
// has no effect. The lifetime restarts from params[5]. An entry of the other kind is left as it
// is, because its words have other meanings.
void PhysBody::SetDirMove(int32_t handle, const int32_t params[6])
{
    const int i = FindMove(handle);
    if (i < 0 || moves[i].kind != MOVE_DIRECTED) return;
    for (int k = 0; k < 6; ++k) moves[i].params[k] = params[k];
}

void PhysBody::SetXYMove(int32_t handle, const int32_t params[7])
{
    const int i = FindMove(handle);
    if (i < 0 || moves[i].kind != MOVE_XY) return;
    for (int k = 0; k < 7; ++k) moves[i].params[k] = params[k];
}

// An unknown handle leaves params untouched, so a caller whose entry may have expired should fill
// the array beforehand. The lifetime read back is what remains, because Step counts it down in
// place.
void PhysBody::GetDirMove(int32_t handle, int32_t params[6]) const
{
    const int i = FindMove(handle);
    if (i < 0) return;
    for (int k = 0; k < 6; ++k) params[k] = moves[i].params[k];
}

void PhysBody::GetXYMove(int32_t handle, int32_t params[7]) const
{
    const int i = FindMove(handle);
    if (i < 0) return;
    for (int k = 0; k < 7; ++k) params[k] = moves[i].params[k];
}

void PhysBody::FreezeDirection(int32_t handle)
{
    const int i = FindMove(handle);
    if (i < 0) return;
    moves[i].params[0] = 0;
    // The heading is folded into the angle once, and with the flag cleared Step no longer adds it.
    // Angle 0x100000 at heading 0x400000 is stored as 0x500000.
    moves[i].params[1] = WrapAngle24(WrapAdd(moves[i].params[1], heading));
}

// Closes the gap and keeps the order of the rest, so the used slots stay contiguous. The index
// must be below moveCount.
void PhysBody::RemoveMoveAt(int index)
{
    for (int k = index; k + 1 < moveCount; ++k) {
        moves[k] = moves[k + 1];
        moveHandles[k] = moveHandles[k + 1];
    }
    --moveCount;
}

void PhysBody::RemoveTurnAt(int index)
{
    for (int k = index; k + 1 < turnCount; ++k) {
        turns[k] = turns[k + 1];
        turnHandles[k] = turnHandles[k + 1];
    }
    --turnCount;
}

void PhysBody::RemoveMove(int32_t handle)
{
    const int i = FindMove(handle);
    if (i >= 0) RemoveMoveAt(i);
}

int32_t PhysBody::AddTurn(const int32_t params[3])
{
    if (turnCount >= kMaxTurnEntries) return -1;
    TurnEntry& t = turns[turnCount];
    t.targetRate = params[0];
    t.rateStep = params[1];
    t.lifetime = params[2];
    // A turn has no initial rate and ramps up from 0. With target 0x10000 and rate step 0x4000,
    // the first Step turns by 0x4000 and the fourth by the full rate.
    t.currentRate = 0;
    lastTurnHandle = WrapAdd(lastTurnHandle, 1);
    turnHandles[turnCount] = lastTurnHandle;
    ++turnCount;
    return lastTurnHandle;
}

void PhysBody::SetTurn(int32_t handle, const int32_t params[3])
{
    const int i = FindTurn(handle);
    if (i < 0) return;
    turns[i].targetRate = params[0];
    turns[i].rateStep = params[1];
    turns[i].lifetime = params[2];
}

void PhysBody::GetTurn(int32_t handle, int32_t params[3]) const
{
    const int i = FindTurn(handle);
    if (i < 0) return;
    params[0] = turns[i].targetRate;
    params[1] = turns[i].rateStep;
    params[2] = turns[i].lifetime;
}

void PhysBody::RemoveTurn(int32_t handle)
{
    const int i = FindTurn(handle);
    if (i >= 0) RemoveTurnAt(i);
}

int32_t PhysBody::Step()
{
    dx = 0;
    dy = 0;
    dturn = 0;
    const int32_t wasChanged = changed;

    for (int i = 0; i < moveCount; ++i) {
        MoveEntry& e = moves[i];
        if (e.kind == MOVE_XY) {
            Approach(e.current1, e.params[0], e.params[4]);
            Approach(e.current2, e.params[1], e.params[5]);
        } else {
            Approach(e.current1, e.params[3], e.params[4]);
        }
    }
    for (int i = 0; i < turnCount; ++i) Approach(turns[i].currentRate, turns[i].targetRate, turns[i].rateStep);

    for (int i = 0; i < turnCount; ++i) dturn = WrapAdd(dturn, turns[i].currentRate);
    // Updated before the moves are summed, so relative moves follow the new heading within the
    // same step. dturn keeps its signed sum; only the heading is wrapped, so 0xFFFFFF plus 1
    // becomes 0.
    heading = WrapAngle24(WrapAdd(WrapAngle24(dturn), heading));

    for (int i = 0; i < moveCount; ++i) {
        const MoveEntry& e = moves[i];
        if (e.kind == MOVE_XY) {
            dx = WrapAdd(dx, e.current1);
            dy = WrapAdd(dy, e.current2);
        } else {
            int32_t a = e.params[1];
            if (e.params[0] != 0) a = WrapAdd(a, heading);
            // Rounds the 8.16 angle to the nearest of 256 directions: 0x3F8000 gives 64, and
            // 0xFF8000 rounds up to 256 and wraps to 0.
            const int32_t index = WrapAngle256(WrapAdd(a, kFixedHalf) >> 16);
            dx = WrapAdd(dx, MulShift(e.current1, Cosine(index), 16));
            // Subtracted because y grows downwards: direction 64 leads toward smaller y.
            dy = WrapSub(dy, MulShift(e.current1, Sine(index), 16));
        }
    }

    // Ageing follows the summing, so an entry with lifetime 1 still acts in this step and is then
    // removed; so does one with 0. A lifetime of -1 is not counted down. The loop runs backwards
    // because a removal shifts later entries down.
    for (int i = moveCount - 1; i >= 0; --i) {
        int32_t& life = moves[i].params[moves[i].kind == MOVE_XY ? 6 : 5];
        if (life == -1) continue;
        life = WrapSub(life, 1);
        if (life <= 0) RemoveMoveAt(i);
    }
    for (int i = turnCount - 1; i >= 0; --i) {
        int32_t& life = turns[i].lifetime;
        if (life == -1) continue;
        life = WrapSub(life, 1);
        if (life <= 0) RemoveTurnAt(i);
    }

    // A flag set beforehand is reported even when nothing moves, so the first Step of a new body
    // returns 1. Moves that cancel each other out do not count as a change of position.
    int32_t result = wasChanged;
    if (dx != 0 || dy != 0) {
        x = WrapAdd(x, dx);
        y = WrapAdd(y, dy);
        result = 1;
    }
    if (dturn != 0) result = 1;
    changed = 0;
    return result;
}

void PhysBody::LocalVelocity(int32_t* forward, int32_t* side) const
{
    // Rotates the displacement back by the heading, undoing the rotation in Step. At heading 64, a
    // displacement straight up (dx 0, dy negative) comes out as positive forward and zero side.
    const int32_t h = WrapAngle256(WrapAdd(heading, kFixedHalf) >> 16);
    const int32_t c = Cosine(h);
    const int32_t s = Sine(h);
    *forward = WrapSub(MulShift(dx, c, 16), MulShift(dy, s, 16));
    *side = WrapAdd(MulShift(dx, s, 16), MulShift(dy, c, 16));
}
