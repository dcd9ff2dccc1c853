// The shared soak scenario: a fixture world stepped for thousands of steps
// by a list of contributors, each of which brings its kinds of object into
// the world and drives them from SyncRandom. RunSoak returns the world hash
// after every step; two runs must give equal sequences whatever the drawing
// rate, the FreeRandom draws or the sound.
//
// Adding a kind of object: write a SoakContributor (its begin puts the
// first objects into the world, its step may add more before each world
// step, both deciding only with SyncRandom and the world's state) in a file
// soak_<kind>.cpp here, declare its maker in this header and add it to the
// list in SoakContributors() in soak_scenario.cpp. A map kind's builder is
// installed by its begin (SetMapObjectBuilder) and taken back by its end.
#pragma once

#include "support/fixture_world.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace worldtest {

struct SoakContributor {
    const char* name;
    void (*begin)(FixtureWorld& fixture);
    // Before every world step.
    void (*step)(FixtureWorld& fixture);
    // After the last step, before the world goes (may be null).
    void (*end)(FixtureWorld& fixture) = nullptr;
};

// Every contributor, in the order they act.
const std::vector<SoakContributor>& SoakContributors();

struct SoakOptions {
    int32_t steps = 3000;
    // Draw a frame every this many steps (0: never).
    int32_t paintEvery = 1;
    // FreeRandom calls made between steps, as another machine's own view would.
    int32_t freeRandomDraws = 0;
    bool digitalSound = true;
    uint32_t seed = 0x5EED;
    // Run after every step's hash, as the local player's own screens would
    // (the in-game menu, for one); may be empty.
    std::function<void(FixtureWorld&, int32_t step)> afterStep;
};

// The hash after every step.
std::vector<uint64_t> RunSoak(const SoakOptions& options);

// The movers: objects with a body and a sensor on plane 0 that wander under
// SyncRandom, link to the movers they touch and steer toward them, wear
// each other down and leave; a spawner brings new ones.
SoakContributor MoverContributor();
// Movers kept as map templates (kind 1 builds a mover) and activated now and
// then, some leaving respawn copies that are activated in turn.
SoakContributor TemplateContributor();
// Units drawn by every kind of painter, with their appearance and vanishing
// flashes, stamped wrecks, smoke and wares; at most kSoakPainterObjects of
// them (units and flashes) at once.
SoakContributor PainterContributor();
constexpr int32_t kSoakPainterObjects = 24;
// Pairs of armed water units fighting each other through bursts until one
// dies; the survivor then meets a newcomer.
SoakContributor UnitContributor();
// Rows of barrels and boxes shot at until they burst, counting to a
// mission bit; a new row when one is gone.
SoakContributor WareContributor();
// At most this many objects of theirs at once: the stacks and their bursts.
constexpr int32_t kSoakWareObjects = 8;
// Rows of stacks built so far in the current mission.
int32_t SoakWareRows();
// Pairs of helicopters of every class, one flying and one parked low, worn
// down by bursts until they fall or crash; a new pair when both are gone.
SoakContributor ChopperContributor();
// At most this many objects of theirs at once: two, their bursts and wrecks.
constexpr int32_t kSoakChopperObjects = 8;
// Pairs that entered so far in the current mission.
int32_t SoakChopperPairs();
// A trooper, a gun kid, a Viper and an escape boat at a time, steered and
// firing, worn down by bursts; a new set when all four are gone.
SoakContributor GroundUnitContributor();
// At most this many objects of theirs at once: the four, their shots,
// rockets, smoke and bursts.
constexpr int32_t kSoakGroundUnitObjects = 24;
// Sets that entered so far in the current mission.
int32_t SoakGroundUnitSets();
// A gun turret and a rocket turret raised and lowered by their souls, hit by
// bursts on their places while up; a new pair when both are gone.
SoakContributor TurretContributor();
// At most this many objects of theirs at once: two and their bursts.
constexpr int32_t kSoakTurretObjects = 6;
// Pairs that entered so far in the current mission, and steps one was up.
int32_t SoakTurretPairs();
int32_t SoakTurretUpSteps();
// Units that entered the duels so far in the current mission, and kills credited in them.
int32_t SoakDuelsBegun();
int32_t SoakDuelKills();
// Units firing every kind of gun and rocket at each other, at most
// kSoakMunitionObjects of them and their munitions and bursts at once.
SoakContributor MunitionsContributor();
constexpr int32_t kSoakMunitionObjects = 48;
// Gunners that entered so far in the current mission.
int32_t SoakGunnersEntered();
// Armed air units flying paths, diving or standing, seeing each other
// through their eyes and attacking what they see, and one unit with the
// player's eyes whose lock is cycled and whose cockpit words are filled on
// every drawn frame. Needs the duels' unit resources (comes after them).
SoakContributor BehaviorContributor();
// At most this many objects of it (units and their jumps' flashes) at once.
constexpr int32_t kSoakBehaviorObjects = 24;
// Units that entered, attacks they started, steps the player's eyes held a lock.
int32_t SoakBehaviorUnitsEntered();
int32_t SoakBehaviorAttacks();
int32_t SoakBehaviorLockSteps();
// Opens the pictures the soak's painters show (units, flashes, wares,
// bonuses, teleports, mines) with the run-time picture manager, once per
// mission.
void OpenSoakPictures(FixtureWorld& fixture);
// Adds movers until the world holds count of them.
void TopUpSoakMovers(FixtureWorld& fixture, int32_t count);

// Two players in hero ships under their souls, dying and coming back, AI
// units with their souls, and falling wrecks.
SoakContributor PlayerContributor();
struct SoakPlayerCounts {
    int32_t deaths = 0;
    int32_t returns = 0;
    int32_t aiEntered = 0;
    int32_t wrecks = 0;
    int32_t attackSteps = 0;
    int32_t cockpitFills = 0;
};
SoakPlayerCounts SoakPlayerLog();

} // namespace worldtest
