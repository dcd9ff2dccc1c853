// One paint pass of 200 shadowed unit painters while the camera turns and
// the units move: frame choice, picture turns, sprite and shadow placement
// and both layers' updates.
#include "support/painter_scene.h"
#include "world/core/phys_body.h"
#include "world/painters/object_painters.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Lays out 200 bodies in a grid, gives each a painter on the scene's view and paints once before
// timing. Every iteration then turns the camera, moves and turns all bodies, advances the scene
// one step and paints it, so the small cost of moving them is included. The painters are given the
// addresses of the bodies, so the vector must keep its size once they exist.
void BM_PaintPassOf200ShadowedUnits(benchmark::State& state)
{
    painterstest::PainterScene scene;
    uint8_t cells[9] = {0, 1, 2, 3, 0, 1, 2, 3, 0};
    FrameMatrix matrix;
    matrix.cells = cells;
    matrix.n = 3;
    matrix.forwardRange = matrix.sideRange = 0x20000;
    matrix.forwardDeadZone = matrix.sideDeadZone = 0x8000;
    matrix.turnFactor = 0x10000;
    std::vector<PhysBody> bodies(200);
    for (size_t i = 0; i < bodies.size(); ++i) {
        bodies[i].x = static_cast<int32_t>((i % 20) * 16) << 16;
        bodies[i].y = static_cast<int32_t>((i / 20) * 24) << 16;
        // The heading is kept to 24 bits: body 52 would get 0x1040000 and wraps to 0x40000.
        bodies[i].heading = static_cast<int32_t>(i * 0x50000) & 0xFFFFFF;
        new MatrixPainter_OS(scene.view.get(), &bodies[i], &matrix, 0, -1, "RTP.Unit", 0x1000, 1, 0x40000);
    }
    scene.Paint();
    int32_t angle = 0;
    for (auto _ : state) {
        angle = (angle + 3) & 0xFF;
        scene.SetCamera(160, 120, angle);
        for (size_t i = 0; i < bodies.size(); ++i) {
            PhysBody& b = bodies[i];
            // The remainder 0 to 4 becomes a speed from -2 to +2 in 16.16 fixed point, the same
            // span as the matrix ranges above. At angle 3, body 0 gets +1 and body 1 gets -2.
            b.dx = static_cast<int32_t>((i * 7 + static_cast<size_t>(angle)) % 5) * 0x10000 - 0x20000;
            b.x += b.dx;
            b.heading = (b.heading + 0x20000) & 0xFFFFFF;
        }
        scene.Steps(1);
        scene.Paint();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200);
}
BENCHMARK(BM_PaintPassOf200ShadowedUnits)->Unit(benchmark::kMillisecond);

} // namespace
