/*
 * Keeps a sprite's place, size, visibility and pattern, and reports changes to the owning sprite
 * system, if there is one. Each sprite is a node in a doubly linked list headed by its pattern's
 * sprites field, so a pattern can reach the sprites showing it. The CSprite methods translate
 * between hot spot and top-left corner, then rely on SetPosition for moves, while alignment writes
 * the corner directly.
 */
#include "engine/vss/sprite.h"

#include "engine/system/fatal.h"
#include "engine/vss/vss_pattern.h"
#include "engine/vss/vss_system.h"

namespace {

const char kModule[] = ".\\vss\\vss_spr";

// Places one axis around its anchor for an alignment: 0 start, 1 centre,
// 2 end. endOffset is what the end alignment subtracts beyond the size.
void AlignAxis(uint8_t alignment, int32_t size, int32_t anchor, int32_t endOffset, bool startAtAnchor,
               int32_t* hot, int32_t* position)
{
    // With size 10 and anchor 100, centring gives hot spot 5 and position 96. An unlisted
    // alignment leaves both outputs untouched.
    switch (alignment) {
    case 0:
        *hot = 0;
        if (startAtAnchor) *position = anchor;
        break;
    case 1:
        *hot = static_cast<int32_t>(static_cast<uint32_t>(size) >> 1);
        *position = anchor - *hot + 1;
        break;
    case 2:
        *hot = size - 1;
        *position = anchor - size + endOffset;
        break;
    default:
        break;
    }
}

} // namespace

Sprite::Sprite(VSS_Pattern* newPattern, int32_t initialShowCounter, int32_t linkCapacity)
    : GridMember(linkCapacity), showCounter(initialShowCounter)
{
    if (newPattern) {
        newPattern->GetSize(&width, &height);
        pattern = newPattern;
        // The new sprite becomes the list head, so its patternPrev stays null; SetPattern
        // recognises the head by that.
        patternNext = newPattern->sprites;
        if (patternNext) patternNext->patternPrev = this;
        newPattern->sprites = this;
    }
}

Sprite::~Sprite()
{
    if (owner) FatalError("Sprite destruction within VSS!", kModule, __LINE__);
    // Unlinks the sprite so that its pattern's list keeps no pointer to a destroyed object.
    SetPattern(nullptr, 1);
}

void Sprite::UpdateGridRect()
{
    RectXYWH r = Rect();
    RectXYWH inside;
    // When ClipToGrid returns false, the unclipped rectangle is stored.
    if (owner && owner->ClipToGrid(r, &inside)) r = inside;
    rect = GridRect{r.x, r.y, r.w, r.h};
}

VSS_Pattern* Sprite::SetPattern(VSS_Pattern* newPattern, int keepSize)
{
    VSS_Pattern* old = pattern;
    // Setting the same pattern again neither refreshes the size nor redraws; UpdateSize does both.
    if (newPattern == old) return old;
    if (old) {
        if (patternPrev) {
            patternPrev->patternNext = patternNext;
        } else {
            old->sprites = patternNext;
        }
        if (patternNext) patternNext->patternPrev = patternPrev;
    }
    // Both links must be cleared after the old neighbours are joined and before the new list is
    // entered, or a stale patternPrev would make the new head look like an inner node.
    patternPrev = nullptr;
    patternNext = nullptr;
    pattern = newPattern;
    if (newPattern) {
        patternNext = newPattern->sprites;
        if (patternNext) patternNext->patternPrev = this;
        newPattern->sprites = this;
        if (!keepSize) newPattern->GetSize(&width, &height);
    }
    if (owner) owner->InvalidateSprite(this);
    return old;
}

void Sprite::SetPosition(int32_t newX, int32_t newY, int relative)
{
    if (relative) {
        // Added as unsigned because signed overflow is undefined in C++; the sum wraps instead.
        newX = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(newX));
        newY = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(newY));
    }
    if (newX == x && newY == y) return;
    x = newX;
    y = newY;
    if (owner) owner->InvalidateSprite(this);
}

