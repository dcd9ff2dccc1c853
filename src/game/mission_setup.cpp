/*
 * Builds and tears down what a mission draws with, and runs the switches a player flips during it.
 * The world layer is drawn through a rotating screen into a pattern, whose sprite sits in the
 * screen layer, which ends on the game screen; the small map takes the same path through a mask.
 * CreateGameView starts the ground at 16 x 16, so SetViewSizeLevel must follow to size it. These
 * objects live in the current mission's MissionSetupState, while the loading screen and soul
 * services are globals here. Menu, help and clock switches pass through MissionServices and leave
 * flags in MissionFlow.
 */
#include "game/mission_setup.h"

#include "common/byte_io.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/vos/vos_system.h"
#include "engine/vss/blitters.h"
#include "engine/vss/color_tables.h"
#include "engine/vss/directx_screen.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/game_screen.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/rotate_screen.h"
#include "engine/vss/solid_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/surface_pattern.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "game/game_keys.h"
#include "game/mission_flow.h"
#include "game/mission_services.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/status_bar_layout.h"
#include "game/view_borders.h"
#include "world/core/mission_world.h"
#include "world/core/object_messages.h"
#include "world/core/satt_view.h"
#include "world/core/world_services.h"
#include "world/ai/soul.h"
#include "world/data/world_resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The text table's lookup (game/text_table.h names its text numbers as the
// world's header does, so the two stay apart here).
const char* TextString(int n);

// Defaulted in this file because destroying the unique_ptr members needs the complete layer,
// screen and pattern classes, which are included above.
MissionSetupState::MissionSetupState() = default;
MissionSetupState::~MissionSetupState() = default;

namespace {

constexpr const char* kModule = "vorn_l";
constexpr int32_t kLoadWidth = 640;
constexpr int32_t kLoadHeight = 480;
constexpr int32_t kFilmMode = 2;
constexpr int32_t kFrameBufferBytes = 1024;

// Borrowed, not owned: nothing here deletes it, so the installer must keep it alive until it
// installs another or null.
PlayerSoulServices* g_souls = nullptr;
// Can outlive its own layer: after FreeLoadingScreen(0) it still exists but holds the display
// alone.
std::unique_ptr<LoadingScreen> g_loading;

// Every soul message in this file goes through here. A null soul answers 0, so callers may pass
// empty player slots; without installed services the soul handles the message directly.
intptr_t SendSoul(Soul* soul, int32_t message, intptr_t argument)
{
    if (!soul) return 0;
    return g_souls ? g_souls->SendSoulMessage(soul, message, argument) : soul->HandleMessage(message, argument);
}

// One update of a sprite system, however deeply its owner holds it locked.
void DrawLayer(VSS_System* layer)
{
    if (!layer) return;
    // LockCount runs below zero while a layer is locked, so a count of -2 gives depth 2: two
    // unlocks let the update happen and two locks restore the owner's state. At zero or above, a
    // lock and unlock pair triggers it instead.
    const int32_t depth = -layer->LockCount();
    if (depth <= 0) {
        layer->Lock();
        layer->Unlock();
        return;
    }
    for (int32_t i = 0; i < depth; ++i) layer->Unlock();
    for (int32_t i = 0; i < depth; ++i) layer->Lock();
}

bool HighRes() { return GameGeometry().screenWidth == 640; }

bool ResourcePresent(const char* name)
{
    ResourceFileSystem* fs = GetResourceFileSystem();
    return fs && ResourceExists(*fs, name) == 1;
}

[[noreturn]] void Broken(const char* kind, const char* name, int line)
{
    char text[256];
    // The name is cut at 200 characters so that the whole sentence fits the 256-byte buffer.
    std::snprintf(text, sizeof text, "Broken %s data %.200s!", kind, name);
    FatalError(text, kModule, line);
}

// A session count of 0 is treated as one player too.
bool OnePlayerGame() { return GetSessionPlayers().count <= 1; }
bool HelpOff() { return (CurrentPilot().options.optionFlags & kPilotHelpOff) != 0; }
MissionServices* Screens() { return GetMissionServices(); }

// Takes the pointer by reference and clears it, so a second call for the same sprite does nothing.
// Without a layer the sprite is deleted directly.
void RemoveSprite(VSS_System* layer, Sprite*& sprite)
{
    if (!sprite) return;
    if (layer)
        layer->RemoveSprite(sprite, 1);
    else
        delete sprite;
    sprite = nullptr;
}

} // namespace

