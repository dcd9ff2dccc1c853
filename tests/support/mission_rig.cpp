/*
 * Puts a complete game environment in place for the life of one object and runs missions in it.
 * The constructor swaps the rig's own services into the global slots, writes the fixture mission
 * to an archive on disk, opens it and hooks the step and frame callbacks. Recording and playback
 * both fill params and go through Run, while the hooks collect hashes and count frames. The
 * destructor then puts back the saved services and resets the remaining globals, so one rig must
 * end before the next begins.
 */
#include "support/mission_rig.h"

#include "flow/flow_services.h"
#include "flow/frame_tick.h"
#include "engine/vss/map_pattern.h"
#include "game/frame_packet.h"
#include "game/text_table.h"
#include "support/archive_writer.h"
#include "world/core/world_services.h"

#include <gtest/gtest.h>

namespace missiontest {

namespace {
// The hooks are plain static functions with no argument, so they reach the rig through this
// pointer.
MissionRig* g_rig = nullptr;
}

MissionRig::MissionRig(const RigOptions& options)
{
    g_rig = this;
    ResetPilots();
    CurrentPilot().options.resolution = options.resolution;
    SetGeometryForResolution(options.resolution);
    ownDisplay_ = options.headlessDisplay;
    if (ownDisplay_) platform::SetDisplay(&display_);
    previousPalette_ = SetGamePalette(&palette_);
    InitColorTables();
    ResetFrontend();
    CurrentFrontend().sound = &sound_;
    previousView_ = InstallViewServices(&viewServices_);
    previousWorld_ = InstallWorldServices(&InstallGameWorldServices());
    previousExchange_ = SetCurrentFrameExchange(&exchange_);
    if (options.carrier) {
        StartFrameExchange(ExchangeSetup{options.carrier, options.players, options.localPlayer, 0});
    } else {
        // Local mode starts from a default setup, and the player count is raised afterwards only
        // when there is more than one.
        StartFrameExchange(ExchangeSetup{});
        if (options.players > 1) SetExchangePlayers(options.players, 0);
    }

    fixture::FixtureMissionSpec spec;
    spec.map = options.map;
    spec.language = fixture::FixtureTexts()[69];
    // Zero is a valid number of start places; only a negative value falls back to one per player.
    spec.players = options.spots >= 0 ? options.spots : options.players;
    spec.objectivesMask = options.objectivesMask;
    spec.sectorOriginX = options.sectorOriginX;
    spec.sectorOriginY = options.sectorOriginY;
    spec.heroShips = heroShips_ = options.heroShips;
    if (heroShips_) {
        // As the hub leaves it: no ship chosen, each start place's own.
        for (int32_t& choice : params.shipChoice) choice = -1;
        InstallPlayerSoulServices(&WorldPlayerSoulServices());
        RegisterSharedManager(static_cast<int32_t>(SharedTypeId::RTimeP), &runtimePictures_);
    }
    vorn::test::ArchiveWriter archive;
    fixture::AddFixtureMission(archive, spec);
    const std::filesystem::path file = scene_.install().gameDir / "mission.rta";
    archive.Write(file.string());
    archive_ = OpenArchive(scene_.fs(), file.string().c_str());

    previousStep_ = SetMissionStepHook(&MissionRig::OnStep);
    previousFrame_ = SetMissionFrameHook(&MissionRig::OnFrame);
    drive_.SetIdleLimit(20000);
}

// The hooks go first, so no later step can call into a dying rig. Kept map data is freed before
// the archive closes and the services are put back.
MissionRig::~MissionRig()
{
    SetMissionStepHook(previousStep_);
    SetMissionFrameHook(previousFrame_);
    CloseFilm(nullptr, nullptr);
    // A run cut short left the kept picture's sprites in the run's world,
    // which is gone.
    if (runBroken_ && kept.mapPicture) kept.mapPicture->sprites = nullptr;
    FreeKeptMapData(kept);
    if (archive_ >= 0) CloseArchive(scene_.fs(), archive_);
    if (heroShips_) {
        // The purge comes while the manager is still registered, and both come before the member
        // runtimePictures_ is destroyed.
        PurgeSharedCache(kPurgeEverything);
        UnregisterSharedManager(static_cast<int32_t>(SharedTypeId::RTimeP));
    }
    StopFrameExchange();
    SetCurrentFrameExchange(previousExchange_);
    InstallWorldServices(previousWorld_);
    InstallViewServices(previousView_);
    ResetFrontend();
    FreeColorTables();
    SetGamePalette(previousPalette_);
    if (ownDisplay_) platform::SetDisplay(nullptr);
    GameGeometry().viewOriginX = GameGeometry().viewOriginY = 0;
    SetLowResGeometry();
    ResetPilots();
    // The mission flow is global and outlives the rig, so its pointers to params, result and kept
    // data must not stay set.
    MissionFlow& f = GetMissionFlow();
    f.running = 0;
    f.params = nullptr;
    f.result = nullptr;
    f.kept = nullptr;
    f.bonusObjectsOn = 0;
    g_rig = nullptr;
}

void MissionRig::OnStep()
{
    // Hashes add up over successive runs, since Run does not clear them; a test comparing two runs
    // on one rig must separate them.
    if (g_rig) g_rig->hashes.push_back(worldtest::WorldHash());
}

void MissionRig::OnFrame()
{
    if (g_rig) ++g_rig->drawnFrames;
}

void MissionRig::Run()
{
    // A run cut short by a failed test leaves the kept picture in a sprite
    // system that is gone.
    runBroken_ = true;
    MissionRun(&params, &result, &kept);
    // Reached only when MissionRun returns. An exception skips it, and the destructor then
    // detaches the sprites.
    runBroken_ = false;
}

void MissionRig::RecordMission(int32_t missionId)
{
    GameSetup setup;
    setup.playerCount = ExchangePlayerCount();
    setup.localPlayer = ExchangeLocalPlayer();
    SetFieldText(setup.filmTitle, TextString(9));
    SetFieldText(setup.pilotName, PilotName(CurrentPilot()));
    SetFieldText(setup.fileName, ".\\r\\lastmiss.d");
    setup.missionId = missionId;
    // On failure the assertion returns from this method, so nothing runs and params keeps its old
    // mode.
    ASSERT_EQ(OpenFilmRecord(setup, kFilmBufferSize), 1);
    params.mode = 0x10;
    params.missionId = missionId;
    Run();
    CloseFilm(&params, &result);
}

bool MissionRig::PlayFilm(const char* fileName)
{
    GameSetup setup;
    SetFieldText(setup.fileName, fileName);
    // A refused film leaves params and the exchange's players as they were.
    if (OpenFilmPlayback(setup, 1) != 1) return false;
    SetExchangePlayers(setup.playerCount, setup.viewPlayer);
    CurrentMission().gameSeed = static_cast<uint32_t>(setup.seed);
    // Starting from fresh params keeps choices of an earlier run out of the playback; the values
    // then come from the film's setup.
    params = MissionParams{};
    params.mode = 2;
    params.missionId = setup.missionId;
    params.difficulty = setup.difficulty;
    params.bonusFlag = setup.bonus;
    for (size_t i = 0; i < setup.startSpots.size(); ++i) params.shipChoice[i] = setup.startSpots[i];
    Run();
    CloseFilm(&params, &result);
    // Undoes the SetExchangePlayers above, so the film's player count does not last beyond the
    // playback.
    RestoreExchangePlayers();
    return true;
}

} // namespace missiontest
