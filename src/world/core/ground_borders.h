// The ground borders of a unit: after each move they gather the map-grid
// lines (and, for water units, the hulls of nearby water units) that the
// unit came too close to from their front, slide its motion along them and
// push it back a pixel at a time, over as many passes as the unit allows
// per step. Check runs one pass; the unit steps again once it answers 1.
#pragma once

#include "world/data/map_grid.h"

#include <cstdint>

class ObjShapeContainer;
class PhysBody;
class VOSObject;

constexpr int32_t kMaxBorderHits = 20;
constexpr uint32_t kHullLineBit = 0x10000000;

// A line in the hit list; a hull line keeps the neighbour's line relative to
// the neighbour's centre, the neighbour and the link word registered with it.
struct BorderHit {
    MapLine line;
    bool hull = false;
    int32_t link = 0;
    VOSObject* neighbour = nullptr;
};

class GroundBorders {
public:
    GroundBorders() = default;
    // While a hit is being resolved, withdraws the links of the hull lines
    // from the hit index on.
    ~GroundBorders();
    GroundBorders(const GroundBorders&) = delete;
    GroundBorders& operator=(const GroundBorders&) = delete;

    // The position before the step and the body that has just stepped.
    void Prepare(int32_t oldX, int32_t oldY, PhysBody* movedBody);
    // One pass; 1 when the move is settled, 0 when more passes are needed.
    int32_t Check();

    PhysBody* body = nullptr;
    int32_t layer = 0;
    uint32_t classBits = 0;
    int32_t state = 0; // 0 idle, 1 gathering, 2 starting on a hit, 3 pushing away from it
    int32_t oldX = 0;
    int32_t oldY = 0;
    int32_t newX = 0;
    int32_t newY = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t hitCount = 0;
    int32_t hitIndex = 0;
    int32_t slideDirection = 0;
    int32_t projectedLength = 0;
    BorderHit hits[kMaxBorderHits];
    ObjShapeContainer* hulls = nullptr;

private:
    void Gather();
    void TakeHit(const MapLine& line, VOSObject* neighbour);
};

// A hull line moved to a neighbour at whole pixels (nx, ny).
MapLine MoveHullLine(const MapLine& line, int32_t nx, int32_t ny);
