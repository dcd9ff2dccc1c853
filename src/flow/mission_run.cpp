/*
 * Runs one mission from the loading screen to its result. MissionRun builds the parts in numbered
 * steps in a mission world of its own, MissionLoop carries out commands and draws, and TearDown
 * takes the parts down again. Once the frame tick is installed it steps the mission, while the
 * loop draws whenever the game clock has counted units. The parts belong to one RunState, which
 * the set-up callbacks reach through g_run; the world holds plain pointers to them, cleared before
 * the parts are freed. Seed, names and bonus flag come from the outer world and go back on each
 * way out.
 */
#include "flow/mission_run.h"

#include "engine/mem_res/resource_archive.h"
#include "engine/sound/sound_sources.h"
#include "engine/sound/sound_system.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "engine/vos/plane.h"
#include "engine/vos/vos_system.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/game_screen.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/rotate_screen.h"
#include "engine/vss/sprite.h"
#include "engine/vss/surface_pattern.h"
#include "engine/vss/vss_system.h"
#include "flow/frame_tick.h"
#include "frontend/cockpit/online_helper.h"
#include "frontend/cockpit/status_bar.h"
#include "frontend/disc_prompt.h"
#include "frontend/frontend_context.h"
#include "frontend/menus/game_menu.h"
#include "game/campaign.h"
#include "game/command_line.h"
#include "game/data_location.h"
#include "game/film_file.h"
#include "game/frame_exchange.h"
#include "game/frame_packet.h"
#include "game/game_keys.h"
#include "game/kept_map_data.h"
#include "game/mission_flow.h"
#include "game/mission_map.h"
#include "game/mission_services.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/text_table.h"
#include "game/top_gun.h"
#include "game/view_borders.h"
#include "world/ai/soul.h"
#include "world/core/satt_view.h"
#include "world/core/world_services.h"
#include "world/data/game_tables.h"
#include "world/data/random_numbers.h"
#include "world/objects/hud_status.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr const char* kModule = ".\\game\\vornrun";
// Has to match the mode GameMain sets for playing a film.
constexpr int32_t kFilmMode = 2;
constexpr int32_t kMapOfMenuMode = 1;
constexpr int32_t kMissionObjects = 128;
constexpr int32_t kPaintList = 256;
constexpr int32_t kSoundNear = 0x2800000; // 640.0
constexpr int32_t kSoundFar = 0x20000;    // 2.0
constexpr int32_t kHelpPriority = 0x81800;
constexpr int32_t kMapSpritePriority = 2;
constexpr int32_t kSyncResendCount = 60000;
constexpr int32_t kEscScanCode = 1;
constexpr int32_t kStepsPerSecond = 108;
constexpr int32_t kProgressFrames = 10;
constexpr int32_t kAmbientVolume = 0x3000;
constexpr int32_t kViewTextTicks = 400;
constexpr int32_t kTextViewSize = 19;
constexpr int32_t kMenuKeyF10 = 18;
constexpr int32_t kMenuKeyF10Film = 31;
constexpr int32_t kMaxViewLevel = 12;

MissionRunHook g_frameHook = nullptr;

// What the run keeps for itself besides the mission flow's words.
struct RunState {
    // -1 means not open, which CloseGameArchive relies on to do nothing.
    int32_t gameArchive = -1;
    Soul* viewed = nullptr;
    // Both screens start as shown, in step with the two requests MissionRun makes to the status
    // bar.
    int32_t screen0 = 1;
    int32_t screen1 = 1;
    int32_t objectivesMode = 0;
    int32_t drawnFrames = 0;
    int32_t unitsSinceReport = 0;
    int32_t framesSinceReport = 0;
    // Set when the menu answers with a restart; FillMissionResult then reports the restart over
    // any other outcome.
    bool menuRestart = false;
    HudStatus status;

    std::unique_ptr<SoundSources> sound;
    std::unique_ptr<SattView> view;
    std::unique_ptr<Plane> planes[kMissionPlanes];
    std::unique_ptr<VOS_System> objects;
    std::unique_ptr<OnlineHelper> helper;
    std::unique_ptr<CockpitStatusBar> bar;
    // A plain pointer because the world layer takes the sprite in. TearDown has the layer remove
    // it, and deletes it itself only when there is no layer.
    Sprite* mapSprite = nullptr;
};

// The run in progress, or null. MissionRun puts the former value back when it ends.
RunState* g_run = nullptr;

// The mission run's side of the set-up operations' calls into the screens.
class RunServices : public MissionServices {
public:
    // The bar and the helper are made partway through the set-up, so each call that needs one
    // tests for it and does nothing, or answers 0, before then.
    void ArrangeStatusBar() override
    {
        if (g_run && g_run->bar) g_run->bar->Arrange();
    }
    void RequestStatusClock(int32_t on) override
    {
        if (g_run && g_run->bar) g_run->bar->RequestClock(on);
    }
    int32_t ShowHelpTopic(const char* topic, int32_t flag) override
    {
        return g_run && g_run->helper ? g_run->helper->ShowTopic(topic, flag) : 0;
    }
    void SetHelpViewSize(int32_t x, int32_t y) override
    {
        if (g_run && g_run->helper) g_run->helper->SetViewSize(x, y);
    }
    // The leading :: picks the free function; without it the method would call itself without end.
    void OpenGameMenu(int32_t closeAll) override { ::OpenGameMenu(closeAll); }
    void CloseGameMenu() override { ::CloseGameMenu(); }
    void PlaceGameMenu() override { ::PlaceGameMenu(); }
};

