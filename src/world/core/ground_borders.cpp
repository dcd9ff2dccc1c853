/*
 * Settles a unit's step against nearby border lines as a small state machine spread over several
 * calls. Prepare records the old position and the attempted motion, then Check first gathers the
 * lines hit and afterwards works through them one by one, sliding and pushing the motion. When the
 * list is done it gathers again at the corrected position, and only a gathering without hits
 * writes position and motion back to the body. Hull hits hold a link registered with the neighbour
 * until they are resolved.
 */
#include "world/core/ground_borders.h"

#include "common/fixed.h"
#include "engine/vos/geometry.h"
#include "engine/vos/vos_system.h"
#include "world/core/object_containers.h"
#include "world/core/object_messages.h"
#include "world/core/phys_body.h"

namespace {

constexpr int32_t kEvaluationsPerPass = 3;

// SideOfLine of a whole-pixel point against the line through the rounded
// first end along the rounded difference of the ends.
int32_t Side(int32_t px, int32_t py, const MapLine& line, int32_t squaredDistance)
{
    return SideOfLine(px, py, FixedRound(line.x1), FixedRound(line.y1), FixedRound(WrapSub(line.x2, line.x1)),
                      FixedRound(WrapSub(line.y2, line.y1)), squaredDistance);
}

// The gathering's tests: near the line and not from its back.
bool Hits(const MapLine& line, int32_t px, int32_t py, int32_t ox, int32_t oy, int32_t oldSquaredDistance)
{
    return PointInRect(line.bounds, px, py) && Side(px, py, line, 9) == -1 &&
           Side(ox, oy, line, oldSquaredDistance) != 1;
}

int64_t Product(int32_t a, int32_t b) { return static_cast<int64_t>(a) * b; }

} // namespace

MapLine MoveHullLine(const MapLine& line, int32_t nx, int32_t ny)
{
    MapLine moved = line;
    // Shifting as unsigned keeps negative pixels well defined: -3 becomes 0xFFFD0000, which is
    // -3.0 in 16.16. The bounds stay in whole pixels and take nx and ny unshifted.
    const int32_t fx = static_cast<int32_t>(static_cast<uint32_t>(nx) << 16);
    const int32_t fy = static_cast<int32_t>(static_cast<uint32_t>(ny) << 16);
    moved.x1 = WrapAdd(line.x1, fx);
    moved.y1 = WrapAdd(line.y1, fy);
    moved.x2 = WrapAdd(line.x2, fx);
    moved.y2 = WrapAdd(line.y2, fy);
    moved.bounds.x = WrapAdd(line.bounds.x, nx);
    moved.bounds.y = WrapAdd(line.bounds.y, ny);
    return moved;
}

GroundBorders::~GroundBorders()
{
    // Only these states can hold registered links; hits before hitIndex have already given theirs
    // back.
    if (state != 2 && state != 3) return;
    for (int32_t i = hitIndex; i < hitCount; ++i) {
        BorderHit& hit = hits[i];
        if (hit.hull && hit.link)
            hit.neighbour->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(&hit.link));
    }
}

void GroundBorders::Prepare(int32_t x, int32_t y, PhysBody* movedBody)
{
    // Call this only after Check has answered 1: restarting in state 2 or 3 would leave the links
    // of unresolved hull hits registered.
    oldX = x;
    oldY = y;
    body = movedBody;
    newX = movedBody->x;
    newY = movedBody->y;
    dx = movedBody->dx;
    dy = movedBody->dy;
    state = 1;
}

void GroundBorders::TakeHit(const MapLine& line, VOSObject* neighbour)
{
    // A full list takes no more lines.
    if (hitCount >= kMaxBorderHits) return;
    BorderHit& hit = hits[hitCount++];
    hit.line = line;
    hit.hull = neighbour != nullptr;
    hit.neighbour = neighbour;
    hit.link = 0;
    // The neighbour gets the address of the word inside hits, so the entry must stay in place
    // until OM_REMOVELINK is sent.
    if (neighbour) neighbour->HandleMessage(OM_ADDLINK, reinterpret_cast<intptr_t>(&hit.link));
}

