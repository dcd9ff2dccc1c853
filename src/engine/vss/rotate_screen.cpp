/*
 * Keeps a wrapping buffer of flat ground and draws it turned and scaled. SetView sizes the buffer
 * and invalidates the camera; SetCamera then finds the ground box the view needs, marks the
 * missing parts on the ground layer and lays out the quadrants, from which AllocArea hands out
 * buffer memory to draw into. When a pattern is drawn, DrawRotated turns the current camera into a
 * start position and steps and runs a rasterizer over the buffer. The zoom rasterizer stands apart
 * and reads an unpacked picture without wrapping.
 */
#include "engine/vss/rotate_screen.h"

#include "engine/system/timers.h"
#include "engine/vss/spr_pattern_part.h"
#include "engine/vss/vss_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// v mod side, 0 to side - 1, for any v.
int32_t NonNegativeMod(int64_t v, int32_t side)
{
    int64_t r = v % side;
    // The remainder of a negative v is zero or negative in C++, so the side is added back: with
    // side 100, -30 becomes 70.
    return static_cast<int32_t>(r < 0 ? r + side : r);
}

// A 16.16 value divided by a 16.16 scale, rounded to whole units.
int32_t RoundQuotient(Fixed value, Fixed scale)
{
    return FixedRound(FixedDiv(value, scale));
}

// The row from u, v stepping du, dv: true when every sample's offsets stay
// inside 0 to side - 1, so the doubled tables need no wrap.
bool RowInside(int32_t u, int32_t v, int32_t du, int32_t dv, int32_t pixels, int32_t side)
{
    const int64_t limit = static_cast<int64_t>(side) << 16;
    // u and v change linearly along the row, so the first and last samples bound all the others.
    // The product needs 64 bits, as du times the pixel count can exceed 32. The width must be at
    // least 1, which both rasterizers check first.
    const int64_t uEnd = u + static_cast<int64_t>(du) * (pixels - 1);
    const int64_t vEnd = v + static_cast<int64_t>(dv) * (pixels - 1);
    return u >= 0 && v >= 0 && uEnd >= 0 && vEnd >= 0 && u < limit && v < limit && uEnd < limit && vEnd < limit;
}

// The row sample by sample with every offset wrapped around the buffer.
void WrappedRow(const RotatedRaster& r, int64_t u, int64_t v, uint8_t* dst, int32_t pixels)
{
    // The shift rounds down, so u = -1 lies in column -1 and, with wrapX 0, wraps to the last
    // column. u and v are 64 bits wide so that the steps cannot overflow along the row.
    for (int32_t i = 0; i < pixels; ++i) {
        const int32_t column = NonNegativeMod((u >> 16) + r.wrapX, r.side);
        const int32_t row = NonNegativeMod((v >> 16) + r.wrapY, r.side);
        dst[i] = r.rowTable[row][r.columnTable[column]];
        u += r.du;
        v += r.dv;
    }
}

inline uint8_t Sample(const int32_t* columns, uint8_t* const* rows, int32_t u, int32_t v)
{
    return rows[v >> 16][columns[u >> 16]];
}

} // namespace

// ---- Rasterizers ----

void RotatedSpanSetup(RotatedRaster* raster, int32_t du, int32_t dv, int32_t rowDu, int32_t rowDv)
{
    raster->du = du;
    raster->dv = dv;
    raster->rowDu = rowDu;
    raster->rowDv = rowDv;
}

void RotatedPixelSetup(RotatedRaster* raster, int32_t du, int32_t dv, int32_t rowDu, int32_t rowDv)
{
    RotatedSpanSetup(raster, du, dv, rowDu, rowDv);
}

