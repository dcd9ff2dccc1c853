// The rotated view: buffer size, camera snapping and the strips it marks,
// the quadrant areas, the world-to-screen transform, the rasterizers, the
// masked view, and along a camera path the incremental view against a full
// redraw and against the ground itself.
#include "engine/vss/rotate_screen.h"

#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "support/frame_checksum.h"
#include "support/frame_screen.h"
#include "support/generated_ground.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::GeneratedGround;
using testsupport::GroundLayout;

constexpr Fixed kOne = kFixedOne;

ViewCamera Camera(int32_t x, int32_t y, int32_t angle, int32_t sx, int32_t sy)
{
    return {IntToFixed(x), IntToFixed(y), angle, sx, sy};
}

// A mission's view in small: the ground layer with its RotateScreen and the
// generated ground, and an upper layer whose one sprite shows the view.
struct View {
    View(int32_t w, int32_t h, const GroundLayout& layout = {}, Fixed scale = kOne)
        : ground(layout),
          groundLayer(ground.GridRect(8), 8, 256, 150),
          screen(&groundLayer, w, h, scale, scale, kOne, kOne, 0, 0, 1),
          upperScreen(w, h, 0, 0, 0),
          upperLayer(RectXYWH{0, 0, 1, 1}, 16, 65536, 40),
          pattern(&screen, w, h)
    {
        groundLayer.SetScreen(&screen);
        ground.AddTo(&groundLayer);
        upperLayer.SetScreen(&upperScreen);
        sprite = new Sprite(&pattern, 0, 4);
        upperLayer.Lock();
        upperLayer.AddSprite(0, sprite);
        upperLayer.Unlock();
        upperScreen.logging = false;
        groundLayer.Lock();
        upperLayer.Lock();
    }
    ~View()
    {
        upperLayer.RemoveSprite(sprite, 1);
        upperLayer.Unlock();
        groundLayer.Unlock();
        ground.Remove();
    }

    // One drawn frame the way the mission loop draws it. With fullRedraw the
    // whole ground box is drawn again, whatever the camera did.
    const std::vector<uint8_t>& Frame(const ViewCamera& camera, bool fullRedraw = false)
    {
        screen.SetCamera(camera);
        if (fullRedraw) groundLayer.AddDirtyRect(screen.ClipRect());
        groundLayer.Unlock();
        groundLayer.Lock();
        upperLayer.Unlock();
        upperLayer.Lock();
        return upperScreen.frame;
    }

    // The first ground pixel whose buffer cell differs from the ground.
    bool BufferHoldsTheGround(std::string* where) const
    {
        const RectXYWH box = screen.ClipRect();
        for (int32_t y = box.y; y < box.y + box.h; ++y)
            for (int32_t x = box.x; x < box.x + box.w; ++x)
                if (*screen.GroundPixel(x, y) != ground.Colour(x, y)) {
                    *where = std::to_string(x) + "," + std::to_string(y);
                    return false;
                }
        return true;
    }

    GeneratedGround ground;
    VSS_System groundLayer;
    RotateScreen screen;
    testsupport::FrameScreen upperScreen;
    VSS_System upperLayer;
    RotatePattern pattern;
    Sprite* sprite = nullptr;
};

TEST(RotateScreen, BufferSideCoversTheViewDiagonal)
{
    int32_t a = 0, b = 0;
    EXPECT_EQ(RotateScreen::BufferSide(480, 360, kOne, kOne, kOne, kOne, &a, &b), 605);
    EXPECT_EQ(a, 482);
    EXPECT_EQ(b, 362);
    EXPECT_EQ(RotateScreen::BufferSide(480, 360, 2 * kOne, 2 * kOne, kOne, kOne, &a, &b), 1205);
    EXPECT_EQ(a, 962);
    EXPECT_EQ(b, 722);
    EXPECT_EQ(RotateScreen::BufferSide(320, 200, kOne / 2, kOne / 2, kOne, kOne), 193);

    RotateScreen screen(nullptr, 480, 360, kOne, kOne, kOne, kOne, 0, 0, 1);
    EXPECT_EQ(screen.GetWidth(), 605);
    EXPECT_EQ(screen.GetHeight(), 605);
    RotationTables t;
    BuildRotationTables(&t, kOne, kOne, 0, 0, 1);
    EXPECT_EQ(0, std::memcmp(&t, &screen.Tables(), sizeof t));
}

