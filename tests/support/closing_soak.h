// The closing soak: one mission written here and loaded by LoadGameTables
// (with walls on the three line layers) with every kind of map object the world has (start places and the ship
// template, bonuses of every kind and respawn value, spots, both teleports,
// spawners, a trigger zone, mines of both kinds on a boat's path, barrels
// and boxes counting to a mission bit, helicopters of the four kinds,
// troopers, a gun kid, a Viper, turrets of both kinds (one starting down),
// the kinds that build nothing), a
// local and a remote player whose inputs come from a fixed-seed generator
// before every fifth step, with idle spells so the dead come back (the
// players' own souls fly hero ships built from the ship template and bring
// them back after fire is pressed and released). Boats of kind 5 and a behaviour
// soul stand in for the escape boat and the AI soul where the factory has
// none of its own. Each step ends with an optional paint pass and the world
// hash; the log counts what every kind did.
#pragma once

#include "support/fixture_world.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace worldtest {

struct ClosingSoakOptions {
    uint32_t seed = 0xC105E;
    int32_t paintEvery = 1;     // 0: never
    uint32_t clockAheadMs = 0;  // the headless clock moved on before the start
    bool bigView = false;       // a 640 by 480 view instead of the fixture's small one
    bool observe = true;        // false: no log and no hash (the benchmarks)
};

struct ClosingSoakLog {
    int32_t bonusesTaken = 0;
    int32_t instantTeleports = 0;
    int32_t teleportSequences = 0;
    int32_t nestBuilds = 0;
    int32_t zoneHandOvers = 0;
    int32_t minesExploded = 0;
    int32_t boatsBack = 0; // rebuilt by a respawn spawner
    int32_t playersBack = 0;
    int32_t drops = 0;
    int32_t spotMessages = 0;
    int32_t waresDestroyed = 0;
    int32_t wrecks = 0;
    int32_t vipersBack = 0;
};

class ClosingSoak {
public:
    explicit ClosingSoak(const ClosingSoakOptions& options = {});
    ~ClosingSoak();
    ClosingSoak(const ClosingSoak&) = delete;
    ClosingSoak& operator=(const ClosingSoak&) = delete;

    // Inputs (every fifth step), the world step, the paint pass when due;
    // the hash after it.
    uint64_t Step();
    FixtureWorld& fixture() { return *fixture_; }

    ClosingSoakLog log;
    int32_t steps = 0;

    // The drawn frame: the camera on the local craft, then the paint pass.
    void Paint();

private:
    struct Driver;
    ClosingSoakOptions options_;
    std::unique_ptr<FixtureWorld> fixture_;
    std::unique_ptr<Driver> driver_;
};

std::vector<uint64_t> RunClosingSoak(const ClosingSoakOptions& options, int32_t steps, ClosingSoakLog* log = nullptr);

} // namespace worldtest