void GroundBorders::Gather()
{
    const int32_t px = FixedRound(newX);
    const int32_t py = FixedRound(newY);
    const int32_t ox = FixedRound(oldX);
    const int32_t oy = FixedRound(oldY);
    hitCount = 0;
    const CellLines lines = GetCellLines(layer, newX, newY);
    for (int32_t i = 0; i < lines.size(); ++i) {
        const MapLine& line = GetMapLine(layer, lines[i]);
        if (!(line.classMask & classBits)) continue;
        if (Hits(line, px, py, ox, oy, 1)) TakeHit(line, nullptr);
    }
    if (!hulls) return;
    int32_t count = 0;
    HullEntry* entries = hulls->GetEntries(&count);
    for (int32_t e = 0; e < count; ++e) {
        HullEntry& entry = entries[e];
        // An entry whose link word is 0 is passed over before its neighbour is used.
        if (!*entry.link) continue;
        int32_t nx = 0;
        int32_t ny = 0;
        ObjectPixelPosition(entry.neighbour, &nx, &ny);
        for (int32_t k = 0; k < entry.lineCount; ++k) {
            const MapLine& relative = entry.lines[k];
            if (!(relative.classMask & classBits)) continue;
            if (Hits(MoveHullLine(relative, nx, ny), px, py, ox, oy, 9)) {
                const int32_t before = hitCount;
                // The relative line is stored, not the moved one, because the neighbour may move
                // between passes and Check places the line anew each time.
                TakeHit(relative, entry.neighbour);
                // An unchanged count means the list is full, so further entries are pointless.
                if (hitCount == before) return;
            }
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
            // The corrected position may touch other lines, so the next pass gathers again instead
            // of settling here.
            state = 1;
            return 0;
        }
        BorderHit& hit = hits[hitIndex];
        if (state == 2) {
            const int32_t a = hit.line.slideDirection;
            const int32_t c = Cosine(a);
            const int32_t s = Sine(a);
            slideDirection = a;
            // Projects the motion onto the line's direction, with y counted against the sine, and
            // turns the length back into dx and dy. With cosine 1.0 and sine 0, a step of (3, 2)
            // keeps (3, 0).
            projectedLength = WrapSub(static_cast<int32_t>(Product(dx, c) >> 16), static_cast<int32_t>(Product(dy, s) >> 16));
            dx = static_cast<int32_t>(Product(projectedLength, c) >> 16);
            dy = WrapNeg(static_cast<int32_t>(Product(projectedLength, s) >> 16));
            state = 3;
        }
        // State 3 is kept on leaving, so the next pass resumes this hit with its pushes so far and
        // does not project again.
        if (evaluations == kEvaluationsPerPass) return 0;
        ++evaluations;
        newX = WrapAdd(oldX, dx);
        newY = WrapAdd(oldY, dy);
        bool finished = false;
        MapLine line = hit.line;
        if (hit.hull) {
            // A link word of 0 ends the hit without OM_REMOVELINK, and the neighbour is not
            // touched.
            if (!hit.link) {
                finished = true;
            } else {
                int32_t nx = 0;
                int32_t ny = 0;
                ObjectPixelPosition(hit.neighbour, &nx, &ny);
                line = MoveHullLine(hit.line, nx, ny);
            }
        }
        if (!finished) {
            const int32_t px = FixedRound(newX);
            const int32_t py = FixedRound(newY);
            if (!PointInRect(line.bounds, px, py) || Side(px, py, line, 9) != -1) {
                finished = true;
                if (hit.hull) {
                    hit.neighbour->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(&hit.link));
                    hit.link = 0;
                }
            }
        }
        if (finished) {
            ++hitIndex;
            state = 2;
            continue;
        }
        // The push changes the motion, not the position, which the next evaluation rebuilds from
        // the old position. The body therefore also ends up with the corrected dx and dy.
        dx = WrapSub(dx, Sine(line.pushDirection));
        dy = WrapSub(dy, Cosine(line.pushDirection));
    }
}
