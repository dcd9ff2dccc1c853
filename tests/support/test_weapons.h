// Weapons and targets for the munitions' tests: gun and rocket entries with
// small round numbers, installed in the mission's tables with named sounds
// and the homing block; a target object with a body on the first plane, a
// medium and an altitude that logs the hits it takes; the munitions'
// pictures served for the mission.
#pragma once

#include "support/archive_writer.h"
#include "support/fixture_world.h"
#include "world/data/game_tables.h"
#include "world/objects/hit_record.h"

#include <cstdint>
#include <vector>

class ObjectBody;

namespace worldtest {

// Flight 2 pixels a step from the first step, 6 x 6 hit box, 16 x 16 blast,
// delay 0, arming 0, flight 20, reload 2.
WeaponPars TestWeapon(int32_t kind = 0, int32_t flags = 0);

// The tables' guns and rocket weapons; weapon i sounds "Gun<i>.<r>" or
// "Rocket<i>.<r>" for records r 0 to 5 (record 0 with the words 11 and 22).
// RocketsPars entry 0 steers guided rockets: fast forward 3 pixels, forward
// 1, turn rate 4 (8.16), steps reached at once, lock radius 200 pixels.
void InstallWeapons(const std::vector<WeaponPars>& guns, const std::vector<WeaponPars>& rockets);
constexpr int32_t kTestLockRadius = 200;

// "RocketBody0" to "RocketBody2" (frame counts 2, 3 and 4), the trail
// smoke, tracer, fireball and grenade pictures, and with the launch smoke
// "SmokeCloud0".
vorn::test::ArchiveWriter MunitionPictures(bool launchSmoke = true);
// Those pictures served for the fixture's mission.
void OpenMunitionPictures(FixtureWorld& fixture);

class TargetObject : public ProbeObject {
public:
    TargetObject(VOS_System* system, int32_t x, int32_t y, int32_t medium = 2, int32_t altitude = 1,
                 int32_t size = 8);
    void OnInsert() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    // Moves the body to whole pixels (x, y), the part with it.
    void MoveTo(int32_t x, int32_t y);

    int32_t medium;
    int32_t size;
    ObjectBody* part = nullptr;
    std::vector<HitRecord> hits;
};

} // namespace worldtest
