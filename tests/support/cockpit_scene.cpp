/*
 * Sets the game's global state up for one cockpit, draws it on the caller's screen and resets
 * those globals on destruction. The constructor opens an archive built in memory, fills the
 * mission texts and status values, and makes the status bar once the screen is set. Show, Flash
 * and OpenClockPage each leave requests with the bar and end in Draw, which passes it the status
 * and cycles the screen layer. Pilots, front end, geometry, palette and mission map are shared, so
 * two live scenes would overwrite each other.
 */
#include "support/cockpit_scene.h"

#include "engine/vss/game_palette.h"
#include "frontend/frontend_context.h"
#include "game/mission_map.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "support/cockpit_writer.h"
#include "support/palette_writer.h"
#include "support/world_tables_writer.h"
#include "world/data/speech.h"

#include <algorithm>

namespace testsupport {

namespace {

// Block b of the source: the test palette brightened by 24 x b in red and
// darkened by 16 x b in blue, so every block shows apart.
std::vector<uint8_t> TintedBlocks()
{
    const std::vector<platform::PaletteEntry> base = TestPalette(256);
    std::vector<uint8_t> rgb;
    rgb.reserve(8 * 256 * 3);
    for (int b = 0; b < 8; ++b)
        for (const platform::PaletteEntry& e : base) {
            // The clamp works on int before the cast: red 200 in block 3 gives 272 and is held at
            // 255, where a bare cast would wrap to 16.
            rgb.push_back(static_cast<uint8_t>(std::min(255, e.r + 24 * b)));
            rgb.push_back(e.g);
            rgb.push_back(static_cast<uint8_t>(std::max(0, e.b - 16 * b)));
        }
    return rgb;
}

const char* const kObjectiveTitles[3] = {"Scout", "Strike", "Return"};
const char* const kObjectiveTexts[3] = {"Find the convoy near the river", "Sink the boats before they reach the port",
                                        "Come home"};

} // namespace

CockpitScene::Background::Background(int32_t w, int32_t h)
{
    // Repeats the one-byte colour in all four bytes of the word, so 0x08 becomes 0x08080808.
    colour = 0x01010101u * kBackground;
    width = w;
    height = h;
}

CockpitScene::CockpitScene(VSS_Screen* screen, PaletteSystem* palette, bool high)
    : width_(high ? 640 : 320), height_(high ? 480 : 240), palette_(palette), background_(width_, height_)
{
    ResetPilots();
    ResetFrontend();
    CurrentPilot().options.resolution = high ? 1 : 0;
    if (high) {
        SetHighResGeometry();
    } else {
        SetLowResGeometry();
    }
    GameGeometry().viewOriginX = GameGeometry().viewOriginY = 0;
    const std::vector<uint8_t> rgb = TintedBlocks();
    // The size counts colours, not bytes: 8 blocks of 256 make 2048, held in 6144 bytes.
    palette_->SetSource(rgb.data(), 2048);
    palette_->CopyRange(0, 0, 255);
    previousPalette_ = SetGamePalette(palette_);
    CurrentFrontend().sound = &world_.sound;

    vorn::test::ArchiveWriter archive;
    vorn::test::CockpitSpec spec;
    spec.onlyResolution = high ? 1 : 0;
    vorn::test::AddCockpitResources(archive, spec);
    archive.Add("GAME.Speech.RUS", worldtest::WriteSpeechTable({{7, "Seven"}}));
    world_.resources.Open(archive, "cockpit.rta");
    LoadSpeechTable("GAME.Speech.RUS");
    MissionMap().objectives = MapObjectives{};
    MissionMap().objectives.clockStart = 300;
    MissionMap().objectives.count = 3;
    MissionMap().objectivesHeader = "Goals";
    for (int i = 0; i < 3; ++i) {
        MissionMap().objectiveTitles[i] = kObjectiveTitles[i];
        MissionMap().objectiveTexts[i] = kObjectiveTexts[i];
    }
    const char* const pageTexts[9] = {"Time", "Kills", "Score", "Now", "Best", "Now", "Best", "Now", "Best"};
    for (int i = 0; i < 9; ++i) world_.services.own().texts[210 + i] = pageTexts[i];

    world_.screenLayer->SetScreen(screen);
    world_.screenLayer->AddSprite(0, &back_);
    // Held by pointer, the bar can wait for the geometry, resources and screen set above; a plain
    // member would be built before this body ran.
    bar_ = std::make_unique<CockpitStatusBar>(3, &kept_);
    bar_->Arrange();

    status_.gunKind = 1;
    status_.rocketKind = 3;
    status_.rocketMode = 1;
    status_.life = 80;
    status_.targetImage = 1;
    status_.targetX = width_ / 2;
    status_.targetY = height_ / 2;
    status_.targetWidth = 30;
    status_.targetHeight = 20;
    status_.targetLife = 60;
    status_.targetLocked = 1;
    status_.aimingLine = 1;
    status_.light1 = 1;
    status_.ammunition[0] = 12;
    status_.clockSeconds = 75;
    status_.missionSeconds = 125;
    status_.bestTime = 13500;
    status_.kills = 4;
    status_.bestKills = 3;
    status_.score = 900;
    status_.bestScore = 1000;
    status_.missionTitle = "Fixture";
    status_.objective = 1;
}

CockpitScene::~CockpitScene()
{
    // The bar goes first, while the globals and screen it was set up with are still in place; left
    // to the member destructors it would outlive the resets below.
    bar_.reset();
    // world_ is declared before back_ and so is destroyed after it; without this the layer would
    // be left with a pointer to a dead sprite.
    world_.screenLayer->RemoveSprite(&back_, 0);
    world_.screenLayer->Unlock();
    world_.screenLayer->Lock();
    world_.screenLayer->SetScreen(&world_.screen);
    FreeSpeechTable();
    MissionMap().objectivesHeader = "";
    for (int i = 0; i < 3; ++i) MissionMap().objectiveTitles[i] = MissionMap().objectiveTexts[i] = nullptr;
    MissionMap().objectives = MapObjectives{};
    SetGamePalette(previousPalette_);
    ResetFrontend();
    GameGeometry().viewOriginX = GameGeometry().viewOriginY = 0;
    SetLowResGeometry();
    ResetPilots();
}

void CockpitScene::Draw()
{
    bar_->Update(status_);
    bar_->UpdateSmallMap(kPlayerX, kPlayerY, 0x40);
    world_.screenLayer->Unlock();
    world_.screenLayer->Lock();
}

void CockpitScene::Show()
{
    bar_->AddMessage(nullptr, nullptr, "First line", 500, 0);
    bar_->AddMessage(nullptr, "Unit", "second", 500, 1);
    bar_->RequestScreen(0, 1);
    Draw();
}

void CockpitScene::Flash()
{
    // Block 3 adds 72 to red and takes 48 from blue, so a base colour of 100, 100, 40 shows as
    // 172, 100, 0.
    bar_->AddDamageFlash(3);
    Draw();
}

void CockpitScene::OpenClockPage()
{
    bar_->RequestClock(1);
    Draw();
}

void CockpitScene::ReduceView(int32_t dx, int32_t dy)
{
    // Arrange takes no arguments, so the new origin must be in the shared geometry before it is
    // called. Nothing is drawn here; the change waits for the next Draw.
    GameGeometry().viewOriginX = dx;
    GameGeometry().viewOriginY = dy;
    back_.SetX(dx, 0);
    back_.SetY(dy, 0);
    bar_->Arrange();
}

std::vector<platform::PaletteEntry> CockpitScene::ShownColours() const
{
    std::vector<platform::PaletteEntry> out(256);
    const uint8_t* c = palette_->Current();
    for (size_t i = 0; i < out.size(); ++i) out[i] = {c[3 * i], c[3 * i + 1], c[3 * i + 2]};
    return out;
}

} // namespace testsupport
