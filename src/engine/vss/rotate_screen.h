// The rotated view. The ground (map tiles and everything drawn flat on it)
// lives in a sprite system of its own, in ground pixels; that system's screen
// is a RotateScreen, which keeps a square ground buffer of side S wrapping
// around in both directions: ground pixel (X, Y) lives in buffer column
// X mod S and row Y mod S, so a pixel keeps its place when the camera moves
// and only the newly exposed strips are drawn. A RotatePattern, shown by a
// sprite of the view's upper sprite system, samples the buffer turned and
// scaled into the view; a RotatePatternMask does so only where its mask is
// 0xFF.
//
// Angles run 0 to 255 per turn; positions and scales are 16.16. With the
// table parameters (0, 0, 1) and the view scale (vx, vy) the tables hold, for
// angle a with cosine c and sine s:
//   T0 = c vx, T1 = -s vx   the world step of one view pixel to the right
//   T2 = s vy, T3 = c vy    the world step of one view pixel down
//   T4 = c / vx, T5 = s / vx, T6 = -s / vy, T7 = c / vy
#pragma once

#include "common/fixed.h"
#include "engine/mem_res/pool_block.h"
#include "engine/vos/geometry.h"
#include "engine/vss/screen.h"
#include "engine/vss/vss_pattern.h"

#include <cstdint>

class VSS_System;
class RotatePattern;

// World x, world y (16.16) and angle of the camera, and the view pixel at
// which that world point is shown.
struct ViewCamera {
    Fixed x = 0;
    Fixed y = 0;
    int32_t angle = 0;
    int32_t screenX = 0;
    int32_t screenY = 0;
    friend bool operator==(const ViewCamera&, const ViewCamera&) = default;
};

class RotateScreen : public VSS_Screen {
public:
    // The ground layer is not owned. The game passes the table parameters
    // 0, 0 and 1.
    RotateScreen(VSS_System* groundLayer, int32_t viewWidth, int32_t viewHeight, Fixed viewScaleX, Fixed viewScaleY,
                 Fixed groundScaleX, Fixed groundScaleY, int32_t baseAngle, int32_t mirrorX, int32_t mirrorY);
    ~RotateScreen() override;
    RotateScreen(const RotateScreen&) = delete;
    RotateScreen& operator=(const RotateScreen&) = delete;

    // One area per quadrant of the buffer the zone reaches into (0 to 4),
    // pointing straight into the buffer with pitch S.
    int AllocArea(const RectLTRB& zone, ScreenArea* out) override;
    void EndFrame() override {}
    // Tells the view pattern, so that the sprites showing the view redraw.
    void PresentArea(const ScreenArea& area) override;
    int32_t GetWidth() override { return side_; }
    int32_t GetHeight() override { return side_; }

    // Rebuilds the tables for the view scale; with a width other than -1 also
    // takes the view size (and gives it to the view pattern). Replaces the
    // buffer; the next camera redraws the whole view.
    void SetView(int32_t viewWidth, int32_t viewHeight, Fixed viewScaleX, Fixed viewScaleY, int32_t baseAngle,
                 int32_t mirrorX, int32_t mirrorY);
    // Moves the camera. Call it while the ground layer is locked: the strips
    // it marks are drawn at the caller's next update. At an unchanged angle
    // the ground moves in whole view pixels from where the angle last
    // changed.
    void SetCamera(const ViewCamera& camera);
    // World to view position (16.16) through the camera as given.
    void WorldToScreen(Fixed worldX, Fixed worldY, Fixed* screenX, Fixed* screenY) const;
    // Each value becomes (v + 0x8000) >> 16.
    static void RoundToPixels(int32_t* x, int32_t* y);
    // The buffer side S for a view: A = round(view width x vx / ground scale
    // x) + 2, B likewise down, S = round(sqrt(A^2 + B^2)) + 2. A and B are
    // written when asked for.
    static int32_t BufferSide(int32_t viewWidth, int32_t viewHeight, Fixed viewScaleX, Fixed viewScaleY,
                              Fixed groundScaleX, Fixed groundScaleY, int32_t* a = nullptr, int32_t* b = nullptr);
    // Samples the part (view pixels) of the turned ground into dst.
    void DrawRotated(const RectXYWH& part, uint8_t* dst, int32_t pitch) const;

    RotatePattern* ViewPattern() const { return pattern_; }
    void SetViewPattern(RotatePattern* pattern) { pattern_ = pattern; }
    VSS_System* GroundLayer() const { return ground_; }