void Sprite::UpdateSize()
{
    if (pattern) pattern->GetSize(&width, &height);
    if (owner) owner->InvalidateSprite(this);
}

void Sprite::InvalidateRect(const RectXYWH& part)
{
    if (owner) owner->AddDirtyRect(RectXYWH{x + part.x, y + part.y, part.w, part.h});
}

void Sprite::SetX(int32_t newX, int relative)
{
    if (relative) {
        SetPosition(newX, 0, 1);
    } else {
        SetPosition(newX, y, 0);
    }
}

void Sprite::SetY(int32_t newY, int relative)
{
    if (relative) {
        SetPosition(0, newY, 1);
    } else {
        SetPosition(x, newY, 0);
    }
}

void Sprite::GetPosition(int32_t* outX, int32_t* outY)
{
    *outX = x;
    *outY = y;
}

void Sprite::SetSize(int32_t newWidth, int32_t newHeight)
{
    width = newWidth;
    height = newHeight;
    if (owner) owner->InvalidateSprite(this);
}

int Sprite::Show()
{
    const int wasVisible = showCounter >= 0 ? 1 : 0;
    ++showCounter;
    // Calls nest: after two calls of Hide from 0 the counter is -2, and only the second Show
    // brings it to 0 and tells the owner.
    if (showCounter == 0 && owner) owner->MarkShown(this);
    return wasVisible;
}

int Sprite::Hide()
{
    const int wasVisible = showCounter >= 0 ? 1 : 0;
    --showCounter;
    if (showCounter == -1 && owner) owner->MarkHidden(this);
    return wasVisible;
}

int Sprite::IsHidden()
{
    return showCounter < 0 ? 1 : 0;
}

int32_t Sprite::GetPriority()
{
    return priority;
}

void CSprite::MoveTo(int32_t newX, int32_t newY, int relative)
{
    const int32_t oldX = x;
    const int32_t oldY = y;
    if (relative) {
        SetPosition(newX, newY, 1);
    } else {
        SetPosition(newX - hotX, newY - hotY, 0);
    }
    // Uses the displacement actually made, so relative and absolute moves share it: with x 10 and
    // hotX 5, an absolute move to 30 gives x 25 and shifts the anchor by 15.
    anchorX += x - oldX;
    anchorY += y - oldY;
}

void CSprite::SetX(int32_t newX, int relative)
{
    if (relative) {
        MoveTo(newX, 0, 1);
    } else {
        // Adding hotY cancels MoveTo's subtraction, leaving y unchanged.
        MoveTo(newX, y + hotY, 0);
    }
}

void CSprite::SetY(int32_t newY, int relative)
{
    if (relative) {
        MoveTo(0, newY, 1);
    } else {
        MoveTo(x + hotX, newY, 0);
    }
}

void CSprite::GetPosition(int32_t* outX, int32_t* outY)
{
    *outX = x + hotX;
    *outY = y + hotY;
}

void CSprite::UpdateSize()
{
    int32_t w = width;
    int32_t h = height;
    if (pattern) pattern->GetSize(&w, &h);
    // Start alignment resets the hot spot but keeps the position here, whereas SetAlignment moves
    // it to the anchor.
    AlignAxis(alignH, w, anchorX, 1, false, &hotX, &x);
    AlignAxis(alignV, h, anchorY, 1, false, &hotY, &y);
    width = w;
    height = h;
    if (owner) owner->InvalidateSprite(this);
}

void CSprite::SetAlignment(uint8_t horizontal, uint8_t vertical)
{
    if (horizontal != alignH) AlignAxis(horizontal, width, anchorX, 0, true, &hotX, &x);
    if (vertical != alignV) AlignAxis(vertical, height, anchorY, 0, true, &hotY, &y);
    alignH = horizontal;
    alignV = vertical;
}