intptr_t SendSoulMessage(Soul* soul, int32_t message, intptr_t argument) { return SendSoul(soul, message, argument); }

// The default for services that don't override it: straight delivery, the same result as having no
// services installed.
intptr_t PlayerSoulServices::SendSoulMessage(Soul* soul, int32_t message, intptr_t argument)
{
    return soul ? soul->HandleMessage(message, argument) : 0;
}

PlayerSoulServices* InstallPlayerSoulServices(PlayerSoulServices* services)
{
    PlayerSoulServices* old = g_souls;
    g_souls = services;
    return old;
}

// The state belongs to the current mission, so a reference taken here must not be kept across a
// change of mission.
MissionSetupState& SetupState() { return CurrentMission().Get<MissionSetupState>(); }

// The string is stored in the mission's state so that the returned reference stays valid after the
// call. Each call rebuilds it, so a c_str() pointer from an earlier call must not be used
// afterwards.
const std::string& MissionTipsTopic()
{
    std::string& topic = SetupState().tipsTopic;
    topic = std::string("Mission_Tips.") + GetTextString(kWorldTextLanguageSuffix);
    return topic;
}

// --- Loading screen ----------------------------------------------------------

LoadingScreen* CurrentLoadingScreen() { return g_loading.get(); }

// Replaces any loading screen already up, display included, before building the new one. The
// palette goes black first and the full colour range is copied only after the layer has been
// drawn.
void ShowLoadingScreen(int32_t tip, int32_t picture)
{
    FreeLoadingScreen(1);
    g_loading = std::make_unique<LoadingScreen>();
    LoadingScreen& s = *g_loading;
    s.layer = std::make_unique<VSS_System>(RectXYWH{-1, -1, 3, 3}, 16, 65536, 20);
    s.font.Load("Font_MLoad");

    s.display = std::make_unique<DirectXScreen>(GetGamePalette());
    s.display->SetVesaMode(0x101, 1);
    if (PaletteSystem* palette = GetGamePalette()) palette->Black();
    s.layer->SetScreen(s.display.get());

    const MissionParams* params = GetMissionFlow().params;
    // Start of the text block: 220 for film mode, 260 for one player, 300 for several. Film mode
    // is tested first, so it wins whatever the player count.
    int32_t first = 300;
    if (params && params->mode == kFilmMode)
        first = 220;
    else if (OnePlayerGame())
        first = 260;
    for (int i = 0; i < 2; ++i) {
        s.texts[i] = std::make_unique<TextPattern>();
        s.texts[i]->Init(&s.font);
        // The second text lies 20 numbers after the first: for one player, tip 3 takes texts 263
        // and 283.
        s.texts[i]->SetText(TextString(first + 20 * i + tip));
    }

    char name[64];
    std::snprintf(name, sizeof name, "LOAD_%i.Pict", picture);
    s.pictureData = LoadWholeResource(name);
    // The pattern below gets a bare pointer and a fixed size, so the data must hold at least 640 x
    // 480 = 307200 bytes or drawing would read past its end.
    if (s.pictureData.size() < static_cast<size_t>(kLoadWidth) * kLoadHeight) Broken("map", name, __LINE__);
    s.picture = std::make_unique<MapPatternNT>(1, 1, nullptr);
    // The pattern borrows the vector's bytes. pictureData must not be resized or freed while the
    // picture exists, which is why FreeLoadingScreen resets the picture first.
    s.picture->pixels = s.pictureData.data();
    s.picture->width = kLoadWidth;
    s.picture->height = kLoadHeight;
    s.sprites[0] = new Sprite(s.picture.get(), 0, 4);
    s.layer->AddSprite(16, s.sprites[0]);
    const int32_t textY[2] = {10, 470};
    const uint8_t align[2] = {0, 2};
    for (int i = 0; i < 2; ++i) {
        auto* text = new CSprite(s.texts[i].get(), 0, 4);
        text->SetAlignment(1, align[i]);
        text->MoveTo(320, textY[i], 0);
        s.layer->AddSprite(17 + i, text);
        s.sprites[1 + i] = text;
    }

    std::snprintf(name, sizeof name, "LOAD_%i.Pal", picture);
    if (PaletteSystem* palette = GetGamePalette()) palette->Load(name);
    DrawLayer(s.layer.get());
    if (PaletteSystem* palette = GetGamePalette()) palette->CopyRange(0, 0, 255);
}