    int32_t Side() const { return side_; }
    int32_t ViewWidth() const { return viewWidth_; }
    int32_t ViewHeight() const { return viewHeight_; }
    const RotationTables& Tables() const { return tables_; }
    const ViewCamera& CurrentCamera() const { return current_; }
    const ViewCamera& TransformCamera() const { return transform_; }
    const ViewCamera& ReferenceCamera() const { return reference_; }
    bool Valid() const { return valid_ != 0; }
    int32_t BufferX() const { return bufferX_; }
    int32_t BufferY() const { return bufferY_; }
    int32_t WrapX() const { return wrapX_; }
    int32_t WrapY() const { return wrapY_; }
    const RectXYWH& Quadrant(int i) const { return quadrants_[i]; }
    // The buffer cell of a ground pixel inside the buffer's coverage.
    const uint8_t* GroundPixel(int32_t groundX, int32_t groundY) const;
    uint8_t* Buffer() const { return buffer_.get(); }

private:
    RotationTables tables_{};
    RotatePattern* pattern_ = nullptr;
    VSS_System* ground_ = nullptr;
    int32_t viewWidth_ = 0;
    int32_t viewHeight_ = 0;
    int32_t side_ = 0;
    Fixed viewScaleX_ = kFixedOne;
    Fixed viewScaleY_ = kFixedOne;
    Fixed groundScaleX_ = kFixedOne;
    Fixed groundScaleY_ = kFixedOne;
    int32_t bufferX_ = 0; // ground position of the buffer's coverage
    int32_t bufferY_ = 0;
    PoolBytes buffer_;   // side x side bytes
    ViewCamera current_;   // position snapped
    ViewCamera transform_; // as given
    ViewCamera reference_;
    uint8_t valid_ = 0;
    int32_t wrapX_ = 0; // bufferX mod S, 0 to S - 1
    int32_t wrapY_ = 0;
    RectXYWH quadrants_[4];
    PoolBytes tableBlock_;          // the column table, then the row table
    int32_t* columnTable_ = nullptr; // 2S entries, i and S + i = i
    uint8_t** rowTable_ = nullptr;   // 2S entries, i and S + i = buffer row i
};

class RotatePattern : public VSS_Pattern {
public:
    // Becomes the screen's view pattern when it has none.
    RotatePattern(RotateScreen* screen, int32_t width, int32_t height);
    // Forgets the screen (and the screen forgets it).
    ~RotatePattern() override;

    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* outWidth, int32_t* outHeight) override;
    void Changed() override;

    RotateScreen* screen = nullptr;
    uint8_t flag = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class RotatePatternMask : public RotatePattern {
public:
    // The mask (width x height bytes, not owned) shows the ground where it is
    // 0xFF.
    RotatePatternMask(RotateScreen* screen, int32_t width, int32_t height, const uint8_t* mask);

    // Leaves the destination alone wherever the mask is not 0xFF.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;

    const uint8_t* mask = nullptr;
    PoolBytes work; // width x height bytes

private:
    int32_t maskWidth_ = 0; // of the mask and the work buffer
    int32_t maskHeight_ = 0;
};

// ---- Rasterizers ----
// Each reaches the poll point before every row. A setup call fixes the
// per-pixel steps (du, dv) and the per-row steps before the draws.

// Sampling of the wrap-around ground buffer: the pixel at (u, v) (16.16,
// relative to the buffer origin) is row table[(v >> 16) + oy] at column
// table[(u >> 16) + ox]. Offsets outside 0 to S - 1 wrap around.
struct RotatedRaster {
    const int32_t* columnTable = nullptr; // 2S entries
    uint8_t* const* rowTable = nullptr;   // 2S entries
    int32_t side = 0;
    int32_t wrapX = 0;
    int32_t wrapY = 0;
    int32_t du = 0;
    int32_t dv = 0;
    int32_t rowDu = 0;
    int32_t rowDv = 0;
};
void RotatedSpanSetup(RotatedRaster* raster, int32_t du, int32_t dv, int32_t rowDu, int32_t rowDv);
// For widths that are multiples of 16: 16 pixels per inner step.
void RotatedSpanRasterizer(const RotatedRaster& raster, int32_t u, int32_t v, uint8_t* dst, int32_t pitch,
                           int32_t rows, int32_t pixelsPerRow);
void RotatedPixelSetup(RotatedRaster* raster, int32_t du, int32_t dv, int32_t rowDu, int32_t rowDv);
void RotatedPixelRasterizer(const RotatedRaster& raster, int32_t u, int32_t v, uint8_t* dst, int32_t pitch,
                            int32_t rows, int32_t pixelsPerRow);

// Sampling of an unpacked picture for the turned and scaled pictures: the
// pixel at (u, v) is column u >> 16 of the row that row offset[v >> 16]
// starts; the rows are written packed, one after another. A sample outside
// the rowCount rows of rowWidth bytes gives colour 0.
struct ZoomRaster {
    const uint8_t* base = nullptr;
    const uint32_t* rowOffsets = nullptr;
    int32_t rowCount = 0;
    int32_t rowWidth = 0;
    size_t baseSize = 0; // bytes at base
    int32_t du = 0;
    int32_t dv = 0;
    int32_t rowDu = 0;
    int32_t rowDv = 0;
};
void ZoomRowSetup(ZoomRaster* raster, int32_t du, int32_t dv, int32_t rowDu, int32_t rowDv);
void ZoomRowRasterizer(const ZoomRaster& raster, int32_t u, int32_t v, uint8_t* dst, int32_t rows,
                       int32_t pixelsPerRow);
