// A help tip with its wedge over a 640 x 480 screen, for the headless and the
// real-window tests: the fonts and the grey colour tables, a background of
// colour 40, and a window whose one tip (kind 0: a box with a frame, a text
// and a wedge up to a target) is on screen after Show.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/vss/game_patterns.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "frontend/cockpit/online_helper.h"
#include "support/resource_fixture.h"

namespace testsupport {

class HelpTipScene {
public:
    static constexpr uint8_t kBackground = 40;
    // FrameChecksum of the whole screen with the tip shown.
    static constexpr uint32_t kShownFrameChecksum = 0xf366b475;

    explicit HelpTipScene(VSS_Screen* screen);
    ~HelpTipScene();

    // Shows the tip and updates the screen.
    void Show();
    OnlineHelper& help() { return *help_; }

private:
    struct Background : SolidPattern {
        Background();
    };
    vorn::test::ResourceEngine engine_;
    VSS_System sprites_{{0, 0, 10, 8}, 6, 64, 40};
    Background background_;
    Sprite back_{&background_, 0, 4};
    std::unique_ptr<OnlineHelper> help_;
};

} // namespace testsupport
