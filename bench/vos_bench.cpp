// Speed of the collision planes and the object system's frame step.
#include "engine/vos/plane.h"
#include "engine/vos/vos_system.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Rectangle members as the game's bodies and sensors are (kept here, so the
// benchmark builds without the test support library).
template <class Base>
class Rect : public Base {
public:
    Rect() : Base(4) {}
    void Attach(Plane* plane, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        this->AttachToPlane(plane);
        box = ShapeRectData{x, y, w, h};
        this->shape = &rectShape;
    }
    void MoveTo(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        box = ShapeRectData{x, y, w, h};
        this->MarkMoved();
    }
    ShapeRectData box;
    CollisionShape rectShape{SHAPE_RECT, &box};
};
using RectBody = Rect<Body>;
using RectSensor = Rect<Sensor>;

// A mission plane: 256 bodies and 256 sensors spread over a 1500 by 1500
// area, every one of them moving each update, rings read by their owners.
void BM_PlaneUpdateAllMoving(benchmark::State& state)
{
    Plane plane(GridCellRect{0, 0, 72, 72}, 256, 256);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> place(64, 1500), step(-3, 3);
    std::vector<RectBody*> bodies;
    std::vector<RectSensor*> sensors;
    for (int i = 0; i < 256; ++i) {
        auto* body = new RectBody;
        body->Attach(&plane, place(rng), place(rng), 16, 16);
        bodies.push_back(body);
        auto* sensor = new RectSensor;
        sensor->Attach(&plane, place(rng), place(rng), 40, 40);
        sensors.push_back(sensor);
    }
    plane.Update();
    int64_t contacts = 0;
    for (auto _ : state) {
        for (RectBody* b : bodies) b->MoveTo(b->box.x + step(rng), b->box.y + step(rng), 16, 16);
        for (RectSensor* s : sensors) s->MoveTo(s->box.x + step(rng), s->box.y + step(rng), 40, 40);
        plane.Update();
        for (RectSensor* s : sensors) {
            while (PopPtrRing(s->contacts)) ++contacts;
        }
    }
    state.counters["new contacts/update"] =
        benchmark::Counter(static_cast<double>(contacts) / static_cast<double>(state.iterations()));
    for (RectBody* b : bodies) b->RemoveFromPlane();
    for (RectSensor* s : sensors) s->RemoveFromPlane();
    plane.Update();
}
BENCHMARK(BM_PlaneUpdateAllMoving);

class CountingObject : public VOSObject {
public:
    explicit CountingObject(VOS_System* system) : VOSObject(system) {}
    void PreStep() override { ++preSteps; }
    void Step() override { ++steps; }
    void OnInsert() override {}
    void OnRemove() override {}
    int64_t preSteps = 0;
    int64_t steps = 0;
};

// One simulation step of the object system with 500 live objects.
void BM_FrameStep500(benchmark::State& state)
{
    VOS_System system(128);
    for (int i = 0; i < 500; ++i) new CountingObject(&system);
    system.FrameStep();
    for (auto _ : state) {
        system.PreStep();
        system.FrameStep();
    }
    benchmark::DoNotOptimize(system.First());
}
BENCHMARK(BM_FrameStep500);

} // namespace
