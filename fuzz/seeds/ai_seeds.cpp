// Seeds of the souls' targets.
#include "seeds/seeds.h"

#include <cstdint>
#include <vector>

namespace {

void Word(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// Kind byte, then n, the points and n waypoint records of 64 bytes whose
// leg speed, action parameter, target and code are given.
std::vector<uint8_t> Movement(uint8_t kind, const std::vector<std::vector<int32_t>>& points)
{
    std::vector<uint8_t> out{kind};
    Word(out, static_cast<int32_t>(points.size()));
    for (const auto& p : points) {
        Word(out, p[0]);
        Word(out, p[1]);
    }
    for (const auto& p : points) {
        std::vector<int32_t> rec(16, 0);
        rec[1] = p[2];
        rec[3] = p[3];
        rec[4] = p[4];
        rec[5] = p[5];
        for (int32_t w : rec) Word(out, w);
    }
    return out;
}

} // namespace

VORN_FUZZ_SEEDS(movement_behavior)
{
    sink.Put(0, Movement(0, {{10, 10, 0x10000, 0, 0, 0}, {60, 10, 0x20000, 20, 0, -3}, {60, 60, 0x10000, 8, 64, -1}}));
    sink.Put(1, Movement(1, {{0, 5, 0x10000, 30, 3, -6}, {40, 40, 0x10000, 1, 0, -7}}));
    sink.Put(2, Movement(2, {{0, 0, 0, 30, 2, 0}}));
    sink.Put(3, Movement(3, {}));
    sink.Put(4, Movement(1, {{5, 5, 0x10000, 0x20000, 8, -4}, {9, 9, 0x10000, 1, 0, -8}}));
    sink.Put(5, Movement(4, {}));
}

namespace {

// Count, loop flag and start point, then per point x, y and the leg speed,
// action parameter, target and code of its record.
std::vector<uint8_t> Path(uint8_t loop, uint8_t start, const std::vector<std::vector<int32_t>>& points)
{
    std::vector<uint8_t> out{static_cast<uint8_t>(points.size() - 1), loop, start};
    for (const auto& p : points) {
        Word(out, p[0]);
        Word(out, p[1]);
        std::vector<int32_t> rec(16, 0);
        rec[1] = p[2];
        rec[3] = p[3];
        rec[4] = p[4];
        rec[5] = p[5];
        for (int32_t w : rec) Word(out, w);
    }
    return out;
}

} // namespace

VORN_FUZZ_SEEDS(path_behavior)
{
    sink.Put(0, Path(1, 0, {{100, 100, 0x10000, 0, 0, 0}, {160, 100, 0x10000, 20, 0, -3}, {160, 160, 0x10000, 300, 64, -1}}));
    sink.Put(1, Path(1, 1, {{10, 10, 0x10000, 100, 3, -6}, {40, 40, 0x20000, 2, 0, -7}, {80, 10, 0x10000, 12, 5, -4}}));
    sink.Put(2, Path(0, 0, {{0, 0, 0x8000, 3, 0, -5}, {30, 0, 0x10000, 257, 9, 0}}));
    sink.Put(3, Path(0, 0, {{5, 5, 0x10000, 1, 0, -8}}));
}
