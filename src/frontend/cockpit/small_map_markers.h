// `VMap`: the coloured dots the game's objects put on the rotating small map,
// in the small-map layer at small-map pixels (world pixels / the map's
// divisor). Slots are reused from the lowest; a high-water mark bounds the
// search. The status bar keeps one of 64.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CSprite;
class SolidPattern;
class VSS_System;

inline constexpr int32_t kMarkerPriority = 0x100;

class VMap {
public:
    // high: the 640 x 480 dot sizes. layer: the small-map layer (none: the
    // markers are kept but not shown).
    VMap(int32_t capacity, bool high, VSS_System* layer, int32_t divisor);
    virtual ~VMap();
    VMap(const VMap&) = delete;
    VMap& operator=(const VMap&) = delete;

    // The slot, or -1 when every slot is taken. A colour outside 0..3 is 0.
    int32_t AddMarker(int32_t colour, int32_t x, int32_t y);
    // -1, a slot out of range or an empty one does nothing.
    void RemoveMarker(int32_t slot);
    // The same slots; world pixels.
    void MoveMarker(int32_t slot, int32_t x, int32_t y);

    int32_t HighWaterMark() const { return mark_; }
    CSprite* Marker(int32_t slot) const { return markers_[static_cast<size_t>(slot)]; }

private:
    int32_t capacity_;
    int32_t mark_ = 0;
    int32_t divisor_;
    VSS_System* layer_;
    std::unique_ptr<SolidPattern> patterns_[4];
    std::vector<CSprite*> markers_;
};