// With withDisplay 0 everything but the display is freed and g_loading stays to hold it; a later
// call with 1 drops the rest. Calling it with no loading screen does nothing.
void FreeLoadingScreen(int32_t withDisplay)
{
    if (!g_loading) return;
    LoadingScreen& s = *g_loading;
    if (s.layer) {
        // The screen is detached before the sprites go, so the update further down that settles
        // their removal has no screen to draw on.
        s.layer->SetScreen(nullptr);
        for (Sprite*& sprite : s.sprites) RemoveSprite(s.layer.get(), sprite);
    }
    s.picture.reset();
    for (auto& text : s.texts) text.reset();
    // Swapping with an empty vector gives the memory back at once; clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(s.pictureData);
    DrawLayer(s.layer.get());
    if (withDisplay) s.display.reset();
    s.layer.reset();
    s.font.Release();
    // Also reached with withDisplay 0 when no display is left, so an empty holder doesn't linger.
    // The reference s is dead after this reset.
    if (withDisplay || !s.display) {
        g_loading.reset();
    }
}

// --- Game view ---------------------------------------------------------------

void CreateGameView()
{
    MissionWorld& m = CurrentMission();
    MissionSetupState& s = SetupState();
    if (!m.view) FatalError("No mission view!", kModule, __LINE__);
    SattView& view = *m.view;
    const bool high = HighRes();
    const ScreenGeometry& g = GameGeometry();

    s.labelFont.Load(high ? "SystemFont.HR" : "SystemFont");
    m.labelFont = &s.labelFont;

    s.screenLayer = std::make_unique<VSS_System>(RectXYWH{-8, -8, 32, 32}, 8, 256, 150);
    s.worldLayer = std::make_unique<VSS_System>(RectXYWH{-8, -8, 32, 32}, 8, 256, 150);
    // Both layers stay locked from here on, so changes to their sprites are not drawn one by one;
    // DrawLayer opens the locks for a single update.
    s.screenLayer->Lock();
    s.worldLayer->Lock();
    view.screenLayer = s.screenLayer.get();
    view.worldLayer = s.worldLayer.get();

    s.rotateScreen =
        std::make_unique<RotateScreen>(s.worldLayer.get(), 16, 16, kFixedOne, kFixedOne, kFixedOne, kFixedOne, 0, 0, 1);
    s.groundPattern = std::make_unique<RotatePattern>(s.rotateScreen.get(), 16, 16);
    s.worldLayer->SetScreen(s.rotateScreen.get());
    view.rotateScreen = s.rotateScreen.get();
    // Starts from the view's present camera, so the first picture doesn't depend on a later
    // UpdateViewCamera.
    s.rotateScreen->SetCamera(ViewCamera{view.camera.x, view.camera.y, view.camera.heading, 0, 0});
    s.groundSprite = new Sprite(s.groundPattern.get(), 0, 4);
    s.groundSprite->SetPosition(0, 0, 0);
    s.screenLayer->AddSprite(0, s.groundSprite);

    const char* dataName = high ? "SB_Data.HR" : "SB_Data";
    const StatusBarLayout layout = ReadStatusBarLayout(LoadWholeResource(dataName), dataName);
    s.smallMapWidth = layout.smallMapWidth;
    s.smallMapHeight = layout.smallMapHeight;
    s.smallMapCentreX = layout.smallMapCentreX;
    s.smallMapCentreY = layout.smallMapCentreY;
    const char* maskName = high ? "SB_MapMask.HR" : "SB_MapMask";
    s.smallMapMask = LoadWholeResource(maskName);
    // The mask pattern is given a pointer and the small map's size but no byte count, so a mask
    // with less than one byte per pixel has to be refused here.
    if (s.smallMapMask.size() < static_cast<size_t>(s.smallMapWidth) * static_cast<size_t>(s.smallMapHeight))
        Broken("status bar", maskName, __LINE__);

    s.smallMapLayer = std::make_unique<VSS_System>(RectXYWH{-4, -4, 20, 20}, 8, 256, 50);
    s.smallMapLayer->Lock();
    s.smallMapScreen = std::make_unique<RotateScreen>(s.smallMapLayer.get(), s.smallMapWidth, s.smallMapHeight,
                                                      kFixedOne, kFixedOne, kFixedOne, kFixedOne, 0, 0, 1);
    s.smallMapPattern = std::make_unique<RotatePatternMask>(s.smallMapScreen.get(), s.smallMapWidth,
                                                            s.smallMapHeight, s.smallMapMask.data());
    s.smallMapLayer->SetScreen(s.smallMapScreen.get());
    s.smallMapScreen->SetCamera(ViewCamera{});
    s.smallMapSprite = new Sprite(s.smallMapPattern.get(), 0, 4);
    s.screenLayer->AddSprite(kSmallMapPriority, s.smallMapSprite);

    if (high)
        s.gameScreen = std::make_unique<GameScreenVESA>(GetGamePalette(), 0, 0, g.screenWidth, g.screenHeight);
    else
        s.gameScreen = std::make_unique<GameScreenX>(GetGamePalette(), 0, 0, g.screenWidth, g.screenHeight);
    SetScreenViewOrigin(s.gameScreen.get());
    s.screenLayer->SetScreen(s.gameScreen.get());
}

