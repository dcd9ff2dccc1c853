// Armed units for the world's tests: a map
// record of a unit with sensible defaults, a scripted soul whose controls,
// answers and finishing step a test sets, and concrete units of the three
// media that answer a name ("TESTUNIT") and a burst kind.
#pragma once

#include "support/unit_fx_writer.h"
#include "support/world_tables_writer.h"
#include "world/ai/soul.h"
#include "world/objects/vbase_object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace worldtest {

constexpr const char* kTestUnitName = "TESTUNIT";

// A unit's parameter block: 100.0 health, 8 by 8 body, sight 64 by 64,
// speeds of one pixel per step.
ObjectParsWords TestUnitPars();
// The same block as the game's tables hold it.
ObjectPars TestUnitObjectPars();
// A record at whole pixels (x, y) with ORP source -1 (the defaults).
MapRecord UnitRecord(int32_t x, int32_t y, int32_t heading = 0);

// The bursts' flames "FireBurst0" and "FireBurst3".
void AddBurstFlames(vorn::test::ArchiveWriter& archive);

// Everything a unit reads: "TESTUNIT.FX", the armour table (every list
// {100, low, high}, 4 classes of each kind) and one death burst, opened in
// the fixture's resources and loaded into the mission.
void LoadUnitResources(class FixtureWorld& fixture, int32_t armorLow = 0x4000, int32_t armorHigh = 0x4000);

class ScriptedSoul : public Soul {
public:
    // playerIndex -1: no player's.
    explicit ScriptedSoul(int32_t playerIndex = -1, const char* name = "Pilot");
    int32_t Think(ThinkBlock* block) override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    void Release() override;

    SoulControls controls;
    int32_t controlWord = 0;
    bool giveControls = true;
    bool acceptDamage = true;
    // Finishes (Think answers 1) at this think, or once health is 0 or less
    // after finishAfterDeath more thinks; -1 never.
    int32_t finishAt = -1;
    int32_t finishAfterDeath = 0;
    VOSObject* target = nullptr;
    int32_t thinks = 0;
    int32_t deadThinks = 0;
    bool* released = nullptr;
};

template <class Base>
class TestUnit : public Base {
public:
    TestUnit(VOS_System* system, uint8_t* record, const ObjectPars* defaults, Soul* soul, int32_t burstKind = 1)
        : Base(system, record, defaults, 3, soul), burstKind(burstKind)
    {
    }
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code == OM_GET_NAME) return reinterpret_cast<intptr_t>(kTestUnitName);
        if (code == OM_GET_BURST_KIND) return burstKind;
        return Base::HandleMessage(code, argument);
    }
    int32_t burstKind;
};
using TestWaterUnit = TestUnit<VWaterObj>;
using TestGroundUnit = TestUnit<VGroundObj>;
using TestAirUnit = TestUnit<VAirObj>;

} // namespace worldtest
