// The 8-bit display: one primary surface whose pitch equals its width, and a
// 256-entry palette. The game thread draws; the backend presents.
#pragma once

#include <cstdint>

namespace platform {

struct PaletteEntry {
    uint8_t r, g, b;
};

class Display {
public:
    virtual ~Display() = default;

    // Sets a logical 8-bit mode (640x480, 320x240 or 320x200); false when the
    // backend cannot give it.
    virtual bool SetMode(int width, int height) = 0;
    virtual bool HasMode(int width, int height) const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Locks the primary surface for drawing: Width() * Height() bytes, rows of
    // Width() bytes. nullptr when it cannot be locked.
    virtual uint8_t* Lock() = 0;
    // Unlocks and hands the frame over to be presented.
    virtual void Unlock() = 0;

    // Sets count entries from first; the frame is presented again.
    virtual void SetPalette(int first, int count, const PaletteEntry* entries) = 0;
    virtual void GetPalette(PaletteEntry out[256]) const = 0;
};

// The display of the running backend (installed at start-up).
Display* GetDisplay();
void SetDisplay(Display* display);

} // namespace platform