// The words of the mission world that the main flow sets before a run.
struct CarriedWords {
    uint32_t seed = 0;
    char names[kMaxPlayers][kPlayerNameSize] = {};
};

SoundSystem* RunSound() { return FrontendSound(); }

bool Playing(const MissionParams& params) { return params.mode == kFilmMode; }

void PlaySample(const char* name, int32_t volume)
{
    if (SoundSystem* sound = RunSound()) sound->PlaySample(name, nullptr, volume);
}

void ShowStatusText(const char* text, int32_t duration)
{
    if (g_run && g_run->bar) g_run->bar->AddMessage(nullptr, nullptr, text, duration, 0);
}

void CloseGameArchive(RunState& run)
{
    if (run.gameArchive >= 0)
        if (ResourceFileSystem* fs = GetResourceFileSystem()) CloseArchive(*fs, run.gameArchive);
    // Back to -1, so that a second call closes nothing.
    run.gameArchive = -1;
}

// Gives -1 when there is no file system or no place is known for the archive; the callers test for
// a negative handle before closing.
int32_t OpenLocated(GameArchive archive)
{
    ResourceFileSystem* fs = GetResourceFileSystem();
    const std::string& path = ArchivePath(archive);
    if (!fs || path.empty()) return -1;
    return OpenArchive(*fs, path.c_str());
}

// The short way out of the start-of-game exchange and the disc prompt.
void LeaveEarly(RunState& run, int32_t withDisplay)
{
    FreeLoadingScreen(withDisplay);
    CloseGameArchive(run);
    GetMissionFlow().running = 0;
}

// Step 3: every player's start block; false when the player pressed Esc or
// the leader's block names no game this machine can play.
bool ExchangeStartBlocks(MissionParams& params)
{
    MissionFlow& f = GetMissionFlow();
    // Feeds the game clock handed to the exchange below. The slot is freed and the clock zeroed
    // afterwards, because the mission loop uses the same clock to decide when to draw.
    const int slot = AddTimerSlot(GameClockTick, kStartBlockResendInterval);
    // Each machine proposes a seed, but the leader's is the one taken below, so that all of them
    // run on the same random numbers.
    const uint32_t seed = static_cast<uint32_t>(FreeRandom(0, 0xFFFF));
    AddSingleKeyChord(kCmdEscape, kEscScanCode, 1, 0);

    MissionStartBlock own;
    own.missionId = params.missionId;
    own.difficulty = params.difficulty;
    own.seed = static_cast<int32_t>(seed);
    const std::string pilot = PilotName(CurrentPilot());
    for (size_t i = 0; i < pilot.size() && i < own.pilotName.size(); ++i) own.pilotName[i] = pilot[i];
    std::array<uint8_t, kRunStartBlockSize> block{};
    const auto head = WriteMissionStartBlock(own);
    std::copy(head.begin(), head.end(), block.begin());
    const uint32_t bonus = static_cast<uint32_t>(BonusObjectsOn());
    // The bonus word follows the start block with its lowest byte first, so 1 is sent as 1, 0, 0,
    // 0 whatever the machine's own byte order.
    for (int i = 0; i < 4; ++i) block[kMissionStartBlockSize + i] = static_cast<uint8_t>(bonus >> (8 * i));

    std::vector<uint8_t> blocks(static_cast<size_t>(kRunStartBlockSize) * kMaxPlayers, 0);
    const int done = ExchangeStartBlock(block.data(), kRunStartBlockSize, blocks.data(), &f.gameClock);

    // The clean-up comes before the test of the answer, so a broken-off exchange leaves neither
    // the Esc chord nor the timer slot behind.
    ClearKeyChords();
    if (slot >= 0) FreeTimerSlot(slot);
    f.gameClock.store(0);
    if (!done) return false;

    const int count = ExchangePlayerCount();
    const int local = ExchangeLocalPlayer();
    const int leader = ExchangeLeader();
    // Tested before the leader's number is used to find a block in the buffer.
    if (local < 0 || local >= count || leader < 0 || leader >= count) return false;
    const uint8_t* leaderBlock = blocks.data() + static_cast<size_t>(leader) * kRunStartBlockSize;
    const MissionStartBlock agreed = ReadMissionStartBlock(leaderBlock);
    // Rejected before anything is taken over, so a failed exchange leaves the parameters as they
    // were.
    if (agreed.difficulty < 0 || agreed.difficulty > 3) return false;
    params.missionId = agreed.missionId;
    params.difficulty = agreed.difficulty;
    GameSeed() = static_cast<uint32_t>(agreed.seed);
    uint32_t leaderBonus = 0;
    for (int i = 0; i < 4; ++i) leaderBonus |= static_cast<uint32_t>(leaderBlock[kMissionStartBlockSize + i]) << (8 * i);
    BonusFlag() = leaderBonus != 0 ? 1 : 0;

    SessionPlayers& players = GetSessionPlayers();
    // All names are cleared first, so that slots beyond the player count keep none of those
    // carried in from the outer world.
    for (int p = 0; p < kMaxPlayers; ++p) std::memset(players.names[p], 0, kPlayerNameSize);
    // Each name is read from byte 12 of its player's block; player 2's starts at 2 *
    // kRunStartBlockSize + 12.
    for (int p = 0; p < count; ++p)
        std::memcpy(players.names[p], blocks.data() + static_cast<size_t>(p) * kRunStartBlockSize + 12,
                    MissionStartBlock{}.pilotName.size());
    return true;
}

