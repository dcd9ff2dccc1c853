/*
 * Keeps two fixed-size lists of objects that may vanish between steps, and builds the ring of
 * lines that stands for a round hull. In both lists Add pops a word from freeLinks and registers
 * it with the object, and RemoveAt withdraws the word if it is still set and pushes it back.
 * Entries stay packed in the first count slots, one word to each. PurgeFar and Clear both work
 * through RemoveAt, and an entry's object pointer may be followed only while its word is nonzero.
 */
#include "world/core/object_containers.h"

#include "common/fixed.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/vos/geometry.h"
#include "engine/vos/vos_system.h"
#include "world/core/object_messages.h"

#include <algorithm>
#include <new>

// An object that leaves the array untouched on OM_GET_TARGET is reported at (0, 0).
void ObjectPixelPosition(VOSObject* object, int32_t* x, int32_t* y)
{
    int32_t target[3] = {};
    object->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target));
    *x = FixedRound(target[0]);
    *y = FixedRound(target[1]);
}

namespace {

int32_t WrapAbs(int32_t v) { return v < 0 ? WrapNeg(v) : v; }

// The differences are widened before squaring: 50000 squared is 2,500,000,000, more than a signed
// 32-bit value holds. The compare is strict, so an object offset by (60, 80) is not farther than a
// squared distance of 10000.
bool Farther(VOSObject* object, int32_t x, int32_t y, int64_t squaredDistance)
{
    int32_t nx = 0;
    int32_t ny = 0;
    ObjectPixelPosition(object, &nx, &ny);
    const int64_t ddx = static_cast<int64_t>(nx) - x;
    const int64_t ddy = static_cast<int64_t>(ny) - y;
    return ddx * ddx + ddy * ddy > squaredDistance;
}

} // namespace

// ---- ObjShapeContainer ----

ObjShapeContainer::ObjShapeContainer()
{
    for (int32_t& word : linkWords) freeLinks.PushPtr(&word);
}

// The registered words lie inside this container, so they must be withdrawn before its memory
// goes, or a neighbour would later write 0 into it.
ObjShapeContainer::~ObjShapeContainer() { Clear(); }

void ObjShapeContainer::Set(int32_t r, int32_t s)
{
    radius = r;
    subdivision = s;
}

MapLine* ObjShapeContainer::BuildHull(int32_t margin, int32_t* outCount) const
{
    const int32_t s = subdivision < 0 ? 0 : subdivision;
    const int32_t n = 4 * (s + 1);
    const int32_t step = 64 / (s + 1);
    auto* lines = static_cast<MapLine*>(MemAlloc(sizeof(MapLine) * static_cast<size_t>(n)));
    // Line i runs from angle e to e - step, with 256 units to the circle, so consecutive lines
    // share an end point. Subdivision 1 gives 8 lines of 32 units, the first from 0 to -32.
    for (int32_t i = 0; i < n; ++i) {
        new (&lines[i]) MapLine();
        lines[i].classMask = 0;
    }
    *outCount = n;
    const int32_t r = WrapAdd(radius, margin);
    int32_t e = 0;
    // The push direction starts a quarter turn (64) below the angle of the first line's middle and
    // then falls with it. For subdivision 1 this is 7 * 32 - 48 = 176, the middle being -16, or
    // 240.
    int32_t a = (4 * s + 3) * step - (128 - step) / 2;
    for (int32_t i = 0; i < n; ++i) {
        MapLine& line = lines[i];
        line.x1 = WrapMul(r, Cosine(e));
        line.y1 = WrapNeg(WrapMul(r, Sine(e)));
        line.x2 = WrapMul(r, Cosine(e - step));
        line.y2 = WrapNeg(WrapMul(r, Sine(e - step)));
        line.pushDirection = WrapAngle256(a);
        // Opposite push directions share one slide direction: 176 becomes 48, while 128 itself
        // stays 128.
        line.slideDirection = line.pushDirection > 128 ? line.pushDirection - 128 : line.pushDirection;
        // The box is in whole pixels with 4 spare on each side, hence the 8 added to its size. A
        // line from (100, 0) to (0, 100) gets x = y = -4 and w = h = 108.
        line.bounds.x = FixedRound(std::min(line.x1, line.x2)) - 4;
        line.bounds.y = FixedRound(std::min(line.y1, line.y2)) - 4;
        line.bounds.w = FixedRound(WrapAbs(WrapSub(line.x1, line.x2))) + 8;
        line.bounds.h = FixedRound(WrapAbs(WrapSub(line.y1, line.y2))) + 8;
        line.classMask = static_cast<uint32_t>(kHullClassMask);
        e -= step;
        a -= step;
    }
    return lines;
}

