// Lists of watched objects, each entry held by a link word: the perception
// list of the player's eyes (ObjectsContainer) and the hulls of the water
// units near a boat (ObjShapeContainer), refilled from its contact sensor.
#pragma once

#include "world/data/map_grid.h"

#include <cstdint>

class VOSObject;

constexpr int kMaxWatchedObjects = 24;
constexpr int kMaxHulls = 10;

class ObjectsContainer {
public:
    struct Entry {
        int32_t objectId = 0;
        VOSObject* object = nullptr;
        int32_t* link = nullptr;
    };

    ObjectsContainer();
    ~ObjectsContainer() { Clear(); }
    ObjectsContainer(const ObjectsContainer&) = delete;
    ObjectsContainer& operator=(const ObjectsContainer&) = delete;

    void Add(VOSObject* object);
    void RemoveAt(int32_t index);
    // Drops the entries whose object is gone or farther than the squared
    // distance from (x, y), whole pixels.
    void PurgeFar(int32_t x, int32_t y, int64_t squaredDistance);
    int32_t Contains(const VOSObject* object) const;
    // The next live entry's object after object, cyclically; from the first
    // when object is not listed; null when none is live.
    VOSObject* NextAfter(const VOSObject* object) const;
    void Clear();

    int32_t count = 0;
    Entry entries[kMaxWatchedObjects];

private:
    int32_t words_[kMaxWatchedObjects] = {};
    int32_t* free_[kMaxWatchedObjects] = {};
    int32_t freeCount_ = 0;
};

class ObjShapeContainer {
public:
    struct Entry {
        int32_t objectId = 0;
        VOSObject* neighbour = nullptr;
        int32_t* link = nullptr;
        MapLine* lines = nullptr; // relative to the neighbour's centre
        int32_t lineCount = 0;
    };

    ObjShapeContainer();
    ~ObjShapeContainer() { Clear(); }
    ObjShapeContainer(const ObjShapeContainer&) = delete;
    ObjShapeContainer& operator=(const ObjShapeContainer&) = delete;

    void Set(int32_t radius, int32_t subdivision);
    // The hull lines (memory pool) for an asker's margin, as OM_GET_HULL
    // answers them; *count receives their number.
    MapLine* BuildHull(int32_t margin, int32_t* count) const;
    // Asks the neighbour for its hull (OM_GET_HULL) and keeps it linked.
    void Add(VOSObject* neighbour, int32_t margin);
    void RemoveAt(int32_t index);
    void PurgeFar(int32_t x, int32_t y, int64_t squaredDistance);
    Entry* GetEntries(int32_t* outCount);
    void Clear();

    int32_t count = 0;
    int32_t radius = 0;
    int32_t subdivision = 0;
    Entry entries[kMaxHulls];

private:
    int32_t words_[kMaxHulls] = {};
    int32_t* free_[kMaxHulls] = {};
    int32_t freeCount_ = 0;
};

// The rounded position of an object by OM_GET_TARGET; false when it answers 0.
bool RoundedTarget(VOSObject* object, int32_t* x, int32_t* y);