TEST(RotateScreen, FirstCameraMarksTheWholeBoxAndStandingStillMarksNothing)
{
    View v(48, 36);
    v.screen.SetCamera(Camera(100, 120, 0, 24, 18));
    // Corners (76, 102) and (124, 138): the box reaches a pixel beyond each
    // rounded corner and one further right and down.
    ASSERT_EQ(v.groundLayer.ExtraRectCount(), 1);
    EXPECT_EQ(v.groundLayer.ExtraRect(0), (RectXYWH{75, 101, 51, 39}));
    EXPECT_EQ(v.screen.ClipRect(), (RectXYWH{75, 101, 51, 39}));
    v.groundLayer.Unlock();
    v.groundLayer.Lock();
    std::string where;
    EXPECT_TRUE(v.BufferHoldsTheGround(&where)) << where;

    v.screen.SetCamera(Camera(100, 120, 0, 24, 18));
    EXPECT_EQ(v.groundLayer.ExtraRectCount(), 0);

    // A new view size (or scale) redraws the whole box at the next camera.
    v.screen.SetView(-1, 0, kOne, kOne, 0, 0, 1);
    EXPECT_FALSE(v.screen.Valid());
    v.screen.SetCamera(Camera(100, 120, 0, 24, 18));
    ASSERT_EQ(v.groundLayer.ExtraRectCount(), 1);
    EXPECT_EQ(v.groundLayer.ExtraRect(0), (RectXYWH{75, 101, 51, 39}));
}

TEST(RotateScreen, MovesUnderHalfAPixelLeaveTheGroundWhereItWas)
{
    View v(48, 36);
    ViewCamera start = Camera(100, 120, 0, 24, 18);
    v.Frame(start);
    const std::vector<uint8_t> before = v.upperScreen.frame;

    ViewCamera nudged = start;
    nudged.x += 0x7FFF;
    nudged.y -= 0x7FFF;
    v.screen.SetCamera(nudged);
    EXPECT_EQ(v.groundLayer.ExtraRectCount(), 0);
    EXPECT_EQ(v.screen.CurrentCamera().x, start.x);
    EXPECT_EQ(v.screen.CurrentCamera().y, start.y);
    EXPECT_EQ(v.screen.TransformCamera(), nudged);
    EXPECT_TRUE(v.Frame(nudged) == before);

    // Objects are placed through the camera as given.
    Fixed sx, sy;
    v.screen.WorldToScreen(start.x, start.y, &sx, &sy);
    EXPECT_EQ(sx, IntToFixed(24) - 0x7FFF);
    EXPECT_EQ(sy, IntToFixed(18) + 0x7FFF);

    // Half a pixel rounds up: the ground moves by one.
    ViewCamera half = start;
    half.x += 0x8000;
    v.screen.SetCamera(half);
    EXPECT_EQ(v.screen.CurrentCamera().x, start.x + kOne);
}

TEST(RotateScreen, MovingThreePixelsRightMarksOneStripAndKeepsTheRest)
{
    View v(48, 36);
    v.Frame(Camera(100, 120, 0, 24, 18)); // box (75, 101, 51, 39)
    uint8_t* kept = const_cast<uint8_t*>(v.screen.GroundPixel(100, 120));
    *kept = 0; // not ground: shows whether the cell is drawn again

    v.screen.SetCamera(Camera(103, 120, 0, 24, 18));
    ASSERT_EQ(v.groundLayer.ExtraRectCount(), 1);
    EXPECT_EQ(v.groundLayer.ExtraRect(0), (RectXYWH{126, 101, 3, 39}));
    v.groundLayer.Unlock();
    v.groundLayer.Lock();
    EXPECT_EQ(*v.screen.GroundPixel(100, 120), 0);
    for (int32_t y = 101; y < 140; ++y)
        for (int32_t x = 126; x < 129; ++x) ASSERT_EQ(*v.screen.GroundPixel(x, y), v.ground.Colour(x, y));

    // Right and down at once: a strip on the right and one below.
    v.screen.SetCamera(Camera(106, 122, 0, 24, 18));
    ASSERT_EQ(v.groundLayer.ExtraRectCount(), 2);
    EXPECT_EQ(v.groundLayer.ExtraRect(0), (RectXYWH{129, 103, 3, 37}));
    EXPECT_EQ(v.groundLayer.ExtraRect(1), (RectXYWH{81, 140, 51, 2}));
}

TEST(RotateScreen, WithoutTheCallersLockTheStripsAreDrawnAtOnceIntoTheNewBuffer)
{
    View v(48, 36);
    v.Frame(Camera(100, 120, 0, 24, 18));
    v.groundLayer.Unlock(); // the update runs inside SetCamera
    v.screen.SetCamera(Camera(131, 97, 0, 24, 18));
    std::string where;
    EXPECT_TRUE(v.BufferHoldsTheGround(&where)) << where;
    v.groundLayer.Lock();
}

