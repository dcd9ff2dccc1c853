// One pass of the hub's door loop with seven open, looping doors: every door
// stepped twice (one acting step), then the hub's screen update.
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/hub_doors.h"
#include "game/startup.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/resource_fixture.h"

#include <benchmark/benchmark.h>

namespace {

// Writes an archive with seven looping doors, loads the hub and then its doors from it, and brings
// every door to its open state before timing. Each timed pass steps all doors and ends with a
// single hub draw. The order of teardown mirrors the loading: doors are freed first, then the hub
// is unloaded.
void BM_HubPassSevenLoopingDoors(benchmark::State& state)
{
    ResetStartupState();
    vorn::test::ResourceEngine engine;
    testsupport::FrontendScreenScope screen;
    fixture::HubResourceDesc desc;
    desc.languageSuffix = "";
    desc.doors = fixture::SevenHubDoors();
    for (auto& d : desc.doors) {
        // The loop settings have to be in the description before AddHubResources turns it into
        // archive data.
        d.flags |= kHubDoorHasLoops;
        d.loops = 2;
    }
    vorn::test::ArchiveWriter a;
    fixture::AddHubResources(a, desc);
    engine.Open(a);
    {
        EOM_Data hub;
        hub.Load(0);
        LoadHubDoors(&hub);
        HubDoorTable& t = HubDoors();
        for (int i = 0; i < t.count; ++i) {
            ShowHubDoor(t.doors[i]);
            OpenHubDoor(t.doors[i]);
            // At two calls per acting step, these 12 calls give each door six acting steps, which
            // keeps its opening out of the timing.
            for (int n = 0; n < 12; ++n) StepHubDoor(t.doors[i]);
        }
        hub.Draw();
        for (auto _ : state) {
            for (int i = 0; i < t.count; ++i) {
                StepHubDoor(t.doors[i]);
                StepHubDoor(t.doors[i]);
            }
            hub.Draw();
        }
        FreeHubDoors();
        hub.Unload();
    }
}
BENCHMARK(BM_HubPassSevenLoopingDoors);

} // namespace
