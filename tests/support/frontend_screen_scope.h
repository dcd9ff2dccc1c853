// For the tests of the front end's full-screen screens: for the scope, a
// headless display as the primary surface, the game's palette system, the
// colour tables, a fresh front-end context and a recording sound system as
// the screens' sound.
#pragma once

#include "engine/vss/palette_system.h"
#include "platform/headless/headless_display.h"
#include "support/recording_sound_system.h"

namespace testsupport {

class FrontendScreenScope {
public:
    FrontendScreenScope();
    ~FrontendScreenScope();
    FrontendScreenScope(const FrontendScreenScope&) = delete;
    FrontendScreenScope& operator=(const FrontendScreenScope&) = delete;

    platform::HeadlessDisplay display;
    PaletteSystem palette;
    fixtures::RecordingSoundSystem sound;
};

} // namespace testsupport