void RotatedSpanRasterizer(const RotatedRaster& r, int32_t u, int32_t v, uint8_t* dst, int32_t pitch, int32_t rows,
                           int32_t pixelsPerRow)
{
    if (pixelsPerRow <= 0) return;
    // Starting wrapX entries in, an offset up to side - 1 reaches entry 2 * side - 2 at most,
    // still inside the doubled table. The row table works the same way.
    const int32_t* columns = r.columnTable + r.wrapX;
    uint8_t* const* rowTable = r.rowTable + r.wrapY;
    const int32_t du = r.du;
    const int32_t dv = r.dv;
    for (int32_t j = 0; j < rows; ++j) {
        PollPoint();
        // Decided afresh for each row because the row starts move. Both paths pick the same
        // pixels; the wrapped one pays for two remainders per pixel.
        if (!RowInside(u, v, du, dv, pixelsPerRow, r.side)) {
            WrappedRow(r, u, v, dst, pixelsPerRow);
        } else {
            int32_t su = u;
            int32_t sv = v;
            uint8_t* d = dst;
            int32_t n = pixelsPerRow;
            for (; n >= 16; n -= 16, d += 16) {
                for (int k = 0; k < 16; ++k) {
                    d[k] = Sample(columns, rowTable, su, sv);
                    su += du;
                    sv += dv;
                }
            }
            // The 0 to 15 pixels left over: a width of 40 takes two blocks of 16 and then 8 here.
            // DrawRotated sends only multiples of 16, which leave none.
            for (int k = 0; k < n; ++k) {
                d[k] = Sample(columns, rowTable, su, sv);
                su += du;
                sv += dv;
            }
        }
        dst += pitch;
        u = WrapAdd(u, r.rowDu);
        v = WrapAdd(v, r.rowDv);
    }
}

void RotatedPixelRasterizer(const RotatedRaster& r, int32_t u, int32_t v, uint8_t* dst, int32_t pitch, int32_t rows,
                            int32_t pixelsPerRow)
{
    // RowInside looks at the last pixel of the row, so an empty row must leave before it.
    // Otherwise this gives the same pixels as the span version, one at a time, for other widths.
    if (pixelsPerRow <= 0) return;
    const int32_t* columns = r.columnTable + r.wrapX;
    uint8_t* const* rowTable = r.rowTable + r.wrapY;
    for (int32_t j = 0; j < rows; ++j) {
        PollPoint();
        if (!RowInside(u, v, r.du, r.dv, pixelsPerRow, r.side)) {
            WrappedRow(r, u, v, dst, pixelsPerRow);
        } else {
            int32_t su = u;
            int32_t sv = v;
            for (int32_t i = 0; i < pixelsPerRow; ++i) {
                dst[i] = Sample(columns, rowTable, su, sv);
                su += r.du;
                sv += r.dv;
            }
        }
        dst += pitch;
        u = WrapAdd(u, r.rowDu);
        v = WrapAdd(v, r.rowDv);
    }
}

void ZoomRowSetup(ZoomRaster* raster, int32_t du, int32_t dv, int32_t rowDu, int32_t rowDv)
{
    raster->du = du;
    raster->dv = dv;
    raster->rowDu = rowDu;
    raster->rowDv = rowDv;
}

void ZoomRowRasterizer(const ZoomRaster& r, int32_t u, int32_t v, uint8_t* dst, int32_t rows, int32_t pixelsPerRow)
{
    // dst moves on by one per pixel and by no pitch, so the output takes rows * pixelsPerRow
    // bytes.
    for (int32_t j = 0; j < rows; ++j) {
        PollPoint();
        int32_t su = u;
        int32_t sv = v;
        for (int32_t i = 0; i < pixelsPerRow; ++i) {
            const int32_t column = su >> 16;
            const int32_t row = sv >> 16;
            uint8_t c = 0;
            // Positions left of or above the picture shift down to negative numbers and are turned
            // away here, before rowOffsets is read with them.
            if (column >= 0 && column < r.rowWidth && row >= 0 && row < r.rowCount) {
                const size_t at = static_cast<size_t>(r.rowOffsets[row]) + static_cast<size_t>(column);
                // A valid row and column can still add up to a place past the end of base,
                // depending on the row's offset; such a sample stays 0.
                if (at < r.baseSize) c = r.base[at];
            }
            *dst++ = c;
            su = WrapAdd(su, r.du);
            sv = WrapAdd(sv, r.dv);
        }
        u = WrapAdd(u, r.rowDu);
        v = WrapAdd(v, r.rowDv);
    }
}

// ---- RotateScreen ----

RotateScreen::RotateScreen(VSS_System* groundLayer, int32_t viewWidth, int32_t viewHeight, Fixed viewScaleX,
                           Fixed viewScaleY, Fixed groundScaleX, Fixed groundScaleY, int32_t baseAngle,
                           int32_t mirrorX, int32_t mirrorY)
    : ground_(groundLayer), groundScaleX_(groundScaleX), groundScaleY_(groundScaleY)
{
    // The ground scales are set in the initializer list because SetView already needs them to size
    // the buffer.
    SetView(viewWidth, viewHeight, viewScaleX, viewScaleY, baseAngle, mirrorX, mirrorY);
}

