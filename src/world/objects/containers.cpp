/*
 * Tracks world objects in two fixed-size lists without owning them. An entry gives its object the
 * address of a link word through OM_ADDLINK, and a word that reads zero means the object is gone
 * and its pointer must not be used. The words sit in an array of their own with a stack of free
 * ones, so their addresses hold still while a removal shifts the entries. The hull list also owns
 * a pool block of lines per neighbour, freed on removal.
 */
#include "world/objects/containers.h"

#include "common/fixed.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/vos/geometry.h"
#include "engine/vos/vos_system.h"
#include "world/core/object_messages.h"

#include <cstdlib>
#include <new>
#include <cstring>

// Both results are written whatever the answer, so an object that refuses without touching the
// array yields (0, 0).
bool RoundedTarget(VOSObject* object, int32_t* x, int32_t* y)
{
    int32_t target[3] = {};
    const intptr_t answer = object->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target));
    *x = FixedRound(target[0]);
    *y = FixedRound(target[1]);
    return answer != 0;
}

namespace {

// Squares in 64 bits to avoid overflow. The limit itself is not far: offsets 30 and 40 give 2500,
// which a limit of 2500 keeps.
bool Far(VOSObject* object, int32_t x, int32_t y, int64_t squaredDistance)
{
    int32_t ox = 0, oy = 0;
    RoundedTarget(object, &ox, &oy);
    const int64_t dx = static_cast<int64_t>(ox) - x;
    const int64_t dy = static_cast<int64_t>(oy) - y;
    return dx * dx + dy * dy > squaredDistance;
}

} // namespace

ObjectsContainer::ObjectsContainer()
{
    for (int i = kMaxWatchedObjects - 1; i >= 0; --i) free_[freeCount_++] = &words_[i];
}

void ObjectsContainer::Add(VOSObject* object)
{
    if (!object || count >= kMaxWatchedObjects) return;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].objectId == object->id) return;
    Entry& e = entries[count];
    e.objectId = object->id;
    e.object = object;
    e.link = free_[--freeCount_];
    object->HandleMessage(OM_ADDLINK, reinterpret_cast<intptr_t>(e.link));
    ++count;
}

void ObjectsContainer::RemoveAt(int32_t index)
{
    if (index < 0 || index >= count) return;
    --count;
    Entry& e = entries[index];
    // The object was given this word's address, so it must forget it before the word returns to
    // the free stack for another entry.
    if (*e.link) e.object->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(e.link));
    *e.link = 0;
    free_[freeCount_++] = e.link;
    // With count already lowered, removing index 1 of 4 copies 2 to 1 and 3 to 2, then blanks 3.
    for (int32_t i = index; i < count; ++i) entries[i] = entries[i + 1];
    entries[count] = Entry{};
}

void ObjectsContainer::PurgeFar(int32_t x, int32_t y, int64_t squaredDistance)
{
    // Runs backwards because RemoveAt pulls later entries down. The link is tested first, so a
    // vanished object is not asked for its position.
    for (int32_t i = count - 1; i >= 0; --i)
        if (!*entries[i].link || Far(entries[i].object, x, y, squaredDistance)) RemoveAt(i);
}

int32_t ObjectsContainer::Contains(const VOSObject* object) const
{
    for (int32_t i = 0; i < count; ++i)
        if (*entries[i].link && entries[i].object == object) return 1;
    return 0;
}

VOSObject* ObjectsContainer::NextAfter(const VOSObject* object) const
{
    int32_t start = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].object == object) {
            start = i;
            break;
        }
    }
    // The search ends on the starting entry itself: from index 2 of 4 it tries 3, 0, 1, 2, so a
    // lone live object follows itself.
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t i = start < 0 ? k - 1 : (start + k) % count;
        if (*entries[i].link) return entries[i].object;
    }
    return nullptr;
}

void ObjectsContainer::Clear()
{
    for (int32_t i = count - 1; i >= 0; --i) RemoveAt(i);
    count = 0;
}

ObjShapeContainer::ObjShapeContainer()
{
    for (int i = kMaxHulls - 1; i >= 0; --i) free_[freeCount_++] = &words_[i];
}

void ObjShapeContainer::Set(int32_t newRadius, int32_t newSubdivision)
{
    radius = newRadius;
    subdivision = newSubdivision;
}

