// The SDL backend's display: the game thread draws into the 8-bit primary
// surface; the main thread presents the last unlocked frame through the
// palette, scaled by a whole number and centred in the window.
#pragma once

#include "platform/display.h"

#include <SDL.h>

#include <mutex>
#include <vector>

namespace platform {

class SdlDisplay : public Display {
public:
    // requestPresent is called (on the drawing thread) whenever the picture
    // changed; the owner then calls Present on the main thread.
    using PresentRequest = void (*)(void* context);
    SdlDisplay(PresentRequest requestPresent, void* context);
    ~SdlDisplay() override;

    bool SetMode(int width, int height) override;
    bool HasMode(int width, int height) const override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    uint8_t* Lock() override;
    void Unlock() override;
    void SetPalette(int first, int count, const PaletteEntry* entries) override;
    void GetPalette(PaletteEntry out[256]) const override;

    // Main thread: draws the last frame into the renderer and shows it.
    void Present(SDL_Renderer* renderer);
    // Main thread: forgets the texture (the renderer was reset or is going).
    void DropTexture();

    // The whole-number scale and the placement of a width x height frame in
    // an output of outWidth x outHeight pixels.
    static SDL_Rect Placement(int width, int height, int outWidth, int outHeight);

private:
    PresentRequest requestPresent_;
    void* context_;

    mutable std::mutex mutex_;
    int width_ = 0; // written under mutex_ by the drawing thread
    int height_ = 0;
    std::vector<uint8_t> surface_; // the drawing thread's
    std::vector<uint8_t> frame_;   // the last unlocked frame
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    PaletteEntry palette_[256] = {};

    // Main thread only.
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    std::vector<uint32_t> pixels_;
};

} // namespace platform