RotateScreen::~RotateScreen()
{
    // A view pattern that outlives the screen then finds a null screen and draws nothing.
    if (pattern_ && pattern_->screen == this) pattern_->screen = nullptr;
}

void RotateScreen::SetView(int32_t viewWidth, int32_t viewHeight, Fixed viewScaleX, Fixed viewScaleY,
                           int32_t baseAngle, int32_t mirrorX, int32_t mirrorY)
{
    BuildRotationTables(&tables_, viewScaleX, viewScaleY, baseAngle, mirrorX, mirrorY);
    // With a width of -1 the height is ignored too, and the buffer is sized from the view size
    // already stored.
    if (viewWidth != -1) {
        viewWidth_ = viewWidth;
        viewHeight_ = viewHeight;
    }
    viewScaleX_ = viewScaleX;
    viewScaleY_ = viewScaleY;

    side_ = BufferSide(viewWidth_, viewHeight_, viewScaleX_, viewScaleY_, groundScaleX_, groundScaleY_);

    const size_t s = static_cast<size_t>(side_);
    buffer_ = AllocPoolBytes(s * s);
    std::memset(buffer_.get(), 0, s * s);
    // One block holds 2S row pointers and then 2S column numbers; with the pointers first, both
    // parts stay aligned. For S = 100 and 8-byte pointers that is 1600 + 800 bytes. The row
    // pointers lead into the buffer, so they have to be refilled whenever it is replaced.
    tableBlock_ = AllocPoolBytes(2 * s * (sizeof(uint8_t*) + sizeof(int32_t)));
    rowTable_ = reinterpret_cast<uint8_t**>(tableBlock_.get());
    columnTable_ = reinterpret_cast<int32_t*>(tableBlock_.get() + 2 * s * sizeof(uint8_t*));
    for (size_t i = 0; i < s; ++i) {
        columnTable_[i] = columnTable_[s + i] = static_cast<int32_t>(i);
        rowTable_[i] = rowTable_[s + i] = buffer_.get() + i * s;
    }
    // The cleared buffer holds no ground worth keeping, so the next SetCamera must take a new
    // reference and mark its whole box.
    valid_ = 0;
    if (pattern_ && viewWidth != -1) {
        pattern_->width = viewWidth_;
        pattern_->height = viewHeight_;
        pattern_->UpdateSprites();
    }
}

int32_t RotateScreen::BufferSide(int32_t viewWidth, int32_t viewHeight, Fixed viewScaleX, Fixed viewScaleY,
                                 Fixed groundScaleX, Fixed groundScaleY, int32_t* a, int32_t* b)
{
    // The buffer covers the view's diagonal in ground pixels, so the view
    // fits in it at every angle.
    const int64_t across = RoundQuotient(WrapMul(viewWidth, viewScaleX), groundScaleX) + 2;
    const int64_t down = RoundQuotient(WrapMul(viewHeight, viewScaleY), groundScaleY) + 2;
    if (a) *a = static_cast<int32_t>(across);
    if (b) *b = static_cast<int32_t>(down);
    // A 640 x 480 view with all scales 1.0 gives 642 and 482, a diagonal of about 802.8, rounded
    // to 803, and a side of 805.
    return static_cast<int32_t>(std::sqrt(static_cast<double>(across * across + down * down)) + 0.5) + 2;
}