// Undoes CreateGameView from the outside in: sprites before the patterns they show, patterns
// before their screens, screens before the layers they draw. Each step accepts what was never
// created, so a partly built view can be deleted too.
void DeleteGameView()
{
    MissionWorld& m = CurrentMission();
    MissionSetupState& s = SetupState();
    RemoveSprite(s.screenLayer.get(), s.groundSprite);
    RemoveSprite(s.screenLayer.get(), s.smallMapSprite);
    // With every screen detached, the three updates that follow can settle the removed sprites
    // without drawing anywhere, while the patterns still exist.
    if (s.worldLayer) s.worldLayer->SetScreen(nullptr);
    if (s.screenLayer) s.screenLayer->SetScreen(nullptr);
    if (s.smallMapLayer) s.smallMapLayer->SetScreen(nullptr);
    DrawLayer(s.smallMapLayer.get());
    DrawLayer(s.worldLayer.get());
    DrawLayer(s.screenLayer.get());
    s.groundPattern.reset();
    s.smallMapPattern.reset();
    // The mask pattern points into this vector, so it is freed only after the pattern above.
    std::vector<uint8_t>().swap(s.smallMapMask);
    s.rotateScreen.reset();
    s.gameScreen.reset();
    s.smallMapScreen.reset();
    s.smallMapLayer.reset();
    if (m.view) {
        m.view->rotateScreen = nullptr;
        m.view->screenLayer = nullptr;
        m.view->worldLayer = nullptr;
    }
    DrawLayer(s.screenLayer.get());
    DrawLayer(s.worldLayer.get());
    s.screenLayer.reset();
    s.worldLayer.reset();
    m.labelFont = nullptr;
    s.labelFont.Release();
}