// Step 28: waits until every player has sent its frame-0 packet.
void StartSync()
{
    MissionFlow& f = GetMissionFlow();
    FrameTickState& t = GetFrameTick();
    const int slot = AddTimerSlot(GameClockTick, kStartSyncInterval);
    f.gameClock.store(0);
    (void)kSyncResendCount; // the count the sync was once given; "-timeout" now
    ResetFrameExchange(Options().exchangeTimeout);
    f.exchangeResetCountdown = 2;
    ClearPacketSlots();
    // This player's frame-0 packet holds no commands; it shows the others that this machine is
    // ready.
    BeginFramePacket(f.exchangeFrame);
    EndFramePacket();
    const int count = std::clamp(GetSessionPlayers().count, 1, kMaxPlayers);
    for (;;) {
        while (f.gameClock.load() == 0) IdleWait();
        // One try for each firing of the timer slot: after a try that misses a player the clock is
        // zeroed, and the loop idles until the slot raises it again.
        GatherFramePackets(t.slots, t.frames, t.lengths, GatherShape::StartSync);
        bool all = true;
        for (int p = 0; p < count; ++p) all = all && t.slots[p] != nullptr;
        if (all) break;
        f.gameClock.store(0);
    }
    // The slots still point at frame-0 packets. They are emptied and the exchange moves to frame
    // 1, so that the live tick does not take them for its own.
    ClearPacketSlots();
    for (int p = 0; p < kMaxPlayers; ++p) t.frames[p] = 0;
    f.exchangeFrame = 1;
    if (slot >= 0) FreeTimerSlot(slot);
    f.gameClock.store(0);
}

void PaintView(RunState& run)
{
    if (run.view) run.view->Paint();
}

// A step made outside the frame tick. It is used before the tick is installed and after it is
// removed, so the two do not step the mission at once.
void RunWholeStep(RunState& run)
{
    MissionStep();
    PaintView(run);
}

CockpitStatusBar* Bar() { return g_run ? g_run->bar.get() : nullptr; }

void ToggleScreen(RunState& run, int which)
{
    int32_t& on = which == 0 ? run.screen0 : run.screen1;
    // The flag is kept here and the bar is only told of it, so the flag changes even without a
    // bar.
    on = on ? 0 : 1;
    if (CockpitStatusBar* bar = Bar()) bar->RequestScreen(which, on);
}

// Keeps the level between 0 and 12. At either end it returns before the sound and the text, so a
// key without effect stays silent. The level is the pilot's own option, hence the dirty mark.
void ChangeViewSize(int32_t delta)
{
    int32_t& level = CurrentPilot().options.viewSizeLevel;
    if (delta < 0 && level <= 0) return;
    if (delta > 0 && level >= kMaxViewLevel) return;
    PlaySample(delta < 0 ? "SFX.CPT_ScrOff" : "SFX.CPT_ScrOn", -1);
    level += delta;
    ShowStatusText(TextString(kTextViewSize), kViewTextTicks);
    MarkPilotDirty();
    SetViewSizeLevel(level);
}