void RotateScreen::SetCamera(const ViewCamera& camera)
{
    // current_ holds the snapped position, so a repeated camera that snapping had moved does not
    // stop here. It runs on to the same box and returns there without a Changed call.
    if (valid_ && camera == current_) return;
    const ViewCamera previous = current_;
    current_ = camera;
    transform_ = camera;
    const int32_t a = WrapAngle256(camera.angle);
    const int32_t t0 = tables_.t[0][a];
    const int32_t t1 = tables_.t[1][a];
    const int32_t t2 = tables_.t[2][a];
    const int32_t t3 = tables_.t[3][a];

    // A new angle restarts the pixel grid at the camera's exact position. At a kept angle the
    // reference stays put, so rounding does not add up from move to move.
    if (!valid_ || camera.angle != reference_.angle) {
        reference_ = camera;
    } else {
        // Snap: the offset from the reference in whole view pixels.
        int32_t px, py;
        // The world offset is turned into view pixels, rounded there and turned back. With no turn
        // and unit scales, a camera 2.6 to the right of the reference is placed exactly 3 to the
        // right.
        RotateFixed(WrapSub(camera.x, reference_.x), WrapSub(camera.y, reference_.y), &px, &py, tables_.t[4][a],
                    tables_.t[5][a]);
        px = IntToFixed(FixedRound(px));
        py = IntToFixed(FixedRound(py));
        int32_t wx, wy;
        RotateFixed(px, py, &wx, &wy, t0, t1);
        current_.x = WrapAdd(reference_.x, wx);
        current_.y = WrapAdd(reference_.y, wy);
    }

    // The view's corners in the world.
    const int32_t ox =
        WrapSub(WrapSub(current_.x, WrapMul(camera.screenX, t0)), WrapMul(camera.screenY, t2));
    const int32_t oy =
        WrapSub(WrapSub(current_.y, WrapMul(camera.screenX, t1)), WrapMul(camera.screenY, t3));
    // (rx, ry) runs along the view's top edge and (dx, dy) down its left edge, so the corners are
    // o, o + r, o + r + d and o + d. At a slanted angle any of them can be the extreme one, hence
    // the minimum and maximum over all four.
    const int32_t rx = WrapMul(viewWidth_, t0), ry = WrapMul(viewWidth_, t1);
    const int32_t dx = WrapMul(viewHeight_, t2), dy = WrapMul(viewHeight_, t3);
    const int32_t xs[4] = {ox, WrapAdd(ox, rx), WrapAdd(WrapAdd(ox, rx), dx), WrapAdd(ox, dx)};
    const int32_t ys[4] = {oy, WrapAdd(oy, ry), WrapAdd(WrapAdd(oy, ry), dy), WrapAdd(oy, dy)};
    const int32_t minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const int32_t minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);

    // The ground bounding box.
    RectXYWH box;
    // The margin makes up for rounding at the edges: corners from 10 to 330 give x = 9 and w = 330
    // - 9 + 2 = 323, which covers 9 to 331.
    box.x = RoundQuotient(minX, groundScaleX_) - 1;
    box.y = RoundQuotient(minY, groundScaleY_) - 1;
    box.w = RoundQuotient(maxX, groundScaleX_) - box.x + 2;
    box.h = RoundQuotient(maxY, groundScaleY_) - box.y + 2;

    // Has to be read before the origin and size are overwritten below.
    const RectXYWH old = ClipRect();
    if (valid_ && box == old) {
        // The ground stays, but the view shows it from elsewhere.
        if (pattern_ && !(current_ == previous)) pattern_->Changed();
        return;
    }

    if (ground_) ground_->Lock();
    RectXYWH keep;
    if (valid_ && IntersectRects(box, old, &keep)) {
        // Only what the old box did not hold: above, left, right, below.
        const int32_t boxRight = box.x + box.w, boxBottom = box.y + box.h;
        const int32_t keepRight = keep.x + keep.w, keepBottom = keep.y + keep.h;
        if (ground_) {
            // The strips above and below take the full width and those at the sides only the kept
            // height, so none overlap. Moving a 100 x 80 box from (0, 0) to (10, 5) keeps {10, 5,
            // 90, 75} and marks {100, 5, 10, 75} and {10, 80, 100, 5}.
            if (keep.y > box.y) ground_->AddDirtyRect({box.x, box.y, box.w, keep.y - box.y});
            if (keep.x > box.x) ground_->AddDirtyRect({box.x, keep.y, keep.x - box.x, keep.h});
            if (keepRight < boxRight) ground_->AddDirtyRect({keepRight, keep.y, boxRight - keepRight, keep.h});
            if (keepBottom < boxBottom) ground_->AddDirtyRect({box.x, keepBottom, box.w, boxBottom - keepBottom});
        }
    } else if (ground_) {
        // Nothing can be reused after SetView or after a jump clear of the old box.
        ground_->AddDirtyRect(box);
    }
    originX = box.x;
    originY = box.y;
    width = box.w;
    height = box.h;

    // The buffer's coverage starts at the box; the quadrants are set before
    // the lock is given back, so an update run by it draws into the new ones.
    const int32_t s = side_;
    bufferX_ = box.x;
    bufferY_ = box.y;
    wrapX_ = NonNegativeMod(bufferX_, s);
    wrapY_ = NonNegativeMod(bufferY_, s);
    // The buffer is split where its columns and rows wrap. With S = 100 and the box at (230, -30),
    // wrapX is 30 and wrapY 70, so quadrant 1 is {230, -30, 70, 30}, stored from column 30 and row
    // 70 to the buffer's far corner, and quadrant 3 is {300, 0, 30, 70}, stored from cell (0, 0).
    const int32_t restX = s - wrapX_, restY = s - wrapY_;
    quadrants_[0] = {bufferX_ + restX, bufferY_, wrapX_, restY};
    quadrants_[1] = {bufferX_, bufferY_, restX, restY};
    quadrants_[2] = {bufferX_, bufferY_ + restY, restX, wrapY_};
    quadrants_[3] = {bufferX_ + restX, bufferY_ + restY, wrapX_, wrapY_};
    if (ground_) ground_->Unlock();

    if (pattern_) pattern_->Changed();
    valid_ = 1;
}

