/*
 * Draws moving objects by a fixed sequence: the shared Paint finds the screen place and angle,
 * asks the virtual ChooseFrame for a frame, and hands all of it to the virtual Place. The matrix
 * painters choose the frame from the body's velocity and turning, the still painter from the x of
 * a second body. Map marker and priority changes are only noted when requested and take effect at
 * a later paint. Sprites are made in OnInsert, so Place must not run before it.
 */
#include "world/painters/object_painters.h"

#include "engine/vss/rotate_screen.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "world/core/phys_body.h"
#include "world/core/satt_view.h"
#include "world/core/vobject_l.h"
#include "world/core/world_services.h"
#include "world/painters/painter_support.h"

#include <cstdlib>

namespace {

constexpr int32_t kHiddenPlace = -4096;

void PlaceShadow(const SattView* view, const PhysBody* body, Fixed shadowX, Fixed shadowY, CSprite* shadowSprite)
{
    if (!shadowSprite) return;
    int32_t x = 0;
    int32_t y = 0;
    // The offset is taken off in world coordinates, before the view's transform, so the shadow
    // turns with the world when the view rotates.
    WorldToScreenPixel(view, WrapSub(body->x, shadowX), WrapSub(body->y, shadowY), &x, &y);
    shadowSprite->MoveTo(x, y, 0);
}

// Widened first, because the magnitude of the lowest 32-bit value does not fit in 32 bits.
int64_t Magnitude(int32_t v) { return std::llabs(static_cast<int64_t>(v)); }

// The index along one axis of a matrix whose centre index is c.
uint32_t PickIndex(int32_t value, uint32_t c, int32_t range, int32_t dead)
{
    // Needs c of at least 1, which PickMatrixCell ensures. Positive values go to lower indexes,
    // negative ones to higher. With c = 4, a range of 400 and a dead zone of 10, the step is 100:
    // 250 gives k = 2 and index 1, -250 gives index 7, and 9 stays at 4. Values beyond the range
    // stop at the edge, index 0 or 8.
    const int64_t magnitude = Magnitude(value);
    if (magnitude < dead) return c;
    const int64_t step = DivTrunc(range, static_cast<int32_t>(c));
    uint32_t k = 0;
    while (k + 1 <= c - 1 && magnitude > static_cast<int64_t>(k + 1) * step) ++k;
    return value >= 0 ? c - 1 - k : c + 1 + k;
}

} // namespace

// ObjectPainter

ObjectPainter::ObjectPainter(SattView* newView, PhysBody* newBody, uint32_t newMarkerKind, int32_t markerFlag)
    : Painter(newView), view(newView), body(newBody), markerHandle(markerFlag), markerKind(newMarkerKind)
{
}

// Only notes the wish; the marker itself is made or removed in Paint, or settled in OnInsert.
void ObjectPainter::ShowMarker(int32_t on) { markerState = on ? kMarkerWanted : kMarkerToRemove; }

void ObjectPainter::OnInsert()
{
    // A ShowMarker made before the insertion stands: a pending hide makes no
    // marker, a pending show of a painter without one acts at the first
    // paint.
    const uint32_t pending = markerState;
    // Until the insertion the handle holds the constructor's flag, where -1 means that no marker
    // is made at once.
    if (markerHandle == -1) {
        markerState = pending == kMarkerWanted ? kMarkerWanted : kMarkerNone;
        return;
    }
    // Clears the flag so that it cannot pass for a real handle if no marker is made below.
    markerHandle = -1;
    if (pending == kMarkerToRemove) {
        markerState = kMarkerNone;
        return;
    }
    if (VStatusBar* bar = MissionStatusBar()) markerHandle = bar->UpdateMapMarker(static_cast<int32_t>(markerKind), 0, 0);
    // Without a status bar the handle is still -1 here; the state then says only that nothing is
    // pending.
    markerState = kMarkerShown;
}

