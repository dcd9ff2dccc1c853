// The rotated view at 480 x 360 and a page of text:
// - the rotated sampling of the whole view from the ground buffer, at a turned
//   angle (width a multiple of 16: the 16-pixel span form) and at 479 wide (the
//   pixel form);
// - a full redraw: the whole ground box drawn again from its tile sprites, then
//   sampled, as after a change of the view size;
// - a frame of the usual kind: a turn of one step and a move, strips only;
// - a page of 30 lines drawn with a 12-pixel font, and laid out and rendered
//   into a text pattern.
#include "engine/vss/rotate_screen.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "support/archive_writer.h"
#include "support/frame_screen.h"
#include "support/generated_ground.h"
#include "support/resource_fixture.h"
#include "support/test_fonts.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 360;

struct Scene {
    Scene()
        : ground(testsupport::GroundLayout{-16, -16, 32, 32, 64}),
          groundLayer(ground.GridRect(8), 8, 256, 150),
          screen(&groundLayer, kWidth, kHeight, kFixedOne, kFixedOne, kFixedOne, kFixedOne, 0, 0, 1),
          upperScreen(kWidth, kHeight),
          upperLayer(RectXYWH{0, 0, 1, 1}, 16, 65536, 40),
          pattern(&screen, kWidth, kHeight)
    {
        upperScreen.logging = false;
        groundLayer.SetScreen(&screen);
        ground.AddTo(&groundLayer);
        upperLayer.SetScreen(&upperScreen);
        sprite = new Sprite(&pattern, 0, 4);
        upperLayer.Lock();
        upperLayer.AddSprite(0, sprite);
        upperLayer.Unlock();
        groundLayer.Lock();
        upperLayer.Lock();
    }
    ~Scene()
    {
        upperLayer.RemoveSprite(sprite, 1);
        upperLayer.Unlock();
        groundLayer.Unlock();
        ground.Remove();
    }
    void Frame(const ViewCamera& camera)
    {
        screen.SetCamera(camera);
        groundLayer.Unlock();
        groundLayer.Lock();
        upperLayer.Unlock();
        upperLayer.Lock();
    }

    testsupport::GeneratedGround ground;
    VSS_System groundLayer;
    RotateScreen screen;
    testsupport::FrameScreen upperScreen;
    VSS_System upperLayer;
    RotatePattern pattern;
    Sprite* sprite = nullptr;
};

ViewCamera Camera(int32_t angle) { return {IntToFixed(40), IntToFixed(-30), angle, 240, 250}; }

void BM_RotatedSampling(benchmark::State& state)
{
    Scene scene;
    scene.Frame(Camera(37));
    const int32_t w = static_cast<int32_t>(state.range(0));
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        scene.screen.DrawRotated({0, 0, w, kHeight}, out.data(), kWidth);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * w * kHeight);
}
BENCHMARK(BM_RotatedSampling)->Arg(480)->Arg(479);

void BM_FullRotatedRedraw(benchmark::State& state)
{
    Scene scene;
    int32_t angle = 0;
    for (auto _ : state) {
        scene.screen.SetView(-1, 0, kFixedOne, kFixedOne, 0, 0, 1); // the next camera redraws everything
        scene.Frame(Camera(angle));
        angle = (angle + 29) & 255;
        benchmark::DoNotOptimize(scene.upperScreen.frame.data());
    }
}
BENCHMARK(BM_FullRotatedRedraw)->Unit(benchmark::kMillisecond);

void BM_TurnAndMoveFrame(benchmark::State& state)
{
    Scene scene;
    ViewCamera camera = Camera(0);
    scene.Frame(camera);
    int32_t step = 0;
    for (auto _ : state) {
        ++step;
        camera.angle = (camera.angle + 1) & 255;
        camera.x += (step & 64) ? -0x24000 : 0x24000;
        scene.Frame(camera);
        benchmark::DoNotOptimize(scene.upperScreen.frame.data());
    }
}
BENCHMARK(BM_TurnAndMoveFrame)->Unit(benchmark::kMillisecond);

struct TextScene {
    TextScene()
    {
        engine.Open(vorn::test::ArchiveWriter().Add("FONT.Body", BuildFontResource(testsupport::MakeBodyFont())));
        font.Load("FONT.Body");
        page = testsupport::PageOfText(30);
        font.MeasureText(&width, &height, page.c_str());
        pixels.assign(static_cast<size_t>(width) * height, 0);
    }
    vorn::test::ResourceEngine engine;
    Font font;
    std::string page;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

void BM_DrawTextPage(benchmark::State& state)
{
    TextScene t;
    for (auto _ : state) {
        t.font.DrawText(t.pixels.data(), t.width, t.page.c_str(), 1);
        benchmark::DoNotOptimize(t.pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(t.page.size()));
}
BENCHMARK(BM_DrawTextPage);

void BM_TextPatternPage(benchmark::State& state)
{
    TextScene t;
    TextPattern pattern;
    pattern.Init(&t.font);
    for (auto _ : state) {
        pattern.SetText(t.page.c_str());
        benchmark::DoNotOptimize(pattern.Pixels());
    }
}
BENCHMARK(BM_TextPatternPage);

} // namespace