int RotateScreen::AllocArea(const RectLTRB& zone, ScreenArea* out)
{
    int n = 0;
    const int32_t s = side_;
    // No quadrant crosses the buffer's edge, so each part is a plain block that pitch S can walk.
    // A quadrant without width or height, as when wrapX or wrapY is 0, drops out in the
    // intersection. out needs room for four areas.
    for (const RectXYWH& q : quadrants_) {
        RectXYWH part;
        if (!IntersectRectClip(q, zone, &part)) continue;
        // This equals part.x mod S: with S = 100, bufferX 230 and wrapX 30, x 305 gives 105 and so
        // column 5.
        const int32_t column = NonNegativeMod(static_cast<int64_t>(part.x) - bufferX_ + wrapX_, s);
        const int32_t row = NonNegativeMod(static_cast<int64_t>(part.y) - bufferY_ + wrapY_, s);
        ScreenArea& area = out[n++];
        area.left = part.x;
        area.top = part.y;
        area.right = part.x + part.w - 1;
        area.bottom = part.y + part.h - 1;
        area.pixels = buffer_.get() + static_cast<size_t>(row) * s + column;
        area.size = static_cast<uint32_t>(part.w) * static_cast<uint32_t>(part.h);
        area.pitch = s;
        area.spare = 0;
    }
    return n;
}

// The area's pixels already lie in the buffer, so there is nothing to copy.
void RotateScreen::PresentArea(const ScreenArea&)
{
    if (pattern_) pattern_->Changed();
}

void RotateScreen::WorldToScreen(Fixed worldX, Fixed worldY, Fixed* screenX, Fixed* screenY) const
{
    // Works from the camera as given, not the snapped one, so results follow the camera's
    // fractions while the ground moves in whole view pixels. With no turn and unit scales, a point
    // 5 to the right of a camera shown at screenX 320 lands at 325.0.
    const int32_t a = WrapAngle256(transform_.angle);
    const int32_t t4 = tables_.t[4][a];
    const int32_t t5 = tables_.t[5][a];
    const int32_t dx = WrapSub(worldX, transform_.x);
    const int32_t dy = WrapSub(worldY, transform_.y);
    *screenX = WrapAdd(WrapSub(FixedMul(dx, t4), FixedMul(dy, t5)), IntToFixed(transform_.screenX));
    *screenY = WrapAdd(WrapAdd(FixedMul(dx, t5), FixedMul(dy, t4)), IntToFixed(transform_.screenY));
}

void RotateScreen::RoundToPixels(int32_t* x, int32_t* y)
{
    *x = FixedRound(*x);
    *y = FixedRound(*y);
}