// --- Palettes ----------------------------------------------------------------

void LoadMissionPalettes(int32_t mapNumber)
{
    const char* map = GetMissionMapName(mapNumber);
    char name[96];
    std::snprintf(name, sizeof name, "%.60s.GamePalette", map);
    if (!ResourcePresent(name)) std::snprintf(name, sizeof name, "%s.GamePalette", "MISS");
    const std::vector<uint8_t> palette = LoadWholeResource(name);
    // 768 bytes are 256 colours of three bytes. A longer resource is accepted and its tail
    // ignored.
    if (palette.size() < 768) Broken("map", name, __LINE__);
    std::vector<uint8_t> eight(768 * 8);
    std::copy_n(palette.begin(), 768, eight.begin());
    // Palette 0 is the plain one and the seven tinted ones follow, each made from it and not from
    // the one before. The last starts at byte 5376 and ends at 6144, exactly the buffer's size;
    // together they make the 2048 colours passed below.
    for (int i = 0; i < 7; ++i) MakeTintPalette(kTintLevels[i], eight.data(), eight.data() + 768 * (i + 1));
    if (PaletteSystem* system = GetGamePalette()) system->SetSource(eight.data(), 2048);

    std::snprintf(name, sizeof name, "%.60s.GameAlpha", map);
    if (!ResourcePresent(name)) std::snprintf(name, sizeof name, "%s.GameAlpha", "MISS");
    LoadColorTables(name);
}

// --- Players and camera --------------------------------------------------------

void CreatePlayers()
{
    MissionWorld& m = CurrentMission();
    SessionPlayers& p = m.players;
    const int32_t count = std::clamp<int32_t>(p.count, 0, kMaxPlayers);
    for (int32_t i = 0; i < count; ++i) {
        PlayerSoulRecord record;
        record.player = i;
        std::memset(record.name, 0, sizeof record.name);
        std::memcpy(record.name, p.names[i], 32);
        // The soul gets the address of the session's own word, so both sides see the same state
        // and the session must outlive the soul.
        record.stateWord = &p.stateWords[i];
        // Only the local player's soul is tied to the status bar; the others get null.
        record.statusBar = i == p.localIndex ? m.statusBar : nullptr;
        p.souls[i] = g_souls ? g_souls->MakePlayerSoul(record) : nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        SoulList& list = p.soulLists[i];
        // A null soul gets no entry, and a full list leaves the soul in p.souls only.
        if (p.souls[i] && list.count < kMaxSoulsPerPlayer) list.souls[list.count++] = p.souls[i];
    }
    SetupState().frameBuffers.assign(static_cast<size_t>(count) * kFrameBufferBytes, 0);
    m.playersInGame = count;
}

void UpdateViewCamera(Soul* soul)
{
    SattView* view = CurrentMission().view;
    if (!view) return;
    // The soul is given the addresses of the view's own fields to fill. A null soul leaves both as
    // they were, and the angle is then worked out from the old heading.
    SendSoul(soul, SM_GET_CAMERA, reinterpret_cast<intptr_t>(&view->camera));
    SendSoul(soul, SM_GET_POSITION, reinterpret_cast<intptr_t>(&view->cameraPosition));
    // A quarter turn back on a circle of 256 steps; the mask wraps it, so heading 0 gives 192 and
    // heading 64 gives 0.
    view->viewAngle = (view->camera.heading - 64) & 0xFF;
}

