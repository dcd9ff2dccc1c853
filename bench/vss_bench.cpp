// Updates of a sprite system at 640 x 480 with 150 sprites of 32 x 32 that all
// move every frame over an opaque background: frames per second.
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "support/frame_screen.h"
#include "support/test_patterns.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int kSprites = 150;
constexpr int32_t kSide = 32;

struct Mover {
    Sprite* sprite;
    int32_t dx, dy;
};

// capacity: the zone storage. 150 moving sprites make 300 dirty rectangles a
// frame: with room for them they merge exactly; with the game's 150 the
// update falls back to one band over them all. wholeView: the caller redraws
// the whole view every frame through the covered rectangle, as the mission
// loop does.
void RunFrames(benchmark::State& state, int32_t capacity, bool wholeView)
{
    VSS_System system({0, 0, 3, 2}, 8, 256, capacity);
    testsupport::FrameScreen screen(kWidth, kHeight);
    screen.logging = false;
    testsupport::SolidPattern background(kWidth, kHeight, 1);
    background.logging = false;
    std::vector<std::unique_ptr<testsupport::PicturePattern>> pictures;
    for (uint32_t i = 0; i < 8; ++i) {
        pictures.push_back(std::make_unique<testsupport::PicturePattern>(kSide, kSide, i));
        pictures.back()->logging = false;
    }

    system.SetScreen(&screen);
    system.Lock();
    auto* back = new Sprite(&background, 0, 8);
    system.AddSprite(-1, back);
    std::mt19937 rng(7);
    std::vector<Mover> movers;
    for (int i = 0; i < kSprites; ++i) {
        auto* s = new Sprite(pictures[static_cast<size_t>(i) % pictures.size()].get(), 0, 8);
        s->SetPosition(static_cast<int32_t>(rng() % (kWidth - kSide)), static_cast<int32_t>(rng() % (kHeight - kSide)),
                       0);
        system.AddSprite(i % 4, s);
        auto speed = [&rng] { return static_cast<int32_t>(1 + rng() % 3) * (rng() % 2 ? 1 : -1); };
        const int32_t dx = speed();
        movers.push_back({s, dx, speed()});
    }
    system.Unlock();
    system.Lock();

    for (auto _ : state) {
        for (Mover& m : movers) {
            Sprite* s = m.sprite;
            if (s->x + m.dx < 0 || s->x + m.dx > kWidth - kSide) m.dx = -m.dx;
            if (s->y + m.dy < 0 || s->y + m.dy > kHeight - kSide) m.dy = -m.dy;
            s->SetPosition(m.dx, m.dy, 1);
        }
        if (wholeView) {
            system.AddDirtyRect({0, 0, kWidth, kHeight});
            system.coveredRect = {0, 0, kWidth, kHeight};
        }
        system.Unlock();
        system.Lock();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    system.RemoveSprite(back, 1);
    for (Mover& m : movers) system.RemoveSprite(m.sprite, 1);
    system.Unlock();
}

void BM_MovingSpritesExactZones(benchmark::State& state) { RunFrames(state, 320, false); }
void BM_MovingSpritesCapacity150(benchmark::State& state) { RunFrames(state, 150, false); }
void BM_MovingSpritesWholeView(benchmark::State& state) { RunFrames(state, 150, true); }

} // namespace

BENCHMARK(BM_MovingSpritesExactZones)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovingSpritesCapacity150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovingSpritesWholeView)->Unit(benchmark::kMicrosecond);
