/*
 * Keeps a fixed number of dot sprites in numbered slots, which callers add, move and remove by
 * slot. All dots of a colour share one pattern, so the patterns must outlast the sprites; the
 * destructor empties the slots before the members are destroyed.
 */
#include "frontend/cockpit/small_map_markers.h"

#include "engine/vss/game_patterns.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"

namespace {
constexpr uint8_t kMarkerColours[4] = {0xEB, 0xE5, 0xEC, 0xFF};
}

VMap::VMap(int32_t capacity, bool high, VSS_System* layer, int32_t divisor)
    : capacity_(capacity), divisor_(divisor != 0 ? divisor : 1), layer_(layer),
      markers_(static_cast<size_t>(capacity), nullptr)
{
    for (int i = 0; i < 4; ++i) {
        patterns_[i] = std::make_unique<SolidPattern>();
        patterns_[i]->colour = kMarkerColours[i] * 0x01010101u;
        // Colour 3 is 3 x 3 in both sizes.
        const int32_t side = high || i == 3 ? 3 : 2;
        patterns_[i]->width = side;
        patterns_[i]->height = side;
    }
}

VMap::~VMap()
{
    for (CSprite*& s : markers_) {
        if (!s) continue;
        if (layer_) {
            layer_->RemoveSprite(s, 1);
        } else {
            delete s;
        }
        s = nullptr;
    }
}

int32_t VMap::AddMarker(int32_t colour, int32_t x, int32_t y)
{
    if (colour < 0 || colour > 3) colour = 0;
    // Slots below mark_ are searched first: with 0 and 2 taken and mark_ at 3, the new marker gets
    // 1. Only a full run raises mark_, up to capacity_.
    int32_t slot = 0;
    while (slot < mark_ && markers_[static_cast<size_t>(slot)]) ++slot;
    if (slot == mark_) {
        if (mark_ == capacity_) return -1;
        ++mark_;
    }
    auto* s = new CSprite(patterns_[colour].get(), -1, 4);
    s->SetAlignment(1, 1);
    if (layer_) layer_->AddSprite(kMarkerPriority, s);
    s->MoveTo(x / divisor_, y / divisor_, 0);
    s->Show();
    markers_[static_cast<size_t>(slot)] = s;
    return slot;
}

void VMap::RemoveMarker(int32_t slot)
{
    if (slot < 0 || slot >= capacity_ || !markers_[static_cast<size_t>(slot)]) return;
    // Falls by one only; empty slots left below are found again by AddMarker's search.
    if (slot == mark_ - 1) --mark_;
    CSprite*& s = markers_[static_cast<size_t>(slot)];
    if (layer_) {
        layer_->RemoveSprite(s, 1);
    } else {
        delete s;
    }
    s = nullptr;
}

void VMap::MoveMarker(int32_t slot, int32_t x, int32_t y)
{
    if (slot < 0 || slot >= capacity_ || !markers_[static_cast<size_t>(slot)]) return;
    markers_[static_cast<size_t>(slot)]->MoveTo(x / divisor_, y / divisor_, 0);
}