TEST(RotateScreen, TurningMakesANewReferenceThatLaterMovesSnapTo)
{
    View v(48, 36);
    v.Frame(Camera(100, 120, 0, 24, 18));
    ViewCamera turned{IntToFixed(100) + 0x3000, IntToFixed(120), 1, 24, 18};
    v.screen.SetCamera(turned);
    EXPECT_EQ(v.screen.ReferenceCamera(), turned);
    EXPECT_EQ(v.screen.CurrentCamera(), turned);

    // At angle 32 a move of exactly one view pixel to the right is one step
    // of (T0, T1); a third of a pixel more snaps back onto it.
    ViewCamera diagonal{IntToFixed(500), IntToFixed(500), 32, 24, 18};
    v.Frame(diagonal);
    const RotationTables& t = v.screen.Tables();
    ViewCamera moved = diagonal;
    moved.x += t.t[0][32] + t.t[0][32] / 3;
    moved.y += t.t[1][32] + t.t[1][32] / 3;
    v.screen.SetCamera(moved);
    EXPECT_EQ(v.screen.ReferenceCamera(), diagonal);
    EXPECT_NEAR(v.screen.CurrentCamera().x, diagonal.x + t.t[0][32], 2);
    EXPECT_NEAR(v.screen.CurrentCamera().y, diagonal.y + t.t[1][32], 2);
}

TEST(RotateScreen, ACameraChangeThatKeepsTheBoxStillRedrawsTheView)
{
    // Find a turn by one step that leaves the ground box as it was.
    RotateScreen probe(nullptr, 48, 36, kOne, kOne, kOne, kOne, 0, 0, 1);
    int32_t found = -1;
    for (int32_t a = 0; a < 255 && found < 0; ++a) {
        probe.SetCamera(Camera(300, 300, a, 24, 18));
        const RectXYWH box = probe.ClipRect();
        probe.SetCamera(Camera(300, 300, a + 1, 24, 18));
        if (probe.ClipRect() == box) found = a;
    }
    ASSERT_GE(found, 0);
    View v(48, 36);
    View full(48, 36);
    v.Frame(Camera(300, 300, found, 24, 18));
    v.screen.SetCamera(Camera(300, 300, found + 1, 24, 18));
    EXPECT_EQ(v.groundLayer.ExtraRectCount(), 0) << "no ground to draw";
    const std::vector<uint8_t> shown = v.Frame(Camera(300, 300, found + 1, 24, 18));
    EXPECT_TRUE(shown == full.Frame(Camera(300, 300, found + 1, 24, 18), true)) << "the view still shows the old angle";
}

TEST(RotateScreen, WorldToScreenUndoesTheViewSampling)
{
    RotateScreen screen(nullptr, 480, 360, kOne, kOne, kOne, kOne, 0, 0, 1);
    // At angle 64 the view's right is the world's up and its down the
    // world's right.
    const struct {
        int32_t angle, dx, dy, sx, sy;
    } cases[] = {{0, 10, 0, 250, 180}, {0, 0, -7, 240, 173}, {64, 10, 0, 240, 190}, {64, 0, -10, 250, 180},
                 {128, 10, 0, 230, 180}};
    for (const auto& c : cases) {
        screen.SetCamera(Camera(1000, 2000, c.angle, 240, 180));
        Fixed x, y;
        screen.WorldToScreen(IntToFixed(1000 + c.dx), IntToFixed(2000 + c.dy), &x, &y);
        RotateScreen::RoundToPixels(&x, &y);
        EXPECT_EQ(x, c.sx) << c.angle;
        EXPECT_EQ(y, c.sy) << c.angle;
    }
    // Every angle: the world point a view pixel shows maps back onto it.
    const RotationTables& t = screen.Tables();
    for (int32_t a = 0; a < 256; a += 7) {
        ViewCamera cam{IntToFixed(1000) + 0x1234, IntToFixed(2000), a, 240, 180};
        screen.SetCamera(cam);
        for (int32_t px : {0, 100, 479})
            for (int32_t py : {0, 200, 359}) {
                Fixed wx = cam.x + (px - 240) * t.t[0][a] + (py - 180) * t.t[2][a];
                Fixed wy = cam.y + (px - 240) * t.t[1][a] + (py - 180) * t.t[3][a];
                Fixed x, y;
                screen.WorldToScreen(wx, wy, &x, &y);
                RotateScreen::RoundToPixels(&x, &y);
                EXPECT_NEAR(x, px, 1) << a;
                EXPECT_NEAR(y, py, 1) << a;
            }
    }
}

