/*
 * Passes a pattern's changes on to the sprites in its list and unhooks them when the pattern is
 * destroyed. The loops that call into a sprite or its system read patternNext first, since the
 * link may change on the way.
 */
#include "engine/vss/vss_pattern.h"

#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"

void VSS_Pattern::UpdateSprites()
{
    for (Sprite* s = sprites; s;) {
        Sprite* next = s->patternNext;
        s->UpdateSize();
        s = next;
    }
}

void VSS_Pattern::UpdateSpritesRect(const RectXYWH& rect)
{
    for (Sprite* s = sprites; s;) {
        Sprite* next = s->patternNext;
        s->InvalidateRect(rect);
        s = next;
    }
}

void VSS_Pattern::RedrawSprites()
{
    int32_t w = 0;
    int32_t h = 0;
    GetSize(&w, &h);
    for (Sprite* s = sprites; s;) {
        Sprite* next = s->patternNext;
        if (VSS_System* system = s->owner) {
            const RectXYWH rect{s->recorded.x, s->recorded.y, w, h};
            // Set before AddDirtyRect, whose Unlock may start the update that reads coveredRect
            // and then empties it.
            system->coveredRect = rect;
            system->AddDirtyRect(rect);
        }
        s = next;
    }
}

VSS_Pattern::~VSS_Pattern()
{
    // Let go of the sprites still showing the pattern, then redraw them: they
    // show nothing until they are given another pattern.
    Sprite* first = sprites;
    sprites = nullptr;
    // All sprites lose the pattern before the first InvalidateSprite, which may start an update
    // that would otherwise draw with an object being destroyed.
    for (Sprite* s = first; s; s = s->patternNext) s->pattern = nullptr;
    for (Sprite* s = first; s;) {
        Sprite* next = s->patternNext;
        s->patternNext = s->patternPrev = nullptr;
        if (s->owner) s->owner->InvalidateSprite(s);
        s = next;
    }
}

void VSS_Pattern::Changed()
{
    UpdateSprites();
}
