/*
 * Turns a wanted move into one that slides along the border lines it crosses, those of the map
 * layer and those of neighbouring hulls. Prepare records the old place and the wanted one, then
 * Check is called until it returns 1; only then does the body receive the corrected move. State 1
 * gathers the lines hit, 2 projects the move onto the current line, 3 pushes it out of that line
 * and 0 means done. After the last line the gathering runs again, as a slide can cross another
 * line.
 */
#include "world/objects/ground_borders.h"

#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "engine/vos/vos_system.h"
#include "world/core/object_messages.h"
#include "world/core/phys_body.h"
#include "world/objects/containers.h"

namespace {

int32_t Side(int32_t px, int32_t py, const MapLine& l, int32_t squaredDistance)
{
    return SideOfLine(px, py, FixedRound(l.x1), FixedRound(l.y1), FixedRound(WrapSub(l.x2, l.x1)),
                      FixedRound(WrapSub(l.y2, l.y1)), squaredDistance);
}

// Hull lines are kept relative to their neighbour. The ends are 16.16 and the bounds whole pixels,
// so a shift of 100 adds 6553600 to x1 but 100 to bounds.x.
MapLine Moved(const MapLine& l, int32_t x, int32_t y)
{
    MapLine m = l;
    const int32_t fx = IntToFixed(x), fy = IntToFixed(y);
    m.x1 = WrapAdd(m.x1, fx);
    m.y1 = WrapAdd(m.y1, fy);
    m.x2 = WrapAdd(m.x2, fx);
    m.y2 = WrapAdd(m.y2, fy);
    m.bounds.x = WrapAdd(m.bounds.x, x);
    m.bounds.y = WrapAdd(m.bounds.y, y);
    return m;
}

} // namespace

GroundBorders::~GroundBorders()
{
    // Links are held only in states 2 and 3, and those before hitIndex are already given back. The
    // neighbours were handed the addresses of these links, which end with this object.
    if (state != 2 && state != 3) return;
    for (int32_t i = hitIndex; i < hitCount; ++i) {
        Hit& h = hits[i];
        if (h.hull && h.link) h.neighbour->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(&h.link));
    }
}

void GroundBorders::Prepare(int32_t x, int32_t y, PhysBody* moved)
{
    oldX = x;
    oldY = y;
    body = moved;
    newX = moved->x;
    newY = moved->y;
    dx = moved->dx;
    dy = moved->dy;
    state = 1;
}

bool GroundBorders::Placed(const Hit& hit, MapLine* out) const
{
    if (!hit.hull) {
        *out = hit.line;
        return true;
    }
    if (!hit.link) return false;
    int32_t nx = 0, ny = 0;
    RoundedTarget(hit.neighbour, &nx, &ny);
    *out = Moved(hit.line, nx, ny);
    return true;
}

void GroundBorders::Gather()
{
    const int32_t px = FixedRound(newX), py = FixedRound(newY);
    const int32_t ox = FixedRound(oldX), oy = FixedRound(oldY);
    hitCount = 0;
    const CellLines cell = GetCellLines(layer, newX, newY);
    // The cap loses nothing for good: a line left out here is found by the next gathering if the
    // corrected move still crosses it.
    for (int32_t i = 0; i < cell.size() && hitCount < kMaxBorderHits; ++i) {
        const MapLine& l = GetMapLine(layer, cell[i]);
        if (!(l.classMask & classBits) || !PointInRect(l.bounds, px, py)) continue;
        if (Side(px, py, l, 9) != -1 || Side(ox, oy, l, 1) == 1) continue;
        Hit& h = hits[hitCount++];
        h = Hit{};
        h.line = l;
    }
    if (!hulls) return;
    int32_t entries = 0;
    ObjShapeContainer::Entry* e = hulls->GetEntries(&entries);
    for (int32_t k = 0; k < entries; ++k) {
        if (!*e[k].link) continue;
        int32_t nx = 0, ny = 0;
        RoundedTarget(e[k].neighbour, &nx, &ny);
        for (int32_t j = 0; j < e[k].lineCount && hitCount < kMaxBorderHits; ++j) {
            const MapLine l = Moved(e[k].lines[j], nx, ny);
            if (!(l.classMask & classBits) || !PointInRect(l.bounds, px, py)) continue;
            if (Side(px, py, l, 9) != -1 || Side(ox, oy, l, 9) == 1) continue;
            Hit& h = hits[hitCount++];
            h = Hit{};
            // Kept unshifted, because Placed adds the neighbour's current position itself; a
            // shifted copy would be moved twice.
            h.line = e[k].lines[j];
            h.hull = true;
            h.neighbour = e[k].neighbour;
            h.neighbour->HandleMessage(OM_ADDLINK, reinterpret_cast<intptr_t>(&h.link));
        }
    }
}

int32_t GroundBorders::Check()
{
    if (state == 0) return 1;
    if (state == 1) {
        Gather();
        if (hitCount == 0) {
            body->x = newX;
            body->y = newY;
            body->dx = dx;
            body->dy = dy;
            state = 0;
            return 1;
        }
        hitIndex = 0;
        state = 2;
        return 0;
    }
    int32_t evaluations = 0;
    for (;;) {
        if (hitIndex >= hitCount) {
            state = 1;
            return 0;
        }
        Hit& h = hits[hitIndex];
        if (state == 2) {
            const int32_t a = WrapAngle256(h.line.slideDirection);
            slideDirection = a;
            const int32_t c = Cosine(a), s = Sine(a);
            // Keeps only the part of the move that runs along the line, whose direction is (c,
            // -s). With cosine 1 and sine 0 a move of (5, 3) becomes (5, 0).
            projected = WrapSub(MulShift(dx, c, 16), MulShift(dy, s, 16));
            dx = MulShift(projected, c, 16);
            dy = WrapNeg(MulShift(projected, s, 16));
            state = 3;
        }
        // Three tries bound the work of one call; state 3 lets the next call go on pushing without
        // projecting again.
        if (evaluations == 3) return 0;
        ++evaluations;
        newX = WrapAdd(oldX, dx);
        newY = WrapAdd(oldY, dy);
        MapLine l;
        bool finished = !Placed(h, &l);
        if (!finished) {
            const int32_t px = FixedRound(newX), py = FixedRound(newY);
            if (!PointInRect(l.bounds, px, py) || Side(px, py, l, 9) != -1) {
                finished = true;
                if (h.hull && h.link) {
                    h.neighbour->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(&h.link));
                    h.link = 0;
                }
            } else {
                const int32_t push = WrapAngle256(l.pushDirection);
                // Sine and cosine in 16.16 make this a push of one pixel. Pushes add up in dx and
                // dy, because the new place is computed from the old one at each try.
                dx = WrapSub(dx, Sine(push));
                dy = WrapSub(dy, Cosine(push));
            }
        }
        if (finished) {
            ++hitIndex;
            state = 2;
        }
    }
}