// Moves the view link to the next player and returns that soul, which may be null if its slot is
// empty. With one player the link is simply set again on the same soul.
Soul* CycleViewedPlayer(Soul* soul)
{
    SessionPlayers& p = GetSessionPlayers();
    const int32_t count = std::clamp<int32_t>(p.count, 1, kMaxPlayers);
    if (count == 1) {
        SendSoul(soul, SM_SET_VIEW_LINK, 1);
        return soul;
    }
    // A soul that isn't among the players counts as player 0, so the next one is player 1.
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (p.souls[i] == soul) {
            found = i;
            break;
        }
    }
    SendSoul(p.souls[found], SM_SET_VIEW_LINK, 0);
    // The remainder wraps the round: with 3 players, index 2 is followed by 0.
    Soul* next = p.souls[(found + 1) % count];
    SendSoul(next, SM_SET_VIEW_LINK, 1);
    return next;
}

// --- View size ----------------------------------------------------------------

void SetViewSizeLevel(int32_t level)
{
    MissionWorld& m = CurrentMission();
    MissionSetupState& s = SetupState();
    ScreenGeometry& g = GameGeometry();
    const int32_t L = std::clamp<int32_t>(level, 0, 12);

    // A 16.16 factor that loses 2/32 per level: level 1 gives 1.0, level 5 gives 0.75 (0xC000) and
    // level 12 gives 0.3125. Level 0 would come out above 1, so its branch puts the plain scale
    // back.
    const int32_t k = 0x10000 - static_cast<int32_t>((static_cast<int64_t>(2 * L - 2) * 0x10000) / 32);
    int32_t scale = static_cast<int32_t>((static_cast<int64_t>(g.scale) * k) >> 16);
    int32_t w = 0;
    int32_t h = 0;
    int32_t centreX = 0;
    int32_t centreY = 0;
    if (L == 0) {
        scale = g.scale;
        w = g.screenWidth;
        h = g.screenHeight;
        g.viewOriginX = 0;
        g.viewOriginY = 0;
        // Half the screen in world units, kept in 16.16 until the rounding below. At scale 1.0 a
        // 640 x 480 screen gives 320 and 240, and the vertical centre then moves down by 40 to
        // 280.
        const int64_t halfW = ((static_cast<int64_t>(g.screenWidth) << 32) / g.scale) / 2;
        const int64_t halfH = ((static_cast<int64_t>(g.screenHeight) << 32) / g.scale) / 2;
        centreX = static_cast<int32_t>((halfW + 0x8000) >> 16);
        centreY = static_cast<int32_t>((halfH + 0x8000) >> 16) + 40;
    } else {
        const int64_t unitsW = g.baseViewWidth - g.viewStepX * (2 * L - 2);
        const int64_t unitsH = g.baseViewHeight - g.viewStepY * (2 * L - 2);
        w = static_cast<int32_t>((unitsW * g.scale + 0x8000) >> 16);
        h = static_cast<int32_t>((unitsH * g.scale + 0x8000) >> 16);
        // The origin is negative because it is the screen's corner seen from the view's: a view
        // 480 wide on a 640 screen gives -80.
        g.viewOriginX = -((g.screenWidth - w) / 2);
        g.viewOriginY = -((g.screenHeight - h) / 2);
        centreX = g.baseViewWidth / 2;
        centreY = g.baseViewHeight / 2 + 40;
    }
    // The reciprocal in 16.16: 0xC000 (0.75) gives 0x15555, about 1.333. A scale of zero or less
    // falls back to 1.0 instead of dividing by it.
    const int32_t inverse = scale > 0 ? static_cast<int32_t>((int64_t{1} << 32) / scale) : 0x10000;
    s.inverseScale = inverse;
    s.viewWidth = w;
    s.viewHeight = h;
    if (m.view) {
        m.view->centerOffsetX = centreX;
        m.view->centerOffsetY = centreY;
    }

    if (s.rotateScreen) s.rotateScreen->SetView(w, h, inverse, inverse, 0, 0, 1);
    SetViewBorders(w, h);
    PlaceLoadProgress();
    SetScreenViewOrigin(s.gameScreen.get());
    // Large enough to cover the screen wherever the new origin lies, so the border area around a
    // smaller view is redrawn as well.
    if (s.screenLayer) s.screenLayer->AddDirtyRect(RectXYWH{-2048, -2048, 4096, 4096});

    const int32_t n = g.zoomHalfSize;
    s.zoomTable.assign(static_cast<size_t>(2 * n), 0);
    // Entry n stands for offset 0, and offsets run from -n to n - 1. Adding 0x8000 rounds to the
    // nearest: at scale 0.75, offset -1 gives -1 and offset 2 gives 2.
    for (int32_t i = -n; i < n; ++i)
        s.zoomTable[static_cast<size_t>(n + i)] = static_cast<int32_t>((static_cast<int64_t>(i) * scale + 0x8000) >> 16);
    SetRuntimePictureScale(inverse);
    if (m.view) {
        m.view->worldScale = scale;
        // The record lives on the stack, so receivers of the broadcast must copy what they need
        // and not keep the pointer.
        ViewScaleRecord record{scale, w, h};
        m.view->Broadcast(kPainterSetScale, reinterpret_cast<intptr_t>(&record));
    }
    if (MissionServices* screens = Screens()) screens->ArrangeStatusBar();

    // The help picture and its shade are pinned to the screen's corner, so they have to follow the
    // new origin while they are shown.
    if (GetMissionFlow().helpShown) {
        if (s.helpSprite) s.helpSprite->SetPosition(g.viewOriginX, g.viewOriginY, 0);
        if (s.shadeSprite) s.shadeSprite->SetPosition(g.viewOriginX, g.viewOriginY, 0);
    }
    if (MissionServices* screens = Screens()) {
        screens->PlaceGameMenu();
        screens->SetHelpViewSize(g.viewOriginX, g.viewOriginY);
    }
}

