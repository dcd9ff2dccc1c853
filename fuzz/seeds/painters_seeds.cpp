// Seeds of the painters' readers.
#include "seeds/seeds.h"

#include "support/gun_description_writer.h"

using vorn::test::BuildGunDescription;

VORN_FUZZ_SEEDS(gun_description)
{
    std::vector<std::pair<int8_t, int8_t>> table;
    // Makes 54 pairs, from (-20, 30) to (33, -23). Both halves cross zero and stay within int8_t,
    // so sign handling is exercised.
    for (int i = 0; i < 9 * 2 * 3; ++i) table.push_back({int8_t(i - 20), int8_t(30 - i)});
    sink.Put(0, vorn::fuzz::WithPrefix({3}, BuildGunDescription({{"VornFlash", 2, 3}, {"VornFlash2", 1, 1}}, 3, table)));
    sink.Put(1, vorn::fuzz::WithPrefix({0}, BuildGunDescription({{"GunTurretFlash", 2, 2}}, 1, {{-3, 12}})));
    // No flashes and no table, the smallest description here.
    sink.Put(2, vorn::fuzz::WithPrefix({5}, BuildGunDescription({}, 0, {})));
    sink.Put(3, vorn::fuzz::WithPrefix({4}, BuildGunDescription({{"A", 1, 1}, {"B", 1, 1}, {"C", 1, 1}, {"D", 1, 1}}, 2, table)));
}
