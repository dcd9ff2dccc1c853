// Keeps a unit off the map's border lines and off its neighbours' hulls:
// after each move Prepare takes the step, and Check, called up to a few
// times per step, gathers the lines the unit came within 3 pixels of from
// their front, slides the motion along each and pushes it a pixel away
// until the position is clear. Lines stop units coming from their positive
// side only.
#pragma once

#include "world/data/map_grid.h"

#include <cstdint>

class PhysBody;
class VOSObject;
class ObjShapeContainer;

constexpr int kMaxBorderHits = 20;
constexpr uint32_t kHullLineBit = 0x10000000u;

class GroundBorders {
public:
    // One line hit; a hull line keeps the neighbour it belongs to and the
    // link word registered with it.
    struct Hit {
        MapLine line; // a hull line relative to its neighbour's centre
        bool hull = false;
        int32_t link = 0;
        VOSObject* neighbour = nullptr;
    };

    GroundBorders() = default;
    // Withdraws the links of the hull lines still pending.
    ~GroundBorders();
    GroundBorders(const GroundBorders&) = delete;
    GroundBorders& operator=(const GroundBorders&) = delete;

    void Prepare(int32_t oldX, int32_t oldY, PhysBody* body);
    // 1 when the move is settled, 0 when more passes are needed.
    int32_t Check();

    PhysBody* body = nullptr;
    int32_t layer = 0;
    uint32_t classBits = 0;
    int32_t state = 0; // 0 idle, 1 gathering, 2 sliding on a hit, 3 pushing away
    int32_t oldX = 0, oldY = 0;
    int32_t newX = 0, newY = 0;
    int32_t dx = 0, dy = 0;
    int32_t hitCount = 0;
    int32_t hitIndex = 0;
    int32_t slideDirection = 0;
    int32_t projected = 0;
    Hit hits[kMaxBorderHits];
    ObjShapeContainer* hulls = nullptr;

private:
    void Gather();
    // The line as it lies now: a hull line moved by its neighbour's place.
    bool Placed(const Hit& hit, MapLine* out) const;
};