TEST(RotateScreen, AreasSplitAtTheWrapOfTheBufferAlsoAtNegativePositions)
{
    for (int32_t at : {100, -1000}) {
        View v(48, 36, at > 0 ? GroundLayout{} : GroundLayout{-18, -18, 4, 4, 64});
        v.Frame(Camera(at, at - 17, 0, 24, 18));
        const RectXYWH box = v.screen.ClipRect();
        const int32_t s = v.screen.Side(); // 65
        EXPECT_GE(v.screen.WrapX(), 0);
        EXPECT_LT(v.screen.WrapX(), s);
        EXPECT_EQ(v.screen.WrapX(), ((box.x % s) + s) % s);
        EXPECT_EQ(v.screen.WrapY(), ((box.y % s) + s) % s);

        ScreenArea areas[4];
        const RectLTRB zone{box.x, box.y, box.x + box.w - 1, box.y + box.h - 1};
        int n = v.screen.AllocArea(zone, areas);
        EXPECT_GE(n, 2) << at;
        int64_t covered = 0;
        for (int i = 0; i < n; ++i) {
            const ScreenArea& a = areas[i];
            covered += int64_t(a.right - a.left + 1) * (a.bottom - a.top + 1);
            EXPECT_EQ(a.pitch, s);
            EXPECT_EQ(a.pixels, v.screen.GroundPixel(a.left, a.top));
            // The area's last pixel is still inside the buffer, in its row.
            const uint8_t* last = a.pixels + int64_t(a.bottom - a.top) * a.pitch + (a.right - a.left);
            EXPECT_EQ(last, v.screen.GroundPixel(a.right, a.bottom));
        }
        EXPECT_EQ(covered, int64_t(box.w) * box.h) << "the areas tile the zone";
        std::string where;
        EXPECT_TRUE(v.BufferHoldsTheGround(&where)) << at << ": " << where;
    }
}

TEST(RotateScreen, MaskedViewLeavesPixelsWhoseMaskIsNot0xFF)
{
    View v(48, 36);
    v.Frame(Camera(300, 300, 40, 24, 18));
    std::vector<uint8_t> mask(48 * 36);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = i % 3 == 0 ? 0xFF : (i % 3 == 1 ? 0xFE : 0x00);
    RotatePatternMask masked(&v.screen, 48, 36, mask.data());
    EXPECT_EQ(v.screen.ViewPattern(), &v.pattern) << "the screen keeps its first view pattern";

    std::vector<uint8_t> full(48 * 36, 0xEE), part(48 * 36, 0xEE);
    v.pattern.Draw({0, 0, 48, 36}, full.data(), 48);
    masked.Draw({5, 3, 30, 20}, part.data() + 3 * 48 + 5, 48);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x) {
            const size_t i = size_t(y) * 48 + x;
            const bool inside = x >= 5 && x < 35 && y >= 3 && y < 23;
            EXPECT_EQ(part[i], inside && mask[i] == 0xFF ? full[i] : 0xEE) << x << "," << y;
        }
}

TEST(RotatedRasterizers, SpanAndPixelFormsAgreeAndWrapOutsideTheBuffer)
{
    constexpr int32_t s = 37;
    std::vector<uint8_t> buffer(s * s);
    for (int i = 0; i < s * s; ++i) buffer[i] = uint8_t(i * 7 + 1);
    std::vector<int32_t> columns(2 * s);
    std::vector<uint8_t*> rows(2 * s);
    for (int i = 0; i < s; ++i) {
        columns[i] = columns[s + i] = i;
        rows[i] = rows[s + i] = buffer.data() + i * s;
    }
    RotatedRaster r;
    r.columnTable = columns.data();
    r.rowTable = rows.data();
    r.side = s;
    r.wrapX = 11;
    r.wrapY = 30;
    auto reference = [&](int64_t u, int64_t v) {
        int64_t c = ((u >> 16) + r.wrapX) % s, w = ((v >> 16) + r.wrapY) % s;
        if (c < 0) c += s;
        if (w < 0) w += s;
        return buffer[w * s + c];
    };
    // Inside the buffer, then steps that leave it on every side.
    const struct {
        int32_t u, v, du, dv, rowDu, rowDv;
    } cases[] = {{0x20000, 0x30000, 0xB505, -0x4000, 0x4000, 0xB505},
                 {0x10000, 0x10000, 0x28000, 0x1C000, -0x30000, 0x20000},
                 {-0x50000, 0x220000, -0x8000, 0x14000, 0x8000, 0x8000}};
    for (const auto& c : cases) {
        std::vector<uint8_t> span(32 * 5, 0), pixel(32 * 5, 0);
        RotatedSpanSetup(&r, c.du, c.dv, c.rowDu, c.rowDv);
        RotatedSpanRasterizer(r, c.u, c.v, span.data(), 32, 5, 32);
        RotatedPixelSetup(&r, c.du, c.dv, c.rowDu, c.rowDv);
        RotatedPixelRasterizer(r, c.u, c.v, pixel.data(), 32, 5, 32);
        EXPECT_EQ(span, pixel);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 32; ++i) {
                int64_t u = c.u + int64_t(j) * c.rowDu + int64_t(i) * c.du;
                int64_t v = c.v + int64_t(j) * c.rowDv + int64_t(i) * c.dv;
                ASSERT_EQ(span[j * 32 + i], reference(u, v)) << i << "," << j;
            }
    }
}

