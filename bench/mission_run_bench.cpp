// One drawn frame of the fixture mission at 640 by 480 with the five steps
// of an exchange frame before it: the frame tick's runs, then the camera,
// the painters, the cockpit, the small map and the two layers shown.
#include "flow/frame_tick.h"
#include "flow/mission_run.h"
#include "game/mission_flow.h"
#include "support/mission_rig.h"

#include <benchmark/benchmark.h>

namespace {

benchmark::State* g_state = nullptr;

void BM_MissionFrameAndFiveSteps(benchmark::State& state)
{
    g_state = &state;
    missiontest::MissionRig rig;
    testsupport::ScreenDriver& d = rig.drive();
    d.Until(missiontest::MissionUnderWayNow).Down(missiontest::kUp).Wait(5).Call([] {
        for (auto _ : *g_state) {
            for (int i = 0; i < kRunsPerExchangeFrame; ++i) LiveFrameTick(1);
            GetMissionFlow().gameClock.store(1);
            DrawMissionFrame();
        }
    });
    d.Up(missiontest::kUp).Press(missiontest::kEsc).Wait(20).Press(missiontest::kE).Wait(5).Press(missiontest::kR);
    rig.RecordMission();
    g_state = nullptr;
}
BENCHMARK(BM_MissionFrameAndFiveSteps)->Unit(benchmark::kMicrosecond);

} // namespace