// Without a view only the blitters are switched.
void EnableTranslucentDrawing()
{
    PatchBlitStubs(2);
    if (SattView* view = CurrentMission().view) view->drawMode = 5;
}

// --- Switches -------------------------------------------------------------------

void ToggleLifeBars()
{
    MissionWorld& m = CurrentMission();
    uint32_t& flags = CurrentPilot().options.optionFlags;
    if (m.lifeBars) {
        if (m.objects) m.objects->Broadcast(OM_SHOW_LIFEBAR, 2, 1);
        m.lifeBars = 0;
        flags &= ~kPilotLifeBars;
    } else {
        if (m.objects) m.objects->Broadcast(OM_SHOW_LIFEBAR, 1000000, 1);
        m.lifeBars = 1;
        flags |= kPilotLifeBars;
    }
    MarkPilotDirty();
}

void ToggleOnlineHelp()
{
    uint32_t& flags = CurrentPilot().options.optionFlags;
    if (MissionServices* screens = Screens()) {
        // The flag means help is off, and it still has its old value here: set means the window is
        // to be opened now. It is flipped afterwards even without services.
        if (flags & kPilotHelpOff)
            screens->ShowHelpTopic(MissionTipsTopic().c_str(), 1);
        else
            screens->ShowHelpTopic(nullptr, 1);
    }
    flags ^= kPilotHelpOff;
    MarkPilotDirty();
}

void ShowUnitLabels()
{
    if (VOS_System* objects = CurrentMission().objects) objects->Broadcast(OM_UPDATE_LABEL, 500, 1);
}

// --- In-game menu ------------------------------------------------------------------

void OpenInGameMenu()
{
    if (PilotMouseControl()) SetMenuMouseKeys();
    if (MissionServices* screens = Screens()) screens->OpenGameMenu(1);
    FlushInput();
    EmptyMenuKeyQueue();
    MissionFlow& f = GetMissionFlow();
    f.menuResult = 0;
    f.menuOpen = 1;
}