void CarryOutCommand(RunState& run, const MissionParams& params, int32_t code)
{
    MissionFlow& f = GetMissionFlow();
    // Several commands are ignored while the clock page is shown; this is read once, before a
    // command can change it.
    const bool pageOff = !f.clockPageShown;
    switch (code) {
    case kCmdEscape:
        // Esc closes one thing at a time: help first, then the clock page; with neither shown it
        // opens the menu.
        if (f.helpShown) HideInGameHelp();
        else if (f.clockPageShown) HideClockPage();
        else if (!f.menuOpen) OpenInGameMenu();
        break;
    case kCmdTab:
        if (!pageOff) break;
        // Going into objectives mode turns screen 0 on first when it is off. Leaving the mode does
        // not turn it off again.
        if (!run.objectivesMode && !run.screen0) ToggleScreen(run, 0);
        run.objectivesMode = run.objectivesMode ? 0 : 1;
        if (CockpitStatusBar* bar = Bar()) bar->RequestMapMode(run.objectivesMode);
        break;
    case kCmdF1:
        if (f.helpShown) HideInGameHelp();
        else ShowInGameHelp();
        break;
    case kCmdF10:
        if (f.clockPageShown || f.helpShown || f.menuOpen) break;
        OpenInGameMenu();
        // The menu has to be open before it is given the key. The key differs because InitGameMenu
        // sets up another kind of menu for a film.
        GameMenuKey(Playing(params) ? kMenuKeyF10Film : kMenuKeyF10);
        break;
    case kCmdF11:
        if (pageOff) run.viewed = CycleViewedPlayer(run.viewed);
        break;
    case kCmdViewSmaller:
        if (pageOff) ChangeViewSize(-1);
        break;
    case kCmdViewLarger:
        if (pageOff) ChangeViewSize(1);
        break;
    case kCmdScreen0:
        if (pageOff) ToggleScreen(run, 0);
        break;
    case kCmdScreen1:
        if (pageOff) ToggleScreen(run, 1);
        break;
    case kCmdClockPage:
        if (f.clockPageShown) HideClockPage();
        else ShowClockPage();
        break;
    default:
        break;
    }
}

void FillStatus(RunState& run)
{
    MissionFlow& f = GetMissionFlow();
    HudStatus& s = run.status;
    const MissionWorld& m = CurrentMission();
    // The menu and the help have their own display, so the pause is reported only when neither is
    // open.
    s.paused = f.paused && !f.menuOpen && !f.helpShown ? 1 : 0;
    s.objective = MissionMap().currentObjective;
    // Whole seconds, rounded down: at 108 steps a second, frame 1000 shows as 9.
    const int32_t seconds = static_cast<int32_t>(m.frameCounter / kStepsPerSecond);
    s.clockSeconds = seconds;
    s.missionSeconds = seconds;
    const MapObjectives& o = MissionMap().objectives;
    // Camera positions are 16.16 fixed point, and the shift leaves whole units. Without a view the
    // position counts as 0.
    const int32_t px = m.view ? (m.view->camera.x >> 16) : 0;
    const int32_t py = m.view ? (m.view->camera.y >> 16) : 0;
    // A sector width or height of 0 gives 0 instead of a division by zero. At x 1000 with origin
    // 200 and width 256 the column is 3; with row 2 the packed sector is 0x203.
    const int32_t column = o.sectorWidth != 0 ? (px - o.sectorOriginX) / o.sectorWidth : 0;
    const int32_t row = o.sectorHeight != 0 ? (py - o.sectorOriginY) / o.sectorHeight : 0;
    s.sector = (column & 0xFF) | ((row & 0xFF) << 8);
    s.unused22 = 0;
    s.light1 = 0;
    s.light2 = 0;
    // Sent last, so that what the local player's soul writes into the status is not overwritten by
    // the values set above.
    SendSoulMessage(m.players.souls[m.players.localIndex], SM_GET_STATUS, reinterpret_cast<intptr_t>(&s));
}

void UpdateHelp(RunState& run)
{
    MissionFlow& f = GetMissionFlow();
    OnlineHelper* help = run.helper.get();
    if (!help) return;
    // Input or a request moves the help on once, and marks an update as due for this frame.
    if (f.tipsInputSeen || f.tipsRequest) {
        help->Advance();
        f.tipsInputSeen = 0;
        f.tipsIdle = 1;
    }
    if (f.tipsRequest) {
        help->Update(1);
        help->ShowTopic(f.tipsRequest > 0 ? MissionTipsTopic().c_str() : nullptr, 1);
        // A request has already updated the help, so the mark is cleared and the update below is
        // not made a second time.
        f.tipsIdle = 0;
        f.tipsRequest = 0;
    } else if (f.tipsIdle) {
        help->Update(f.tipsIdle);
        f.tipsIdle = 0;
    }
}