void ObjectPainter::Paint()
{
    int32_t sx = 0;
    int32_t sy = 0;
    if (view->rotateScreen) {
        view->rotateScreen->WorldToScreen(body->x, body->y, &sx, &sy);
    } else {
        sx = body->x;
        sy = body->y;
    }
    const int32_t angle = WrapAngle256(view->viewAngle - (WrapAdd(body->heading, kFixedHalf) >> 16));
    // The frame is chosen before Place because the choice also stores the matrix cell that the
    // guns painter reads.
    const uint32_t frame = ChooseFrame();
    RotateScreen::RoundToPixels(&sx, &sy);
    Place(sx, sy, angle, frame);

    VStatusBar* bar = MissionStatusBar();
    if (markerState == kMarkerToRemove) {
        if (markerHandle != -1 && bar) bar->RemoveMapMarker(markerHandle);
        markerHandle = -1;
        markerState = kMarkerNone;
    }
    if (markerState == kMarkerWanted) {
        // A hide followed by a show before this paint leaves the old handle in place, so the
        // existing marker is kept and no second one is made.
        if (markerHandle == -1 && bar) markerHandle = bar->UpdateMapMarker(static_cast<int32_t>(markerKind), 0, 0);
        markerState = kMarkerShown;
    }
    if (markerHandle != -1 && bar) bar->MoveMapMarker(markerHandle, FixedRound(body->x), FixedRound(body->y));
}

void ObjectPainter::OnRemove()
{
    if (markerHandle != -1) {
        if (VStatusBar* bar = MissionStatusBar()) bar->RemoveMapMarker(markerHandle);
    }
    markerHandle = -1;
    markerState = kMarkerNone;
}

intptr_t ObjectPainter::HandleMessage(int32_t, intptr_t) { return 0; }

// PickMatrixCell

uint32_t PickMatrixCell(int32_t a, int32_t b, uint32_t n, int32_t rangeA, int32_t rangeB, int32_t deadA,
                        int32_t deadB)
{
    // Sizes up to 2 have no ring around a centre: c would be 0 for 1 and 2, and PickIndex would
    // divide by it.
    if (n <= 2) return 0;
    const uint32_t c = (n - 1) / 2;
    const uint32_t row = PickIndex(a, c, rangeA, deadA);
    const uint32_t column = PickIndex(b, c, rangeB, deadB);
    // For n = 9 both centre indexes are 4, which gives cell 4 x 9 + 4 = 40.
    return row * n + column;
}

// MatrixPainter_PD

MatrixPainter_PD::MatrixPainter_PD(SattView* newView, PhysBody* newBody, const FrameMatrix* newMatrix,
                                   uint32_t newMarkerKind, int32_t markerFlag)
    : ObjectPainter(newView, newBody, newMarkerKind, markerFlag), matrix(newMatrix)
{
}

uint32_t MatrixPainter_PD::ChooseFrame()
{
    if (!matrix || !matrix->cells) return 0;
    int32_t u = 0;
    int32_t v = 0;
    body->LocalVelocity(&u, &v);
    const int32_t t = MulShift(body->dturn, matrix->turnFactor, 16);
    // Turning and sideways motion share the column axis and the larger one wins, with a tie going
    // to the sideways motion. That motion enters with its sign reversed.
    const int32_t d = Magnitude(t) > Magnitude(v) ? t : WrapNeg(v);
    cell = PickMatrixCell(u, d, matrix->n, matrix->forwardRange, matrix->sideRange, matrix->forwardDeadZone,
                          matrix->sideDeadZone);
    return matrix->cells[cell];
}

// MatrixPainter_OS

MatrixPainter_OS::MatrixPainter_OS(SattView* newView, PhysBody* newBody, const FrameMatrix* newMatrix,
                                   uint32_t newMarkerKind, int32_t markerFlag, const char* pictureName,
                                   int32_t newPriority, int32_t newShadowFlag, Fixed newAltitude)
    : MatrixPainter_PD(newView, newBody, newMatrix, newMarkerKind, markerFlag),
      ShadowedPicture(newShadowFlag, newAltitude), priority(newPriority)
{
    CopyPainterName(name, sizeof name, pictureName);
}

void MatrixPainter_OS::OnInsert()
{
    ShowOn(view->screenLayer, name, priority);
    // Both start from the constructor's priority, so a SetPriority made before the insertion has
    // no effect.
    wantedPriority = priority;
    appliedPriority = priority;
    ObjectPainter::OnInsert();
}

