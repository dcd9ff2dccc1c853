// One machine running whole missions in a test: the fixture installation
// (its CD in drive E:, the tiny campaign, the text table), the fixture
// mission's resources for map M01, the headless display, palette and
// recording sound system, the real world and view services, a frame
// exchange of its own, the pilots' souls, and the screen driver as the idle
// hook, which fires one timer tick per pass (or a stride of them) and plays
// a key script. Every world step's hash is kept.
#pragma once

#include "engine/mem_res/resource_archive.h"
#include "engine/system/engine_context.h"
#include "engine/vss/shared_rtimep.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "flow/mission_run.h"
#include "frontend/frontend_context.h"
#include "game/film_file.h"
#include "game/frame_exchange.h"
#include "game/game_world_services.h"
#include "game/kept_map_data.h"
#include "game/mission_flow.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "platform/display.h"
#include "platform/headless/headless_display.h"
#include "support/disc_prompt_scene.h"
#include "support/fixture_mission.h"
#include "support/fixture_world.h"
#include "support/recording_sound_system.h"
#include "support/screen_driver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace missiontest {

// The tiny campaign's first mission: "Harbour", map M01, disc 0, score 1500.
inline constexpr int32_t kHarbour = 0x00000;
inline constexpr int kEsc = 0x01, kE = 0x12, kR = 0x13, kS = 0x1F, kP = 0x19, kTab = 0x0F, kF1 = 0x3B, kF10 = 0x44,
                     kF11 = 0x57, kEquals = 0x0D, kMinus = 0x0C, kGrave = 0x29, kUp = 0x48, kRight = 0x4D,
                     kDigit3 = 0x04, kDigit5 = 0x06, kO = 0x18;

// The run's frame tick has stepped past the start (the flow's words of an
// earlier run do not count: the world is the run's own).
inline bool MissionUnderWayNow()
{
    return MissionRunning() && FrameCounter() > 10 && GetMissionFlow().exchangeFrame > 2;
}

struct RigOptions {
    int32_t resolution = 1;
    int32_t players = 1;
    uint32_t objectivesMask = 0x7;
    std::string map = "M01"; // "DL01" for the default mission
    int32_t spots = -1;      // start places on the map; -1: one per player
    int32_t sectorOriginX = 0, sectorOriginY = 512;
    // The carrier to the other machines (not owned); none: local mode.
    platform::PacketCarrier* carrier = nullptr;
    int localPlayer = 0;
    // false: the display installed already (the real window) shows the run.
    bool headlessDisplay = true;
    // The players are the world's own souls in hero ships (the game's
    // player souls); false: the fixture's pilots.
    bool heroShips = false;
};

class MissionRig {
public:
    explicit MissionRig(const RigOptions& options = {});
    ~MissionRig();

    testsupport::ScreenDriver& drive() { return drive_; }
    fixtures::RecordingSoundSystem& sound() { return sound_; }
    PaletteSystem& palette() { return palette_; }
    platform::HeadlessDisplay& display() { return display_; }
    FrameExchange& exchange() { return exchange_; }
    fixture::MissionPilots& pilots() { return pilots_; }
    const std::filesystem::path& gameDir() const { return scene_.install().gameDir; }

    // A hub mission recorded into ".\r\lastmiss.d" (the main flow's part
    // around the run included); the film closed afterwards.
    void RecordMission(int32_t missionId = kHarbour);
    // The film ".\r\lastmiss.d" (or another) played back; false when it was
    // refused.
    bool PlayFilm(const char* fileName = ".\\r\\lastmiss.d");
    // The run as the main flow calls it, with the params as they stand.
    void Run();

    MissionParams params;
    MissionResult result;
    KeptMapData kept;
    std::vector<uint64_t> hashes;
    int32_t drawnFrames = 0;

private:
    static void OnStep();
    static void OnFrame();

    ScopedEngineContext context_;
    testsupport::DiscPromptScene scene_;
    testsupport::ScreenDriver drive_;
    platform::HeadlessDisplay display_;
    PaletteSystem palette_;
    PaletteSystem* previousPalette_ = nullptr;
    bool ownDisplay_ = true;
    fixtures::RecordingSoundSystem sound_;
    GameViewServices viewServices_;
    ViewServices* previousView_ = nullptr;
    WorldServices* previousWorld_ = nullptr;
    FrameExchange exchange_;
    FrameExchange* previousExchange_ = nullptr;
    fixture::MissionPilots pilots_;
    SharedRTimeP runtimePictures_;
    bool heroShips_ = false;
    int32_t archive_ = -1;
    bool runBroken_ = false;
    MissionRunHook previousStep_ = nullptr;
    MissionRunHook previousFrame_ = nullptr;
};

} // namespace missiontest