void DrawFrame(RunState& run)
{
    MissionFlow& f = GetMissionFlow();
    MissionWorld& m = CurrentMission();
    MissionSetupState& s = SetupState();

    // Reads and zeroes the clock in one atomic step; with a separate load and store, units the
    // timer thread adds in between would be lost.
    run.unitsSinceReport += f.gameClock.exchange(0);
    if (++run.framesSinceReport >= kProgressFrames) {
        // Reports the clock units that the last ten frames took together: ten frames over 25 units
        // give 25 and 10.
        SetLoadProgress(run.unitsSinceReport, kProgressFrames);
        run.unitsSinceReport = 0;
        run.framesSinceReport = 0;
    }
    ++run.drawnFrames;
    // One chance in 64 for each drawn frame.
    if (FreeRandom(0, 63) == 16) PlaySample("SFX.Game_Ambient0", kAmbientVolume);

    DisablePollPoint();
    UpdateViewCamera(run.viewed);
    SattView& view = *m.view;
    if (m.sound)
        m.sound->MoveListener(view.camera.x, view.camera.y, view.viewAngle, view.cameraPosition.x,
                              view.cameraPosition.y);
    // The table is centred on entry n, so offsets -n to n - 1 read entries 0 to 2n - 1: with n
    // 160, offset -10 reads entry 150. An offset outside the table is used unchanged. The sum is
    // made in 64 bits so that it cannot overflow.
    const int32_t n = GameGeometry().zoomHalfSize;
    auto zoom = [&](int32_t offset) {
        const int64_t i = static_cast<int64_t>(n) + offset;
        return i >= 0 && i < static_cast<int64_t>(s.zoomTable.size()) ? s.zoomTable[static_cast<size_t>(i)] : offset;
    };
    if (s.rotateScreen)
        s.rotateScreen->SetCamera(
            ViewCamera{view.camera.x, view.camera.y, view.camera.heading, zoom(view.centerOffsetX), zoom(view.centerOffsetY)});
    // A divisor of 0 counts as 1, since the small map's camera position is divided by it.
    const int32_t divisor = MissionMap().scale.block.divisor != 0 ? MissionMap().scale.block.divisor : 1;
    if (s.smallMapScreen)
        s.smallMapScreen->SetCamera(ViewCamera{view.camera.x / divisor, view.camera.y / divisor, view.camera.heading,
                                               s.smallMapCentreX, s.smallMapCentreY});
    // Filled after UpdateViewCamera, because the sector is worked out from the camera.
    FillStatus(run);
    view.Paint();
    EnablePollPoint();
    if (run.bar) run.bar->Update(run.status);

    if (s.groundPattern) s.groundPattern->Changed();
    if (s.smallMapPattern) s.smallMapPattern->Changed();
    if (run.bar) run.bar->UpdateSmallMap(view.camera.x, view.camera.y, view.camera.heading);

    if (s.worldLayer) {
        s.worldLayer->Unlock();
        s.worldLayer->Lock();
    }
    if (s.screenLayer) {
        s.screenLayer->AddDirtyRect(RectXYWH{0, 0, s.viewWidth, s.viewHeight});
        s.screenLayer->Unlock();
        s.screenLayer->Lock();
    }
    UpdateHelp(run);
    // Called last, so the hook sees a finished frame.
    if (g_frameHook) g_frameHook();
}

// The loop, until this player's quit chunk has come back.
void MissionLoop(RunState& run, const MissionParams& params)
{
    MissionFlow& f = GetMissionFlow();
    MissionWorld& m = CurrentMission();
    // endRequest only asks for the end; the loop goes on drawing and taking commands until
    // gameOver is set.
    while (!f.gameOver) {
        const int32_t command = f.pendingCommand;
        // Emptied before the command is carried out, so that a command posted meanwhile is not
        // wiped afterwards.
        f.pendingCommand = -1;
        if (command != -1) CarryOutCommand(run, params, command);

        // Looks at the answer the menu gave on the pass before. Answer 1 closes the menu but lets
        // the mission go on; any other than 0 asks for its end.
        if (f.menuResult != 0 && f.menuResult != 1) {
            if (f.menuResult == kMenuResultRestart) run.menuRestart = true;
            f.endRequest = -1;
            f.menuResult = 0;
        }

        // Bits outside the mask do not matter: state 1011 with mask 0011 is complete, in binary.
        // Otherwise the mission ends when no players are left or the failing countdown has run
        // out.
        if ((m.missionState & m.objectivesMask) == m.objectivesMask) f.endRequest = -1;
        else if (m.playersInGame <= 0 || f.failingCountdown <= 0) f.endRequest = -1;

        if (f.menuOpen) {
            // The waiting keys go to the menu before it is stepped, so that its answer takes all
            // of them into account.
            Queue& keys = MenuKeyQueue();
            int32_t key;
            while (keys.Pop(&key)) GameMenuKey(key);
            int32_t code = 0;
            const int32_t answer = StepGameMenu(&code);
            f.menuResult = answer;
            if (answer != 0) CloseInGameMenu();
        }

        // Nothing to draw yet. Going back to the top, not waiting here for the clock, keeps
        // commands and the menu answering between frames.
        if (f.gameClock.load() == 0) {
            IdleWait();
            continue;
        }
        DrawFrame(run);
    }
}