void MatrixPainter_OS::OnRemove()
{
    Hide();
    ObjectPainter::OnRemove();
}

intptr_t MatrixPainter_OS::HandleMessage(int32_t code, intptr_t)
{
    if (code != 1) return 0;
    picture.Refresh();
    return 1;
}

void MatrixPainter_OS::SetAltitude(Fixed newAltitude)
{
    if (newAltitude != altitude) TakeAltitude(newAltitude);
}

void MatrixPainter_OS::SetPriority(int32_t newPriority) { wantedPriority = newPriority; }

void MatrixPainter_OS::Place(int32_t screenX, int32_t screenY, int32_t angle, uint32_t frame)
{
    // The layer is told only when the priority has changed. The shadow moves along, one below the
    // picture.
    if (appliedPriority != wantedPriority) {
        view->screenLayer->SetSpritePriority(wantedPriority, sprite);
        if (shadowSprite) view->screenLayer->SetSpritePriority(wantedPriority - 1, shadowSprite);
        appliedPriority = wantedPriority;
    }
    picture.SetAngle(static_cast<uint32_t>(angle));
    sprite->MoveTo(screenX, screenY, 0);
    picture.SetFrame(static_cast<int32_t>(WrapFrame(frame, picture.GetFrameCount())));
    if (shadowFlag) PlaceShadow(view, body, shadowX, shadowY, shadowSprite);
}

// StillPainter_OS

StillPainter_OS::StillPainter_OS(SattView* newView, PhysBody* newBody, const PhysBody* newStateBody,
                                 uint32_t newMarkerKind, int32_t markerFlag, Fixed newLow, Fixed newHigh,
                                 const char* pictureName, int32_t newPriority, int32_t newShadowFlag,
                                 Fixed newAltitude)
    : ObjectPainter(newView, newBody, newMarkerKind, markerFlag), ShadowedPicture(newShadowFlag, newAltitude),
      stateBody(newStateBody), low(newLow), high(newHigh), priority(newPriority)
{
    CopyPainterName(name, sizeof name, pictureName);
}

void StillPainter_OS::OnInsert()
{
    ShowOn(view->screenLayer, name, priority);
    ObjectPainter::OnInsert();
}

void StillPainter_OS::OnRemove()
{
    Hide();
    ObjectPainter::OnRemove();
}

intptr_t StillPainter_OS::HandleMessage(int32_t code, intptr_t)
{
    if (code != 1) return 0;
    picture.Refresh();
    return 1;
}

uint32_t StillPainter_OS::ChooseFrame()
{
    const int64_t s = stateBody ? stateBody->x : 0;
    const int64_t f = picture.GetFrameCount();
    // Frame 0 means hidden to Place. These two tests also settle a range that is empty or
    // reversed, so the division below sees only low < high.
    if (f == 0 || s <= low) return 0;
    if (s >= high) return static_cast<uint32_t>(f - 1);
    // A range narrower than the frame count still moves one frame per unit
    // of state, up to the last frame.
    int64_t step = (static_cast<int64_t>(high) - low) / f;
    if (step == 0) step = 1;
    // From 0 to 100 with 10 frames the step is 10, and a state of 35 gives frame 3. With 3 frames
    // the step is 33 and a state of 99 would give 3, so the result is held to the last frame, 2.
    const int64_t frame = (s - low) / step;
    return static_cast<uint32_t>(frame < f ? frame : f - 1);
}

void StillPainter_OS::Place(int32_t screenX, int32_t screenY, int32_t angle, uint32_t frame)
{
    // The object is hidden by moving its sprites far off the screen, so the picture's own frame 0
    // is not shown. The next nonzero frame brings them back.
    if (frame == 0) {
        sprite->MoveTo(kHiddenPlace, kHiddenPlace, 0);
        if (shadowFlag && shadowSprite) shadowSprite->MoveTo(kHiddenPlace, kHiddenPlace, 0);
        return;
    }
    picture.SetAngle(static_cast<uint32_t>(angle));
    sprite->MoveTo(screenX, screenY, 0);
    picture.SetFrame(static_cast<int32_t>(frame));
    if (shadowFlag) PlaceShadow(view, body, shadowX, shadowY, shadowSprite);
}