void RotateScreen::DrawRotated(const RectXYWH& part, uint8_t* dst, int32_t pitch) const
{
    if (part.w <= 0 || part.h <= 0 || !buffer_) return;
    const int32_t a = WrapAngle256(current_.angle);
    const int32_t t0 = tables_.t[0][a];
    const int32_t t1 = tables_.t[1][a];
    const int32_t t2 = tables_.t[2][a];
    const int32_t t3 = tables_.t[3][a];
    const int32_t px = part.x - current_.screenX;
    const int32_t py = part.y - current_.screenY;
    // The world position of the part's first pixel, relative to where the buffer starts. It must
    // use the snapped camera, from which the box was computed. With no turn and unit scales,
    // camera x 500 at screenX 320 puts the left edge at 180 and the buffer at 179, so u is -320 +
    // 500 - 179 = 1.0.
    const int32_t u = WrapSub(WrapAdd(WrapAdd(WrapMul(px, t0), current_.x), WrapMul(py, t2)),
                              WrapMul(bufferX_, groundScaleX_));
    const int32_t v = WrapSub(WrapAdd(WrapAdd(WrapMul(px, t1), current_.y), WrapMul(py, t3)),
                              WrapMul(bufferY_, groundScaleY_));
    RotatedRaster raster;
    raster.columnTable = columnTable_;
    raster.rowTable = rowTable_;
    raster.side = side_;
    raster.wrapX = wrapX_;
    raster.wrapY = wrapY_;
    // Both branches take the same steps: t0, t1 per pixel and t2, t3 per row. Only the width
    // decides which loop runs.
    if (part.w % 16 == 0) {
        RotatedSpanSetup(&raster, t0, t1, t2, t3);
        RotatedSpanRasterizer(raster, u, v, dst, pitch, part.h, part.w);
    } else {
        RotatedPixelSetup(&raster, t0, t1, t2, t3);
        RotatedPixelRasterizer(raster, u, v, dst, pitch, part.h, part.w);
    }
}

const uint8_t* RotateScreen::GroundPixel(int32_t groundX, int32_t groundY) const
{
    // The remainder keeps the result inside the buffer for any position, but outside the coverage
    // the cell belongs to a ground pixel a multiple of S away.
    const int32_t column = NonNegativeMod(static_cast<int64_t>(groundX) - bufferX_ + wrapX_, side_);
    const int32_t row = NonNegativeMod(static_cast<int64_t>(groundY) - bufferY_ + wrapY_, side_);
    return buffer_.get() + static_cast<size_t>(row) * side_ + column;
}

// ---- RotatePattern ----

RotatePattern::RotatePattern(RotateScreen* s, int32_t w, int32_t h) : screen(s), width(w), height(h)
{
    // The screen reports changes and new view sizes only to its one view pattern; a further
    // pattern on the same screen still draws but is not told.
    if (screen && !screen->ViewPattern()) screen->SetViewPattern(this);
}

RotatePattern::~RotatePattern()
{
    // Another pattern may hold the place by now, and its registration must stay.
    if (screen && screen->ViewPattern() == this) screen->SetViewPattern(nullptr);
    screen = nullptr;
}

void RotatePattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    // The cut gets both the part and dst by address, so the first pixel drawn still matches its
    // place in the destination.
    if (screen && ClipPatternPart(&p, &dst, pitch, width, height)) screen->DrawRotated(p, dst, pitch);
}

void RotatePattern::GetSize(int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = width;
    *outHeight = height;
}

void RotatePattern::Changed()
{
    // Reached from SetCamera and PresentArea when the view has to be shown again.
    UpdateSprites();
}

RotatePatternMask::RotatePatternMask(RotateScreen* s, int32_t w, int32_t h, const uint8_t* m)
    : RotatePattern(s, w, h), mask(m)
{
    // With an empty size there is no work buffer, and Draw returns at once.
    if (w > 0 && h > 0) {
        work = AllocPoolBytes(static_cast<size_t>(w) * static_cast<size_t>(h));
        maskWidth_ = w;
        maskHeight_ = h;
    }
}

void RotatePatternMask::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    // The mask and the work buffer keep the size the pattern was made with,
    // whatever view size it was given since.
    if (!screen || !work || !mask) return;
    // SetView may have changed width and height since, so the smaller of each pair keeps the reads
    // inside the mask and the writes inside the work buffer.
    if (!ClipPatternPart(&p, &dst, pitch, std::min(width, maskWidth_), std::min(height, maskHeight_))) return;
    uint8_t* w = work.get();
    screen->DrawRotated(p, w, maskWidth_);
    for (int32_t j = 0; j < p.h; ++j) {
        // The mask is addressed by view position, the work buffer from its own top left, where the
        // part was just drawn. For a part at (10, 4) and a mask 64 wide, row 0 reads the mask from
        // 4 * 64 + 10 = 266 and the work buffer from 0.
        const uint8_t* m = mask + static_cast<size_t>(p.y + j) * maskWidth_ + p.x;
        const uint8_t* src = w + static_cast<size_t>(j) * maskWidth_;
        // The signed product lets a negative pitch step upwards through the destination.
        uint8_t* d = dst + static_cast<intptr_t>(j) * pitch;
        for (int32_t i = 0; i < p.w; ++i)
            if (m[i] == 0xFF) d[i] = src[i];
    }
}
