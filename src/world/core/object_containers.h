// Lists of watched neighbours, each guarded by a link word: the hull
// container of a water unit (its neighbours' hulls, which its ground
// borders treat as lines) and the ObjectsContainer, the perception list of
// the player's eyes. A neighbour that leaves the object system has its word
// cleared and is dropped at the next PurgeFar.
#pragma once

#include "engine/system/stack_queue.h"
#include "world/data/map_grid.h"

#include <cstdint>

class VOSObject;

constexpr int32_t kHullClassMask = 0x10000001;
constexpr int32_t kMaxHullNeighbours = 10;

struct HullEntry {
    int32_t objectId = 0; // the neighbour's VOSObject id when added
    VOSObject* neighbour = nullptr;
    int32_t* link = nullptr;
    MapLine* lines = nullptr; // from the memory pool, relative to the hull's centre
    int32_t lineCount = 0;
};

class ObjShapeContainer {
public:
    ObjShapeContainer();
    // Clear, then the stack goes.
    ~ObjShapeContainer();
    ObjShapeContainer(const ObjShapeContainer&) = delete;
    ObjShapeContainer& operator=(const ObjShapeContainer&) = delete;

    void Set(int32_t radius, int32_t subdivision);
    // The hull of radius + margin around (0, 0): 4 (s + 1) lines from the
    // memory pool (the caller frees them with MemFree); the count goes to
    // *outCount. What OM_GET_HULL answers.
    MapLine* BuildHull(int32_t margin, int32_t* outCount) const;
    // Asks the neighbour OM_GET_HULL with the margin and keeps its lines
    // under a link word; nothing when 10 are held, the neighbour is held
    // already, or it answers no lines.
    void Add(VOSObject* neighbour, int32_t margin);
    void RemoveAt(int32_t index);
    // From the last entry to the first: removes the entries whose neighbour
    // is gone or lies farther from (x, y) than the squared distance.
    void PurgeFar(int32_t x, int32_t y, int64_t squaredDistance);
    HullEntry* GetEntries(int32_t* outCount);
    void Clear();

    int32_t count = 0;
    int32_t radius = 0;
    int32_t subdivision = 0;
    int32_t linkWords[kMaxHullNeighbours] = {};
    StackD freeLinks{kPtrElementSize, kMaxHullNeighbours, nullptr};
    HullEntry entries[kMaxHullNeighbours];
};

constexpr int32_t kMaxWatchedObjects = 24;

struct WatchedEntry {
    int32_t objectId = 0;
    VOSObject* object = nullptr;
    int32_t* link = nullptr;
};

class ObjectsContainer {
public:
    ObjectsContainer();
    ~ObjectsContainer();
    ObjectsContainer(const ObjectsContainer&) = delete;
    ObjectsContainer& operator=(const ObjectsContainer&) = delete;

    // Nothing for null, a full list, or an object whose id is listed.
    void Add(VOSObject* object);
    void RemoveAt(int32_t index);
    void PurgeFar(int32_t x, int32_t y, int64_t squaredDistance);
    // 1 when a live entry holds the object.
    int32_t Contains(const VOSObject* object) const;
    // The next live entry's object after the given one, cyclically (from
    // the first entry when it is not listed; itself when it is the only
    // live one); null when none is live.
    VOSObject* NextAfter(const VOSObject* object) const;
    // Removes every entry, last first.
    void Clear();

    int32_t count = 0;
    int32_t linkWords[kMaxWatchedObjects] = {};
    StackD freeLinks{kPtrElementSize, kMaxWatchedObjects, nullptr};
    WatchedEntry entries[kMaxWatchedObjects];
};

// The rounded position of an object (OM_GET_TARGET).
void ObjectPixelPosition(VOSObject* object, int32_t* x, int32_t* y);