MapLine* ObjShapeContainer::BuildHull(int32_t margin, int32_t* outCount) const
{
    const int32_t s = subdivision;
    const int32_t n = 4 * (s + 1);
    const int32_t step = DivTrunc(64, s + 1);
    auto* lines = static_cast<MapLine*>(MemAlloc(sizeof(MapLine) * static_cast<size_t>(n > 0 ? n : 1)));
    for (int32_t i = 0; i < (n > 0 ? n : 1); ++i) new (&lines[i]) MapLine{};
    if (outCount) *outCount = n > 0 ? n : 0;
    int32_t e = 0;
    // A quarter turn behind the middle of the first chord: for subdivision 0 that middle is -32
    // and this gives 192 - 32 = 160, the same as -96.
    int32_t a = WrapSub(WrapMul(4 * s + 3, step), DivTrunc(128 - step, 2));
    const int32_t r = WrapAdd(radius, margin);
    for (int32_t i = 0; i < n; ++i) {
        MapLine& l = lines[i];
        l.x1 = WrapMul(r, Cosine(WrapAngle256(e)));
        l.y1 = WrapNeg(WrapMul(r, Sine(WrapAngle256(e))));
        l.x2 = WrapMul(r, Cosine(WrapAngle256(e - step)));
        l.y2 = WrapNeg(WrapMul(r, Sine(WrapAngle256(e - step))));
        l.pushDirection = WrapAngle256(a);
        l.slideDirection = l.pushDirection > 128 ? l.pushDirection - 128 : l.pushDirection;
        // Leaves 4 pixels to spare on each side, so a level or upright line still has a box 8
        // thick.
        l.bounds.x = FixedRound(l.x1 < l.x2 ? l.x1 : l.x2) - 4;
        l.bounds.y = FixedRound(l.y1 < l.y2 ? l.y1 : l.y2) - 4;
        l.bounds.w = FixedRound(l.x1 > l.x2 ? WrapSub(l.x1, l.x2) : WrapSub(l.x2, l.x1)) + 8;
        l.bounds.h = FixedRound(l.y1 > l.y2 ? WrapSub(l.y1, l.y2) : WrapSub(l.y2, l.y1)) + 8;
        l.classMask = 0x10000001u;
        e -= step;
        a -= step;
    }
    return lines;
}

void ObjShapeContainer::Add(VOSObject* neighbour, int32_t margin)
{
    if (!neighbour || count >= kMaxHulls) return;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].objectId == neighbour->id) return;
    Entry& e = entries[count];
    e = Entry{};
    e.neighbour = neighbour;
    e.objectId = neighbour->id;
    // The field carries the margin to the neighbour and is read afterwards as the number of lines.
    e.lineCount = margin;
    auto* lines = reinterpret_cast<MapLine*>(neighbour->HandleMessage(OM_GET_HULL, reinterpret_cast<intptr_t>(&e.lineCount)));
    if (!lines) {
        e = Entry{};
        return;
    }
    e.lines = lines;
    // Taken only once the hull has arrived, so a refusal leaves the free stack as it was.
    e.link = free_[--freeCount_];
    neighbour->HandleMessage(OM_ADDLINK, reinterpret_cast<intptr_t>(e.link));
    ++count;
}

void ObjShapeContainer::RemoveAt(int32_t index)
{
    if (index < 0 || index >= count) return;
    --count;
    Entry& e = entries[index];
    if (*e.link) e.neighbour->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(e.link));
    *e.link = 0;
    if (e.lines) MemFree(e.lines);
    free_[freeCount_++] = e.link;
    for (int32_t i = index; i < count; ++i) entries[i] = entries[i + 1];
    entries[count] = Entry{};
}

void ObjShapeContainer::PurgeFar(int32_t x, int32_t y, int64_t squaredDistance)
{
    for (int32_t i = count - 1; i >= 0; --i)
        if (!*entries[i].link || Far(entries[i].neighbour, x, y, squaredDistance)) RemoveAt(i);
}

ObjShapeContainer::Entry* ObjShapeContainer::GetEntries(int32_t* outCount)
{
    if (outCount) *outCount = count;
    return entries;
}

void ObjShapeContainer::Clear()
{
    for (int32_t i = count - 1; i >= 0; --i) RemoveAt(i);
    count = 0;
}
