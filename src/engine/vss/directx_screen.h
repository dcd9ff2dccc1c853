// Screens that present their back buffer's areas on the display, copied
// opaquely onto its locked primary surface.
#pragma once

#include "engine/vss/memory_screen.h"
#include "engine/vss/palette_system.h"
#include "platform/display.h"

#include <cstdint>

// The display state shared by every display screen of the run.
struct DisplayScreenState {
    int32_t modeWidth = 0;
    int32_t modeHeight = 0;
    int32_t modeDepth = 0;
    int32_t fullScreen = 0;
    // The display whose mode was set: our primary surface; null until then.
    platform::Display* primary = nullptr;
    RectLTRB windowRect; // (0, 0, screen width, screen height)
};
DisplayScreenState& GetDisplayScreenState();
// Forgets the mode and the primary surface (tests; the shell at its end).
void ResetDisplayScreenState();

class DirectXScreen : public MemoryScreen {
public:
    explicit DirectXScreen(PaletteSystem* palette);
    // Blanks the display when it has a primary surface.
    ~DirectXScreen() override;

    // Puts the display into width x height x depth; only full screen exists.
    void SetMode(int32_t width, int32_t height, int32_t depth, int32_t fullscreen);
    // 0x100 640x400, 0x101 640x480, 0x103 800x600, 0x105 1024x768, else 0x0.
    void SetVesaMode(int32_t modeNumber, int32_t fullscreen);

    void EndFrame() override;
    void PresentArea(const ScreenArea& area) override;

    // Straight access to the display for the movie players: null (pitch 0)
    // when the surface cannot be locked.
    uint8_t* LockSurface(int32_t* pitch);
    void UnlockSurface();

    bool Locked() const { return locked_; }
    int32_t ModeWidth() const { return modeWidth_; }
    int32_t ModeHeight() const { return modeHeight_; }
    int32_t ModeDepth() const { return modeDepth_; }
    int32_t FullScreen() const { return fullScreen_; }
    PaletteSystem* Palette() const { return palette_; }

protected:
    bool locked_ = false;
    uint8_t* surfacePixels_ = nullptr;
    int32_t surfacePitch_ = 0;
    platform::Display* primary_ = nullptr;
    PaletteSystem* palette_ = nullptr;
    int32_t fullScreen_ = 0;
    int32_t modeWidth_ = 0;
    int32_t modeHeight_ = 0;
    int32_t modeDepth_ = 0;

private:
    bool LockPrimary();
};