void CloseInGameMenu()
{
    MissionFlow& f = GetMissionFlow();
    f.menuOpen = 0;
    if (MissionServices* screens = Screens()) screens->CloseGameMenu();
    FlushInput();
    // Only a one-player game raises the pause request on return; with several players the flag is
    // left alone. The help picture and clock page do the same when they close.
    if (OnePlayerGame()) f.pauseRequest = 1;
    if (PilotMouseControl()) SetPilotMouseKeys();
}

// --- Help picture and clock page ------------------------------------------------------

void ShowInGameHelp()
{
    MissionFlow& f = GetMissionFlow();
    if (f.helpShown) {
        HideInGameHelp();
        return;
    }
    MissionSetupState& s = SetupState();
    if (!s.screenLayer) return;
    char name[96];
    std::snprintf(name, sizeof name, "InGameHelp%s.%.40s", HighRes() ? ".HR" : "", GetTextString(kWorldTextLanguageSuffix));
    if (!ResourcePresent(name)) return;
    const ScreenGeometry& g = GameGeometry();
    // What the resource lacks of the screen's size reads as transparent.
    s.helpPicture = std::make_unique<MapPattern>(g.screenWidth, g.screenHeight, name);
    s.helpSprite = new Sprite(s.helpPicture.get(), 0, 4);
    s.helpSprite->SetPosition(g.viewOriginX, g.viewOriginY, 0);
    s.screenLayer->AddSprite(kHelpPicturePriority, s.helpSprite);
    s.helpShade = std::make_unique<SolidPatternA>();
    s.helpShade->colour = 0xF1;
    s.helpShade->width = g.screenWidth;
    s.helpShade->height = g.screenHeight;
    s.helpShade->level = 0x80;
    s.shadeSprite = new Sprite(s.helpShade.get(), 0, 4);
    s.shadeSprite->SetPosition(g.viewOriginX, g.viewOriginY, 0);
    s.screenLayer->AddSprite(kHelpShadePriority, s.shadeSprite);
    f.helpShown = 1;
    if (!HelpOff()) RequestTipsHidden();
}

void HideInGameHelp()
{
    MissionFlow& f = GetMissionFlow();
    if (!f.helpShown) return;
    MissionSetupState& s = SetupState();
    // The sprites point at the patterns, so they leave the layer before the patterns are freed.
    RemoveSprite(s.screenLayer.get(), s.helpSprite);
    RemoveSprite(s.screenLayer.get(), s.shadeSprite);
    s.helpPicture.reset();
    s.helpShade.reset();
    f.helpShown = 0;
    if (OnePlayerGame()) f.pauseRequest = 1;
    if (!HelpOff()) RequestTipsShown();
}

// A repeated call does nothing, so the page is requested once per opening. The flag is set even
// without services, which keeps it paired with HideClockPage.
void ShowClockPage()
{
    MissionFlow& f = GetMissionFlow();
    if (f.clockPageShown) return;
    if (MissionServices* screens = Screens()) screens->RequestStatusClock(1);
    f.clockPageShown = 1;
    if (!HelpOff()) RequestTipsHidden();
}

void HideClockPage()
{
    MissionFlow& f = GetMissionFlow();
    if (!f.clockPageShown) return;
    if (MissionServices* screens = Screens()) screens->RequestStatusClock(0);
    f.clockPageShown = 0;
    if (OnePlayerGame()) f.pauseRequest = 1;
    if (!HelpOff()) RequestTipsShown();
}

// The request is a single value shared with RequestTipsHidden, so the later of two calls wins.
// With help switched off neither writes it, and an earlier request stays as it was.
void RequestTipsShown()
{
    if (!HelpOff()) GetMissionFlow().tipsRequest = 1;
}

void RequestTipsHidden()
{
    if (!HelpOff()) GetMissionFlow().tipsRequest = -1;
}
