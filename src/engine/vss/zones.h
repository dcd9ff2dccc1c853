// Turns a set of dirty rectangles, overlapping in any way, into zones that do
// not overlap: horizontal bands of rows, each with a list of disjoint spans,
// by a sweep over the rectangles' top and bottom edges.
#pragma once

#include "engine/vss/rect.h"

#include <cstdint>

// One x edge of a rectangle in the sweep's active list.
struct ZoneXNode {
    int32_t x = 0;
    int32_t start = 0; // 1 = left edge, 0 = right edge (inclusive)
    ZoneXNode* next = nullptr;
    ZoneXNode* prev = nullptr;
};

// A top edge (at row top) or a bottom edge (at row bottom + 1) of a rectangle.
struct ZoneEdge {
    int32_t y = 0;
    int32_t start = 0; // 1 = top edge, 0 = bottom edge
    ZoneXNode* nodes = nullptr; // the rectangle's left and right nodes
    int32_t spare = 0;
};

// Everything the sweep keeps of one rectangle: its two edge records followed
// by its two x nodes.
struct ZoneRectRecord {
    ZoneEdge edges[2];
    ZoneXNode nodes[2];
};

struct ZoneSpan {
    int32_t left = 0;  // inclusive
    int32_t right = 0; // inclusive
};

// The storage the merger works in, sized once by its owner.
struct ZoneStorage {
    ZoneRectRecord* rects = nullptr; // rectCapacity records
    int32_t rectCapacity = 0;
    ZoneEdge** sort = nullptr;       // 2 x rectCapacity + 1 pointers
    ZoneSpan* spansA = nullptr;      // spanCapacity spans each
    ZoneSpan* spansB = nullptr;
    int32_t spanCapacity = 0;
};

// What the merger reads the rectangles from and emits its zones to.
class ZoneClient {
public:
    virtual ~ZoneClient() = default;
    // The next rectangle (inclusive edges); false at the end.
    virtual bool NextDirtyRect(RectLTRB* out) = 0;
    // Starts a band of rows top to bottom (inclusive).
    virtual void AddZoneBand(int32_t top, int32_t bottom) = 0;
    // One span of the current band, left to right (inclusive).
    virtual void AddZoneArea(int32_t left, int32_t right) = 0;
};

struct ZoneResult {
    int32_t rectangles = 0; // rectangles read from the sequence
    // The rectangles did not fit the storage (more than rectCapacity of them,
    // or more spans in a row than spanCapacity). Nothing was emitted for the
    // first reason; for the second some bands may have been. Either way the
    // caller redraws bounds instead.
    bool overflow = false;
    RectLTRB bounds; // the bounding box of every rectangle read (valid when rectangles > 0)
};

// Reads the client's sequence to its end and emits its bands, in increasing
// row order, with their spans in increasing x order, separated by at least one
// pixel; together they cover exactly the pixels of the rectangles. limit is the
// number of edges the caller allows (two per rectangle); it is bounded by the
// storage. No band is emitted for an empty sequence.
ZoneResult MergeZones(const ZoneStorage& storage, int32_t limit, ZoneClient& client);
