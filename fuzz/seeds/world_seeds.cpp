// Seeds of the world's readers: the border-line grid and the tables.
#include "seeds.h"
#include "support/map_grid_writer.h"
#include "support/unit_fx_writer.h"
#include "support/world_tables_writer.h"

using namespace worldtest;

namespace {

// Joins the two grid images into one input. The size of blocks goes first in four bytes, low byte
// first (300 gives 0x2C, 1, 0, 0), and marks where lines begins; lines has no size and runs to the
// end.
std::vector<uint8_t> Split(const GridImages& g)
{
    std::vector<uint8_t> out(4);
    const auto n = static_cast<uint32_t>(g.blocks.size());
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (8 * i));
    out.insert(out.end(), g.blocks.begin(), g.blocks.end());
    out.insert(out.end(), g.lines.begin(), g.lines.end());
    return out;
}

// The two selector bytes have a fixed order, kind and then weapons, ahead of the table's own
// bytes.
std::vector<uint8_t> Table(uint8_t kind, uint8_t weapons, const std::vector<uint8_t>& bytes)
{
    return vorn::fuzz::WithPrefix({kind, weapons}, bytes);
}

} // namespace

VORN_FUZZ_SEEDS(map_grid)
{
    GridLayerSpec s;
    s.originX = -64;
    s.originY = 32;
    s.width = 5;
    s.height = 4;
    // The second segment has five values where the others have four, so both forms reach the
    // writer.
    s.segments = {{-60, 40, 20, 90}, {0, 0, 0, 100, 0}, {50, 50, 60, 40}};
    sink.Put(0, Split(WriteGridLayer(s)));
    // Only the width changes; the segments stay, so they are now written for a grid with no
    // columns.
    s.width = 0;
    sink.Put(1, Split(WriteGridLayer(s)));
}

VORN_FUZZ_SEEDS(game_tables)
{
    // The braces clear the words, so word 22 is the one that differs from the blank second record.
    ObjectParsWords pars{};
    pars[22] = 40;
    sink.Put(0, Table(0, 0, WriteObjectPars({pars, ObjectParsWords{}})));
    sink.Put(1, Table(1, 0, WriteWeaponPars({WeaponParsWords{}})));
    sink.Put(2, Table(2, 0, WriteOWPPars({OWPParsWords{}})));
    // Blank entries stand between the named ones, so an entry's position has to survive the gaps.
    sink.Put(3, Table(3, 1, WriteWeaponFx({{"A.Fire", 1, 2}, {}, {"B"}, {}, {}, {"C.Boom", 3, 4}})));
    sink.Put(4, Table(4, 0, WriteMapSharedData({{4, "MAP.File", 0}, {34, "MAP.Pict", 1}})));
    sink.Put(5, Table(5, 2, WriteSpeechTable({{1, "One"}, {2, "Two"}})));
    sink.Put(6, Table(6, 0, WriteSpeechGroups({{1, 2}, {}, {3}})));
    sink.Put(7, Table(7, 0, WriteMapObjects({StartPlace(0, 10, 20), MapRecord(1, 64)})));
    // Set calls can be chained, each writing one value at a byte offset of the record. This seed
    // uses kind 7 again, with a weapons byte of 6 in place of 0.
    MapRecord unit(23);
    unit.Set(0x18, -1).Set(0x94, 1).Set(0xCC, 2).Set(0xF4, 5);
    MapRecord spawned(20);
    spawned.Set(0x18, -1).Set(0xF4, 0x100002);
    sink.Put(8, Table(7, 6, WriteMapObjects({unit, spawned, StartPlace(3, 1, 1)})));
}

VORN_FUZZ_SEEDS(armor_table)
{
    sink.Put(0, WriteUniformArmorTable(2, 1, 1, 1, 0x1000, 0x4000));
    sink.Put(1, WriteArmorTable(1, 1, 0, 0, {{{30, 0x100, 0x200}, {70, 0x300, 0x400}}}));
    // The leading values 150 and -50 add up to 100, as 30 and 70 do above, so a check of the sum
    // alone would not tell the two tables apart.
    sink.Put(2, WriteArmorTable(1, 1, 0, 0, {{{150, 1, 2}, {-50, 3, 4}}}));
}

VORN_FUZZ_SEEDS(unit_fx)
{
    sink.Put(0, WriteDefaultUnitFx());
    // The second entry has an empty name and zero numbers but still takes its place, so the later
    // names keep their positions.
    sink.Put(1, WriteUnitFx({{"Engine", 1, 2}, {"", 0, 0}, {"Loop", 3, 4}, {"Boom1", 0, 0}, {"Boom2", 0, 0},
                             {"Boom3", 0, 0}}));
}

VORN_FUZZ_SEEDS(device_records)
{
    // Writes which, then the low 24 bits of state, low byte first, then the record; higher state
    // bits are dropped. The record is taken by value, so the caller's copy can be changed and used
    // again.
    auto put = [&](int n, uint8_t which, uint32_t state, MapRecord r) {
        std::vector<uint8_t> head = {which, static_cast<uint8_t>(state), static_cast<uint8_t>(state >> 8),
                                     static_cast<uint8_t>(state >> 16)};
        sink.Put(n, vorn::fuzz::WithPrefix(head, r.bytes));
    };
    MapRecord spot(9);
    spot.Set(0x08, 100).Set(0x0C, 100).Set(0x1C, 3).Set(0x24, 1).Set(0x28, 40).Set(0x2C, 40).Set(0x44, 1).Set(0x58, 5);
    put(0, 0, 0, spot);
    // Starts as a copy of spot, so the fields set there carry over and three more are added. It
    // goes out with state 2, written as 2, 0, 0.
    MapRecord timer = spot;
    timer.Set(0x30, 0x10).Set(0x34, 20).Set(0x20, 2);
    put(1, 0, 2, timer);
    MapRecord bonus(10);
    bonus.Set(0x08, 100).Set(0x0C, 100).Set(0x28, 5).Set(0x30, 300);
    put(2, 1, 0, bonus);
    MapRecord teleport(19);
    teleport.Set(0x04, 3).Set(0x08, 90).Set(0x0C, 90).Set(0x28, 40).Set(0x2C, 40).Set(0x34, 7).Set(0x38, 400);
    put(3, 2, 0, teleport);
    // The earlier seed is already written, so clearing this one field gives a second teleport
    // record that differs in nothing else.
    teleport.Set(0x04, 0);
    put(4, 2, 0, teleport);
    MapRecord nest(20);
    // The last five offsets, 0x100 to 0x110, are consecutive 32-bit words, with a zero in the
    // middle of nonzero ones.
    nest.Set(0x2C, 7).Set(0x30, 3).Set(0x100, 5).Set(0x104, 1).Set(0x108, 0).Set(0x10C, 2).Set(0x110, 9);
    put(5, 3, 0, nest);
    MapRecord zone(21);
    zone.Set(0x08, 100).Set(0x0C, 100).Set(0x1C, 4).Set(0x28, 40).Set(0x2C, 40).Set(0x30, 1).Set(0x3C, 2);
    put(6, 4, 0, zone);
}
