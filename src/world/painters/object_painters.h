// The painters that follow a moving unit: ObjectPainter reads the unit's
// motion body and keeps its small-map marker; MatrixPainter_PD picks the
// frame from the unit's frame matrix by its forward speed and its sideways
// motion or turn; MatrixPainter_OS shows that frame with a shadow;
// StillPainter_OS shows a frame chosen by a state value of the unit. Units
// make them with new; the view context owns and deletes them.
#pragma once

#include "common/fixed.h"
#include "engine/vos/view_context.h"
#include "world/painters/painter_patterns.h"

#include <cstdint>

class CSprite;
class PhysBody;
class SattView;
struct FrameMatrix;

// Marker states of ObjectPainter.
enum : uint32_t {
    kMarkerNone = 0,
    kMarkerWanted = 1,  // made at the next paint
    kMarkerShown = 2,
    kMarkerToRemove = 3, // removed at the next paint
};

class ObjectPainter : public Painter {
public:
    // markerFlag -1: no small-map marker until ShowMarker (1).
    ObjectPainter(SattView* view, PhysBody* body, uint32_t markerKind, int32_t markerFlag);

    void OnInsert() override;
    // Screen place, relative angle and frame of the body, Place, then the
    // marker's upkeep.
    void Paint() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    virtual void Place(int32_t screenX, int32_t screenY, int32_t angle, uint32_t frame) = 0;
    virtual uint32_t ChooseFrame() = 0;

    // Takes effect at the next paint.
    void ShowMarker(int32_t on);

    SattView* view = nullptr;
    PhysBody* body = nullptr;
    int32_t markerHandle = -1;
    uint32_t markerState = kMarkerNone;
    uint32_t markerKind = 0;
};

// The cell of an n x n matrix for the values a (rows) and b (columns):
// positive values fill the indices below the centre, negative ones those
// above, within the dead zones the centre; 0 for n of 2 or less.
uint32_t PickMatrixCell(int32_t a, int32_t b, uint32_t n, int32_t rangeA, int32_t rangeB, int32_t deadA,
                        int32_t deadB);

class MatrixPainter_PD : public ObjectPainter {
public:
    MatrixPainter_PD(SattView* view, PhysBody* body, const FrameMatrix* matrix, uint32_t markerKind,
                     int32_t markerFlag);

    void Place(int32_t, int32_t, int32_t, uint32_t) override {}
    // The cell table's byte at the cell of the body's local velocity and
    // turn; stores the cell.
    uint32_t ChooseFrame() override;

    const FrameMatrix* matrix = nullptr;
    uint32_t cell = 0;
};

class MatrixPainter_OS : public MatrixPainter_PD, public ShadowedPicture {
public:
    MatrixPainter_OS(SattView* view, PhysBody* body, const FrameMatrix* matrix, uint32_t markerKind,
                     int32_t markerFlag, const char* pictureName, int32_t priority, int32_t shadowFlag,
                     Fixed altitude);

    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    void Place(int32_t screenX, int32_t screenY, int32_t angle, uint32_t frame) override;

    void SetAltitude(Fixed newAltitude);
    // Applied at the next paint, to the sprite and its shadow.
    void SetPriority(int32_t newPriority);

    char name[35] = {};
    int32_t priority = 0;
    int32_t wantedPriority = 0;
    int32_t appliedPriority = 0;
};

class StillPainter_OS : public ObjectPainter, public ShadowedPicture {
public:
    StillPainter_OS(SattView* view, PhysBody* body, const PhysBody* stateBody, uint32_t markerKind,
                    int32_t markerFlag, Fixed low, Fixed high, const char* pictureName, int32_t priority,
                    int32_t shadowFlag, Fixed altitude);

    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    // Frame 0 parks the sprites at (-4096, -4096) and changes nothing else.
    void Place(int32_t screenX, int32_t screenY, int32_t angle, uint32_t frame) override;
    // 0 at or below low, the last frame at or above high, in between the
    // state's share of the frames.
    uint32_t ChooseFrame() override;

    const PhysBody* stateBody = nullptr;
    Fixed low = 0;
    Fixed high = 0;
    char name[35] = {};
    int32_t priority = 0;
};