void ObjShapeContainer::Add(VOSObject* neighbour, int32_t margin)
{
    if (!neighbour || count >= kMaxHullNeighbours) return;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].objectId == neighbour->id) return;
    HullEntry& entry = entries[count];
    entry = HullEntry{};
    entry.objectId = neighbour->id;
    entry.neighbour = neighbour;
    // The field carries the margin into the message and comes back as the number of lines.
    entry.lineCount = margin;
    auto* lines =
        reinterpret_cast<MapLine*>(neighbour->HandleMessage(OM_GET_HULL, reinterpret_cast<intptr_t>(&entry.lineCount)));
    if (!lines) {
        entry = HullEntry{};
        return;
    }
    entry.lines = lines;
    // Taken only once the lines have arrived, so a neighbour without a hull costs no word. The
    // stack cannot be empty here, because count is below the number of words.
    entry.link = static_cast<int32_t*>(freeLinks.PopPtr());
    *entry.link = 0;
    // The answer is not needed: a refused link leaves the word at 0, and the next PurgeFar drops
    // the entry.
    neighbour->HandleMessage(OM_ADDLINK, reinterpret_cast<intptr_t>(entry.link));
    ++count;
}

void ObjShapeContainer::RemoveAt(int32_t index)
{
    if (index < 0 || index >= count) return;
    // Lowered first, so that the shift below reads no further than the old last slot. Removing
    // index 0 of 3 moves entries 1 and 2 down and resets slot 2.
    --count;
    HullEntry& entry = entries[index];
    if (*entry.link) entry.neighbour->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(entry.link));
    MemFree(entry.lines);
    *entry.link = 0;
    // The reference names the slot itself, so its lines and word must be given back before the
    // shift overwrites it.
    freeLinks.PushPtr(entry.link);
    for (int32_t i = index; i < count; ++i) entries[i] = entries[i + 1];
    entries[count] = HullEntry{};
}

void ObjShapeContainer::PurgeFar(int32_t x, int32_t y, int64_t squaredDistance)
{
    // Runs backwards because RemoveAt moves later entries down. The word is tested first, since
    // Farther sends a message to the neighbour.
    for (int32_t i = count - 1; i >= 0; --i)
        if (!*entries[i].link || Farther(entries[i].neighbour, x, y, squaredDistance)) RemoveAt(i);
}

// The result points into the container's own array and may include neighbours already gone, so
// test *link before using one. RemoveAt changes which entry an index means.
HullEntry* ObjShapeContainer::GetEntries(int32_t* outCount)
{
    *outCount = count;
    return entries;
}

void ObjShapeContainer::Clear()
{
    for (int32_t i = count - 1; i >= 0; --i) RemoveAt(i);
    count = 0;
}

// ---- ObjectsContainer ----

ObjectsContainer::ObjectsContainer()
{
    for (int32_t& word : linkWords) freeLinks.PushPtr(&word);
}

ObjectsContainer::~ObjectsContainer() { Clear(); }

void ObjectsContainer::Add(VOSObject* object)
{
    if (!object || count >= kMaxWatchedObjects) return;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].objectId == object->id) return;
    WatchedEntry& entry = entries[count];
    entry.objectId = object->id;
    entry.object = object;
    entry.link = static_cast<int32_t*>(freeLinks.PopPtr());
    *entry.link = 0;
    object->HandleMessage(OM_ADDLINK, reinterpret_cast<intptr_t>(entry.link));
    ++count;
}

void ObjectsContainer::RemoveAt(int32_t index)
{
    if (index < 0 || index >= count) return;
    --count;
    WatchedEntry& entry = entries[index];
    if (*entry.link) entry.object->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(entry.link));
    *entry.link = 0;
    freeLinks.PushPtr(entry.link);
    for (int32_t i = index; i < count; ++i) entries[i] = entries[i + 1];
    entries[count] = WatchedEntry{};
}

void ObjectsContainer::PurgeFar(int32_t x, int32_t y, int64_t squaredDistance)
{
    for (int32_t i = count - 1; i >= 0; --i)
        if (!*entries[i].link || Farther(entries[i].object, x, y, squaredDistance)) RemoveAt(i);
}

int32_t ObjectsContainer::Contains(const VOSObject* object) const
{
    // A dead entry keeps its old pointer value, so an equal address alone does not show that the
    // object is still there.
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].object == object && *entries[i].link) return 1;
    return 0;
}

VOSObject* ObjectsContainer::NextAfter(const VOSObject* object) const
{
    if (count == 0) return nullptr;
    int32_t start = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].object == object) {
            start = i + 1;
            break;
        }
    }
    // The modulo wraps the search: after index 2 of 3, start is 3 and the first slot tried is 0.
    // The given object's own slot comes last.
    for (int32_t k = 0; k < count; ++k) {
        const WatchedEntry& entry = entries[(start + k) % count];
        if (*entry.link) return entry.object;
    }
    return nullptr;
}

void ObjectsContainer::Clear()
{
    for (int32_t i = count - 1; i >= 0; --i) RemoveAt(i);
    count = 0;
}
