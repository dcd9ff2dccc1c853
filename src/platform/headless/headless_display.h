// A display that keeps its frames in memory, for tests.
#pragma once

#include "platform/display.h"

#include <mutex>
#include <vector>

namespace platform {

class HeadlessDisplay : public Display {
public:
    bool SetMode(int width, int height) override;
    bool HasMode(int width, int height) const override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    uint8_t* Lock() override;
    void Unlock() override;
    void SetPalette(int first, int count, const PaletteEntry* entries) override;
    void GetPalette(PaletteEntry out[256]) const override;

    // What a viewer would see: the last unlocked frame and the palette.
    std::vector<uint8_t> Frame() const;
    int PresentCount() const;
    void SetLockFails(bool fails) { lockFails_ = fails; }
    void SetModeFails(bool fails) { modeFails_ = fails; }

private:
    mutable std::mutex mutex_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> surface_;
    std::vector<uint8_t> presented_;
    PaletteEntry palette_[256] = {};
    int presents_ = 0;
    bool lockFails_ = false;
    bool modeFails_ = false;
};

} // namespace platform