TEST(ZoomRowRasterizer, ScalesAPictureAndGivesColourZeroOutsideIt)
{
    // Rows of 4 bytes; the row table lets rows 1 and 2 share one stored row.
    const std::vector<uint8_t> picture = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t rowOffsets[] = {0, 4, 4};
    ZoomRaster z;
    z.base = picture.data();
    z.rowOffsets = rowOffsets;
    z.rowCount = 3;
    z.rowWidth = 4;
    z.baseSize = picture.size();
    ZoomRowSetup(&z, 0x8000, 0, 0, 0x8000); // twice the size
    std::vector<uint8_t> out(10 * 7, 0xEE);
    ZoomRowRasterizer(z, 0, 0, out.data(), 7, 10);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 10; ++i) {
            const int x = i / 2, y = j / 2;
            const uint8_t want = x < 4 && y < 3 ? picture[rowOffsets[y] + x] : 0;
            EXPECT_EQ(out[j * 10 + i], want) << i << "," << j;
        }
}

// Along a camera path that stands, creeps, moves and turns, at scale 1.0 and
// zoomed out, through negative ground positions: the incremental view must
// equal a full redraw at every camera, and both what the ground holds.
TEST(RotateScreen, IncrementalViewEqualsAFullRedrawAlongACameraPath)
{
    for (Fixed scale : {kOne, kOne + kOne / 2}) {
        const GroundLayout around0{-16, -16, 32, 32, 64};
        View incremental(480, 360, around0, scale);
        View full(480, 360, around0, scale);
        const std::vector<ViewCamera> path =
            testsupport::MakeCameraPath(incremental.ground.Bounds(), 460 * scale / kOne, 240, 250, 192);
        bool sawNegative = false;
        for (size_t f = 0; f < path.size(); ++f) {
            const std::vector<uint8_t>& got = incremental.Frame(path[f]);
            const std::vector<uint8_t>& want = full.Frame(path[f], true);
            ASSERT_EQ(incremental.screen.CurrentCamera(), full.screen.CurrentCamera());
            if (got != want) {
                testsupport::RenderedFrame{480, 360, got}.Dump("rotated_incremental");
                testsupport::RenderedFrame{480, 360, want}.Dump("rotated_full");
                FAIL() << "frame " << f << " at scale " << scale;
            }
            sawNegative |= incremental.screen.ClipRect().x < 0 || incremental.screen.ClipRect().y < 0;
            // Every view pixel shows the ground pixel under it.
            const ViewCamera& c = incremental.screen.CurrentCamera();
            const RotationTables& t = incremental.screen.Tables();
            const int32_t a = c.angle & 255;
            for (int32_t py = 0; py < 360; py += 37)
                for (int32_t px = 0; px < 480; px += 13) {
                    const Fixed wx = c.x + (px - c.screenX) * t.t[0][a] + (py - c.screenY) * t.t[2][a];
                    const Fixed wy = c.y + (px - c.screenX) * t.t[1][a] + (py - c.screenY) * t.t[3][a];
                    ASSERT_EQ(got[py * 480 + px], incremental.ground.Colour(wx >> 16, wy >> 16))
                        << "frame " << f << " pixel " << px << "," << py;
                }
        }
        EXPECT_TRUE(sawNegative);
        std::string where;
        EXPECT_TRUE(incremental.BufferHoldsTheGround(&where)) << where;
    }
}

} // namespace
