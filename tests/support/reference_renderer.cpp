/*
 * Repaints a whole frame from the sprite list without using any earlier picture: it filters the
 * list, sorts it, then clips and draws each sprite, so later ones land over earlier ones.
 */
#include "support/reference_renderer.h"

#include "engine/vss/sprite.h"
#include "engine/vss/vss_pattern.h"

#include <algorithm>

namespace testsupport {

std::vector<uint8_t> RenderFromScratch(const std::vector<Sprite*>& sprites, const VSS_System* system,
                                       const RectXYWH& clip, uint8_t fill)
{
    std::vector<uint8_t> frame(static_cast<size_t>(clip.w) * clip.h, fill);
    std::vector<Sprite*> shown;
    for (Sprite* s : sprites) {
        if (s->owner == system && !(s->flags & kSpriteRemoved) && s->showCounter >= 0 && s->pattern) {
            shown.push_back(s);
        }
    }
    std::sort(shown.begin(), shown.end(), [](const Sprite* a, const Sprite* b) {
        // Sequence breaks priority ties, because std::sort does not keep equal elements in order.
        return a->priority != b->priority ? a->priority < b->priority : a->sequence < b->sequence;
    });
    for (Sprite* s : shown) {
        RectXYWH piece;
        if (!IntersectRects(s->Rect(), clip, &piece)) continue;
        // With clip at (10, 20), width 100, a piece at (15, 22) starts at byte 2 * 100 + 5 = 205.
        uint8_t* dst = frame.data() + static_cast<size_t>(piece.y - clip.y) * clip.w + (piece.x - clip.x);
        s->pattern->Draw(RectXYWH{piece.x - s->x, piece.y - s->y, piece.w, piece.h}, dst, clip.w);
    }
    return frame;
}

} // namespace testsupport