// Takes the run apart after the loop. The order matters: first the tick stops, then the score is
// read, then the objects go, and the view and planes they are drawn on go near the end.
void TearDown(RunState& run, MissionParams& params, MissionResult& result)
{
    MissionFlow& f = GetMissionFlow();
    MissionWorld& m = CurrentMission();
    MissionSetupState& s = SetupState();

    // The end mark is written while the recording is still open; GameMain closes the film after
    // the run.
    if (FilmRecording()) {
        FilmWriteFrame(kFilmEndFrame);
        FilmWriteEnd();
    }
    // From here on no tick steps the mission, so its parts can be freed.
    RemoveFrameTick();
    if (run.helper) {
        run.helper->Advance();
        run.helper->Update(1);
    }
    ShutdownGameMenu();
    DeleteLoadProgress();

    int32_t score[2] = {};
    // Asked for while the local player's soul is still there to answer; it fills in the kills
    // first, then the score.
    SendSoulMessage(m.players.souls[m.players.localIndex], SM_GET_SCORE, reinterpret_cast<intptr_t>(score));
    result.kills = score[0];
    result.score = score[1];

    if (run.objects) {
        for (VOSObject* o = run.objects->First(); o;) {
            // Read before Remove, which may unlink the object.
            VOSObject* next = o->next;
            o->Remove();
            o = next;
        }
        // One more step and plane update after the removals, while the object system and the
        // planes still exist. The step moves the frame counter, so the result's steps include it.
        RunWholeStep(run);
        for (auto& plane : run.planes)
            if (plane) plane->Update();
        m.objects = nullptr;
        run.objects.reset();
    }

    if (run.mapSprite) {
        if (s.worldLayer) s.worldLayer->RemoveSprite(run.mapSprite, 1);
        else delete run.mapSprite;
        run.mapSprite = nullptr;
    }
    FreeMissionMap();
    FreeGameTables();
    DeleteViewBorders();

    for (SoulList& list : m.players.soulLists) list = SoulList{};
    FreeFrameTickQueues();
    // Swapping with an empty vector gives the memory back; clear() would keep it reserved.
    std::vector<int32_t>().swap(s.zoomTable);
    if (run.sound) run.sound->StopAll();
    m.sound = nullptr;
    run.sound.reset();
    std::vector<uint8_t>().swap(s.frameBuffers);
    // The helper was placed on the screen layer, so it goes before the game view is deleted.
    run.helper.reset();

    RestoreMenuKeys();
    if (SoundSystem* sound = RunSound()) {
        sound->StopCdMusic();
        sound->StopAllSounds();
    }

    // The world's pointer is cleared before the object it points to is freed, here as for the view
    // and the planes below.
    m.statusBar = nullptr;
    run.bar.reset();
    DeleteGameView();
    m.view = nullptr;
    run.view.reset();
    for (int i = 0; i < kMissionPlanes; ++i) {
        m.planes[i] = nullptr;
        run.planes[i].reset();
    }

    // Has to run while the mission world is alive, and after the score was read above, since a won
    // mission adds to it.
    FillMissionResult(params, result, run.menuRestart);
    CloseMissionArchives();
    CloseGameArchive(run);
    (void)f;
}

} // namespace

void SetBonusObjectsOn(int32_t on) { GetMissionFlow().bonusObjectsOn = on != 0 ? 1 : 0; }
int32_t BonusObjectsOn() { return GetMissionFlow().bonusObjectsOn; }

MissionParams* GetMissionSetup() { return GetMissionFlow().params; }
MissionResult* GetMissionResult() { return GetMissionFlow().result; }
int32_t MissionRunning() { return GetMissionFlow().running; }

// Draws one frame outside the loop; without a run or a view it does nothing. It also takes the
// units off the game clock.
void DrawMissionFrame()
{
    if (g_run && g_run->view) DrawFrame(*g_run);
}

MissionRunHook SetMissionFrameHook(MissionRunHook hook)
{
    MissionRunHook old = g_frameHook;
    g_frameHook = hook;
    // The caller can put the former hook back with this.
    return old;
}

// Later assignments win: a restart from the menu overrides the default mission's code, which
// overrides won, failed or running.
void FillMissionResult(const MissionParams& params, MissionResult& result, bool menuEndedIt)
{
    const MissionWorld& m = CurrentMission();
    result.steps = static_cast<int32_t>(m.frameCounter);
    result.seed = m.gameSeed;
    // An objectives mask of 0 counts as every objective done.
    if ((m.missionState & m.objectivesMask) == m.objectivesMask) {
        result.code = kMissionWon;
        // Added on top of the score already in the result, so the mission's own points come only
        // with a win.
        result.score += GetMissionScore(params.missionId);
    } else if (m.playersInGame <= 0 || (m.missionState & m.failingMask) != 0) {
        result.code = kMissionFailed;
    } else {
        result.code = kMissionRunning;
    }
    if (params.missionId == kDefaultMission) result.code = kDefaultMissionRun;
    if (menuEndedIt) result.code = kMissionRestart;
    result.state = m.missionState;
    result.failingMask = m.failingMask;
}

