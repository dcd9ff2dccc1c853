// A fixture cockpit over a plain background at 320 x 240 or 640 x 480, for
// the headless golden frames and the real-window screenshots: the status bar
// of the fixture resources (only the resolution's own names), a palette of
// eight blocks each tinted apart so a damage flash shows on screen, screens
// on, a locked target and two messages. The scene sets the resolution, the
// pilot, the front end and the game palette, and puts them back when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/vss/game_patterns.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/sprite.h"
#include "frontend/cockpit/status_bar.h"
#include "game/kept_map_data.h"
#include "platform/display.h"
#include "support/fixture_world.h"
#include "world/objects/hud_status.h"

namespace testsupport {

class CockpitScene {
public:
    static constexpr uint8_t kBackground = 0x08;
    // Where the player is on the map (16.16 map pixels), so where the
    // pointer stands over the small-map picture.
    static constexpr int32_t kPlayerX = 30 << 16, kPlayerY = 20 << 16;
    // FrameChecksum of the whole screen, [0] at 320 x 240, [1] at 640 x 480.
    static constexpr uint32_t kCockpitChecksum[2] = {0x16e3b7ec, 0x2b479713};
    static constexpr uint32_t kClockPageChecksum[2] = {0xeb53af60, 0xfb9a68a8};

    // screen: where the scene is drawn; palette: the one the display shows
    // (it becomes the game palette and takes the scene's source).
    CockpitScene(VSS_Screen* screen, PaletteSystem* palette, bool high);
    ~CockpitScene();
    CockpitScene(const CockpitScene&) = delete;
    CockpitScene& operator=(const CockpitScene&) = delete;

    // The cockpit as described above, drawn.
    void Show();
    // A damage flash of 3: the palette shows block 3; the frame is unchanged.
    void Flash();
    // Opens the mission clock page over the cockpit and draws it.
    void OpenClockPage();
    // Moves the view's origin (a reduced view: dx, dy below 0) and places the
    // background and the bar again; the screen's own origin is the caller's.
    void ReduceView(int32_t dx, int32_t dy);

    // The 256 colours the palette shows now.
    std::vector<platform::PaletteEntry> ShownColours() const;
    CockpitStatusBar& bar() { return *bar_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    struct Background : SolidPattern {
        Background(int32_t w, int32_t h);
    };
    void Draw();

    int32_t width_, height_;
    PaletteSystem* palette_;
    PaletteSystem* previousPalette_ = nullptr;
    worldtest::FixtureWorld world_;
    HudStatus status_{};
    KeptMapData kept_;
    Background background_;
    Sprite back_{&background_, 0, 4};
    std::unique_ptr<CockpitStatusBar> bar_;
};

} // namespace testsupport
