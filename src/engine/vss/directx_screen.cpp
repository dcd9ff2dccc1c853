/*
 * Sets the display mode and copies areas of the back buffer onto the display's surface. The mode
 * lives in a record shared by the screens, so a screen asking for the mode already set takes over
 * the surface without a mode change. Within a frame the first area presented locks the surface,
 * later ones reuse that lock, and ending the frame releases it. SetMode has to come first, since
 * without a primary surface no lock succeeds.
 */
#include "engine/vss/directx_screen.h"

#include "engine/system/fatal.h"
#include "engine/vss/blitters.h"

#include <algorithm>
#include <cstring>

namespace {

const char kModule[] = ".\\vss\\win\\vscr_win";

DisplayScreenState g_displayState;

// Clears the whole primary surface to colour 0 (a lock that fails clears
// nothing).
void BlankSurface(platform::Display* display, uint8_t* lockedPixels)
{
    // A caller that already holds the lock passes its pixels, which avoids a second lock. The
    // surface is unlocked here in both cases, so such a caller must clear its own flag afterwards.
    uint8_t* pixels = lockedPixels ? lockedPixels : display->Lock();
    if (!pixels) return;
    std::memset(pixels, 0, static_cast<size_t>(display->Width()) * static_cast<size_t>(display->Height()));
    display->Unlock();
}

} // namespace

DisplayScreenState& GetDisplayScreenState()
{
    return g_displayState;
}

void ResetDisplayScreenState()
{
    g_displayState = DisplayScreenState{};
}

DirectXScreen::DirectXScreen(PaletteSystem* palette) : palette_(palette) {}

DirectXScreen::~DirectXScreen()
{
    if (primary_) {
        BlankSurface(primary_, locked_ ? surfacePixels_ : nullptr);
        locked_ = false;
    }
}

void DirectXScreen::SetMode(int32_t width, int32_t height, int32_t depth, int32_t fullscreen)
{
    DisplayScreenState& s = g_displayState;
    platform::Display* display = platform::GetDisplay();
    // A display that went away (the shell released it) takes its mode along.
    if (s.primary != display) s = DisplayScreenState{};
    // The test of the primary keeps a freshly cleared record from matching a request made of
    // zeros.
    if (width == s.modeWidth && height == s.modeHeight && depth == s.modeDepth && fullscreen == s.fullScreen &&
        s.primary) {
        // The same mode again: keep the surface, only clear it.
        BlankSurface(s.primary, nullptr);
    } else {
        if (!fullscreen) {
            // There is no windowed mode: the display stays as it is.
            FatalError("Windowed in release!", kModule, __LINE__);
        }
        // The primary stays null while the mode changes. The palette is released before the switch
        // and created again on the display after it.
        s.primary = nullptr;
        if (palette_) palette_->ReleaseDDPalette();
        if (!display || depth != 8 || !display->SetMode(width, height)) {
            FatalError("Could not set mode!", kModule, __LINE__);
        }
        s.windowRect = {0, 0, display->Width(), display->Height()};
        s.primary = display;
        BlankSurface(display, nullptr);
        if (palette_) palette_->CreateDDPalette(display);
        s.modeWidth = width;
        s.modeHeight = height;
        s.modeDepth = depth;
        s.fullScreen = fullscreen;
    }
    locked_ = false;
    primary_ = s.primary;
    modeWidth_ = s.modeWidth;
    modeHeight_ = s.modeHeight;
    modeDepth_ = s.modeDepth;
    this->width = s.modeWidth;
    this->height = s.modeHeight;
    // One byte per pixel plus 1,024: 640 x 480 asks for 308,224.
    SetBuffer(static_cast<uint32_t>(s.modeWidth) * static_cast<uint32_t>(s.modeHeight) + 1024);
    fullScreen_ = s.fullScreen;
}

void DirectXScreen::SetVesaMode(int32_t modeNumber, int32_t fullscreen)
{
    int32_t w = 0, h = 0;
    switch (modeNumber) {
    case 0x100: w = 640; h = 400; break;
    case 0x101: w = 640; h = 480; break;
    case 0x103: w = 800; h = 600; break;
    case 0x105: w = 1024; h = 768; break;
    default: break;
    }
    SetMode(w, h, 8, fullscreen);
    this->width = modeWidth_;
    this->height = modeHeight_;
}

bool DirectXScreen::LockPrimary()
{
    if (!primary_) return false;
    uint8_t* pixels = primary_->Lock();
    if (!pixels) return false;
    // The members change after the lock has succeeded, so a failure leaves them as they were. The
    // pitch equals the width because a pixel is one byte.
    surfacePixels_ = pixels;
    surfacePitch_ = primary_->Width();
    locked_ = true;
    return true;
}

void DirectXScreen::PresentArea(const ScreenArea& area)
{
    if (!area.pixels) return;
    if (!locked_ && !LockPrimary()) {
        // The area cannot be shown now; the next frame is drawn whole.
        RequestFullRedraw();
        return;
    }
    // Only the part that lies on the surface is copied.
    int64_t left = std::max<int64_t>(area.left, 0);
    // Area edges are inclusive, hence the - 1 here and the + 1 in the copied size. An area from -4
    // to 9 is cut to 0 to 9: the source starts 4 bytes into its row and 10 columns are copied.
    int64_t top = std::max<int64_t>(area.top, 0);
    int64_t right = std::min<int64_t>(area.right, int64_t{primary_->Width()} - 1);
    int64_t bottom = std::min<int64_t>(area.bottom, int64_t{primary_->Height()} - 1);
    if (right < left || bottom < top) return;
    const uint8_t* src = area.pixels + (top - area.top) * area.pitch + (left - area.left);
    uint8_t* dst = surfacePixels_ + top * surfacePitch_ + left;
    BlitOpaque(src, area.pitch, dst, surfacePitch_, static_cast<int32_t>(right - left + 1),
               static_cast<int32_t>(bottom - top + 1));
}

void DirectXScreen::EndFrame()
{
    // A frame that presented nothing may hold no lock, so there is nothing to release.
    if (locked_) primary_->Unlock();
    locked_ = false;
    used_ = 0;
}

uint8_t* DirectXScreen::LockSurface(int32_t* pitch)
{
    // A lock already held is handed out again, not nested: one UnlockSurface ends it, even if
    // PresentArea took it.
    if (locked_ || LockPrimary()) {
        *pitch = surfacePitch_;
        return surfacePixels_;
    }
    *pitch = 0;
    return nullptr;
}

void DirectXScreen::UnlockSurface()
{
    if (locked_) primary_->Unlock();
    locked_ = false;
}
