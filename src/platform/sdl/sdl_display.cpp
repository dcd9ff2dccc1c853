/*
 * Passes 8-bit frames from a drawing thread to the main thread. Drawing goes into surface_ without
 * a lock, and Unlock copies the result to frame_ under the mutex and requests a present. Present
 * turns frame_ into 32-bit pixels through the current palette, then uploads and shows them. The
 * mutex guards frame_, its size and the palette, while the texture and pixels_ belong to the main
 * thread.
 */
#include "platform/sdl/sdl_display.h"

#include <algorithm>

namespace platform {

SdlDisplay::SdlDisplay(PresentRequest requestPresent, void* context)
    : requestPresent_(requestPresent), context_(context)
{
}

SdlDisplay::~SdlDisplay() { DropTexture(); }

bool SdlDisplay::HasMode(int width, int height) const
{
    return (width == 640 && height == 480) || (width == 320 && height == 240) || (width == 320 && height == 200);
}

bool SdlDisplay::SetMode(int width, int height)
{
    if (!HasMode(width, height)) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        width_ = width;
        height_ = height;
        surface_.assign(static_cast<size_t>(width) * height, 0);
        // The cleared frame and its size change together under the lock, so Present never reads an
        // old frame with new dimensions.
        frame_ = surface_;
        frameWidth_ = width;
        frameHeight_ = height;
    }
    if (requestPresent_) requestPresent_(context_);
    return true;
}

uint8_t* SdlDisplay::Lock()
{
    // Null until the first successful SetMode. A later SetMode may move the pixels, so a pointer
    // from an earlier Lock must not be kept across it.
    if (surface_.empty()) return nullptr;
    return surface_.data();
}

void SdlDisplay::Unlock()
{
    if (surface_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frame_ = surface_;
        frameWidth_ = width_;
        frameHeight_ = height_;
    }
    if (requestPresent_) requestPresent_(context_);
}

void SdlDisplay::SetPalette(int first, int count, const PaletteEntry* entries)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int i = 0; i < count; ++i) {
            int idx = first + i;
            // Entries outside the table are skipped: first 250 with count 10 sets 250 to 255 and
            // ignores the last four.
            if (idx >= 0 && idx < 256) palette_[idx] = entries[i];
        }
    }
    // Frames hold palette indices, so new colours alter the picture even when nothing was drawn.
    if (requestPresent_) requestPresent_(context_);
}

void SdlDisplay::GetPalette(PaletteEntry out[256]) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::copy(palette_, palette_ + 256, out);
}

SDL_Rect SdlDisplay::Placement(int width, int height, int outWidth, int outHeight)
{
    int scale = 1;
    // A 640 x 480 frame in 1920 x 1080 gets min(3, 2) = 2, so 1280 x 960 at 320, 60. In an output
    // smaller than the frame the scale stays 1 and the offsets turn negative, which crops the
    // edges evenly.
    if (width > 0 && height > 0) scale = std::max(1, std::min(outWidth / width, outHeight / height));
    SDL_Rect r;
    r.w = width * scale;
    r.h = height * scale;
    r.x = (outWidth - r.w) / 2;
    r.y = (outHeight - r.h) / 2;
    return r;
}

void SdlDisplay::DropTexture()
{
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
}

void SdlDisplay::Present(SDL_Renderer* renderer)
{
    if (!renderer) return;
    int w, h;
    {
        // Only the conversion needs the lock; the slower SDL calls come after it, so they do not
        // hold up the drawing thread.
        std::lock_guard<std::mutex> lock(mutex_);
        w = frameWidth_;
        h = frameHeight_;
        pixels_.resize(static_cast<size_t>(w) * h);
        uint32_t lut[256];
        for (int i = 0; i < 256; ++i)
            lut[i] = 0xFF000000u | (uint32_t{palette_[i].r} << 16) | (uint32_t{palette_[i].g} << 8) | palette_[i].b;
        for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = lut[frame_[i]];
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Before the first mode is set the size is 0 and only the black background is shown.
    if (w > 0 && h > 0) {
        // The texture is reused while the frame size stays the same. If creating it fails,
        // texture_ stays null and the next Present tries again.
        if (!texture_ || textureWidth_ != w || textureHeight_ != h) {
            DropTexture();
            texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            textureWidth_ = w;
            textureHeight_ = h;
        }
        if (texture_) {
            SDL_UpdateTexture(texture_, nullptr, pixels_.data(), w * 4);
            int outW = 0, outH = 0;
            SDL_GetRendererOutputSize(renderer, &outW, &outH);
            SDL_Rect dst = Placement(w, h, outW, outH);
            SDL_RenderCopy(renderer, texture_, nullptr, &dst);
        }
    }
    SDL_RenderPresent(renderer);
}

} // namespace platform