// The mission flow keeps the three pointers, so what they point to has to outlive the run. An
// early return, after a broken-off exchange or when the archives do not open, leaves the result's
// code as running.
void MissionRun(MissionParams* params, MissionResult* result, KeptMapData* kept)
{
    MissionFlow& f = GetMissionFlow();
    // The words the main flow left in the mission world (the film's seed and
    // names) go into the run's own world.
    CarriedWords carried;
    {
        const MissionWorld& outer = CurrentMission();
        carried.seed = outer.gameSeed;
        std::memcpy(carried.names, outer.players.names, sizeof carried.names);
    }
    // Taken before ScopedMissionWorld makes the run's own world current; afterwards
    // CurrentMission() would give that one.
    MissionWorld& outerWorld = CurrentMission();
    ScopedMissionWorld world;
    RunState run;
    RunServices services;
    RunState* previousRun = g_run;
    g_run = &run;
    MissionServices* previousServices = InstallMissionServices(&services);
    // The main flow closes the film after the run: the names, the seed and
    // whether bonus objects were made go back into its world.
    struct Restore {
        // Declared after the world, the run and the services, so it is destroyed before them and
        // can still read the inner world. As a destructor it also covers the early returns.
        RunState* run;
        MissionServices* services;
        MissionWorld& inner;
        MissionWorld& outer;
        ~Restore()
        {
            std::memcpy(outer.players.names, inner.players.names, sizeof outer.players.names);
            outer.gameSeed = inner.gameSeed;
            outer.bonusFlag = inner.bonusFlag;
            InstallMissionServices(services);
            g_run = run;
            GetMissionFlow().running = 0;
        }
    } restore{previousRun, previousServices, *world, outerWorld};

    MissionWorld& m = *world;
    SessionPlayers& players = m.players;
    // At least one player is counted, so the local index has a valid range even when the exchange
    // knows of none.
    players.count = std::clamp(ExchangePlayerCount(), 1, kMaxPlayers);
    players.localIndex = std::clamp(ExchangeLocalPlayer(), 0, players.count - 1);
    std::memcpy(players.names, carried.names, sizeof carried.names);
    m.gameSeed = carried.seed;
    const bool playing = Playing(*params);

    // 1.
    run.gameArchive = OpenLocated(GameArchive::Vorn);
    f.running = 1;
    f.params = params;
    f.result = result;
    f.kept = kept;
    *result = MissionResult{};
    result->code = kMissionRunning;

    // 2.
    {
        // This archive is needed for the loading screen alone and is closed as soon as that is up.
        const int32_t intro = OpenLocated(GameArchive::Intro);
        const int32_t tip = FreeRandom(0, 10);
        const int32_t picture = FreeRandom(1, 19);
        ShowLoadingScreen(tip, picture);
        if (intro >= 0)
            if (ResourceFileSystem* fs = GetResourceFileSystem()) CloseArchive(*fs, intro);
    }

    // 3.
    if (playing) {
        // A film brings its mission, difficulty and seed with it, so there is nothing to agree
        // with other players.
        FilmSkipMarkers();
        // The film alone says whether bonus objects were made.
        m.bonusFlag = params->bonusFlag != 0 ? 1 : 0;
    } else if (!ExchangeStartBlocks(*params)) {
        LeaveEarly(run, 1);
        return;
    }

    // 4.
    LoadingScreen* loading = CurrentLoadingScreen();
    const int opened = OpenMissionArchives(params->missionId, loading ? loading->layer.get() : nullptr);
    FreeLoadingScreen(0);
    if (!opened) {
        LeaveEarly(run, 1);
        return;
    }

    // 5.
    m.difficultyLevel = params->difficulty;
    // Stored after the exchange, which may have replaced the seed with the leader's.
    result->seed = m.gameSeed;
    m.respawnMode = params->bonusFlag == 1 ? 1 : 0;
    run.status = HudStatus{};
    run.status.missionTitle = GetMissionTitle(params->missionId);
    // The best values go into the status for the cockpit display and are copied into the
    // parameters below.
    GetMissionTopGun(params->missionId, &run.status.bestScore, &run.status.bestTime, &run.status.bestKills);
    params->bestTime = run.status.bestTime;
    params->mostKills = run.status.bestKills;
    params->bestScore = run.status.bestScore;

    // 6.
    ResetMissionFlow();

    // 7.
    run.sound = std::make_unique<SoundSources>();
    run.sound->Init(RunSound(), kSoundNear, kSoundFar);
    m.sound = run.sound.get();
    run.view = std::make_unique<SattView>(nullptr, kPaintList);
    run.view->drawMode = 5;
    m.view = run.view.get();
    for (int i = 0; i < kMissionPlanes; ++i) {
        // Plane 3 gets half the room of the others.
        const int32_t room = i == 3 ? 128 : 256;
        run.planes[i] = std::make_unique<Plane>(GridCellRect{0, 0, 72, 72}, room, room);
        m.planes[i] = run.planes[i].get();
    }
    // Twice the half size, so that DrawFrame finds an entry for each offset from -n to n - 1. The
    // max keeps a negative size from turning into a huge unsigned one.
    SetupState().zoomTable.assign(static_cast<size_t>(2 * std::max(GameGeometry().zoomHalfSize, 0)), 0);
    std::fill(std::begin(players.stateWords), std::end(players.stateWords), 0);
    for (SoulList& list : players.soulLists) list = SoulList{};
    CreateFrameTickQueues();
    {
        // A 640-pixel screen takes the names with ".HR", such as "MissionTips_Data.HR". The
        // language is cut at 40 characters, which keeps the name well within its buffer.
        const char* hr = GameGeometry().screenWidth == 640 ? ".HR" : "";
        const char* language = TextString(kWorldTextLanguageSuffix);
        char description[96];
        char texts[96];
        std::snprintf(description, sizeof description, "MissionTips_Data%s", hr);
        std::snprintf(texts, sizeof texts, "MissionTips_TXT%s.%.40s", hr, language);
        run.helper = std::make_unique<OnlineHelper>(description, texts);
    }

    // 8.
    CreateGameView();
    // Comes after CreateGameView, which has to make the screen layer first.
    run.helper->SetPosition(SetupState().screenLayer.get(), kHelpPriority);

    // 9.
    if (FilmRecording()) FilmCheckpoint(params, result);

    // 10.
    run.helper->ShowTopic(MissionTipsTopic().c_str(), 1);
    // With help turned off in the pilot's options, the mission's topic is replaced by none
    // straight away.
    if (CurrentPilot().options.optionFlags & kPilotHelpOff) run.helper->ShowTopic(nullptr, 1);

    // 11.
    run.objects = std::make_unique<VOS_System>(kMissionObjects);
    m.objects = run.objects.get();

    // 12.
    int32_t mapNumber = params->missionId;
    if (params->mode == kMapOfMenuMode) {
        // In this mode the mission id has to be looked up to find its map; without a match map 0
        // is used. In other modes the id is the map number.
        mapNumber = MissionMapOf(params->missionId);
        if (mapNumber == -1) mapNumber = 0;
    }

    // 13.
    LoadMissionPalettes(mapNumber);
    LoadMissionMap(mapNumber, *kept);
    run.bar = std::make_unique<CockpitStatusBar>(mapNumber, kept);
    m.statusBar = run.bar.get();
    if (MissionMap().surface && SetupState().worldLayer) {
        run.mapSprite = new Sprite(MissionMap().surface.get(), 0, 4);
        const MapBounds& b = MissionMap().scale.bounds;
        // The sprite's corner sits at the map's left and top bounds, so that sprite and world
        // share coordinates.
        run.mapSprite->SetPosition(b.left, b.top, 0);
        SetupState().worldLayer->AddSprite(kMapSpritePriority, run.mapSprite);
    }

    // 14, 15.
    BindFixedKeys();
    run.bar->RequestScreen(0, 1);
    run.bar->RequestScreen(1, 1);

    // 16.
    if (LoadGameTables(mapNumber, m.playerSpots, params) < players.count)
        FatalError("Lack of player spots!", kModule, __LINE__);

    // 17, 18.
    kept->kept = 1;
    CreatePlayers();
    // The player starts by watching his own craft; the viewed soul can be set only once
    // CreatePlayers has made the souls.
    run.viewed = players.souls[players.localIndex];

    // 19.
    FreeLoadingScreen(1);
    // Black until the first step has been made and painted; the colours come back in step 26, so
    // the half-built picture is not seen.
    if (PaletteSystem* palette = GetGamePalette()) palette->Black();
    if (GameScreen* screen = SetupState().gameScreen.get()) screen->SetMode(1);

    // 20, 21.
    UpdateViewCamera(run.viewed);
    CreateViewBorders();
    CreateLoadProgress();

    // 22.
    InitGameMenu(playing ? kGameMenuFilm : (params->missionId == kDefaultMission || params->mode == kDefaultMission
                                                ? kGameMenuDefaultMission
                                                : kGameMenuHubMission));

    // 23.
    if (FilmRecording()) {
        // Frames 0 and 1 are written here by hand, because the frame tick, which records the later
        // ones, is not installed yet.
        FilmWriteFrame(0);
        FilmWriteEnd();
    }

    // 24.
    if (SoundSystem* sound = RunSound()) {
        if (sound->GetCdState() == -2) {
            char music[16];
            // Picks one of five tracks, "MM00" to "MM04".
            std::snprintf(music, sizeof music, "MM%02i", FreeRandom(0, 4));
            sound->PlayCdMusic(music, 1);
        }
    }

    // 25.
    f.runCounter = 0;
    if (FilmRecording()) {
        FilmWriteFrame(1);
        FilmWriteEnd();
    }

    // 26.
    RunWholeStep(run);
    if (PaletteSystem* palette = GetGamePalette()) palette->CopyRange(0, 0, 255);

    // 27.
    EnableTranslucentDrawing();
    SetViewSizeLevel(CurrentPilot().options.viewSizeLevel);

    // 28.
    if (!playing) StartSync();

    // 29, 30.
    InstallFrameTick();
    // From here on the parameters name the map that was loaded. Title and best scores were looked
    // up above by the former id, while the score for a win goes by this one.
    params->missionId = mapNumber;

    // 31, 32.
    if (CurrentPilot().options.optionFlags & kPilotLifeBars) ToggleLifeBars();
    SendSoulMessage(players.souls[players.localIndex], SM_SET_VIEW_LINK, 1);

    MissionLoop(run, *params);
    TearDown(run, *params, *result);
}
