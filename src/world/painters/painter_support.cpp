/*
 * Creates, shows, places and deletes sprites for the painters, and converts world points and
 * altitudes to offsets they can use. A new sprite belongs to no system until the caller adds it,
 * and DropSprite handles both cases.
 */
#include "world/painters/painter_support.h"

#include "engine/vos/geometry.h"
#include "engine/vss/rotate_screen.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"

#include <cstring>

namespace {

constexpr int32_t kParkX = -4000;
constexpr int32_t kParkY = 0;
constexpr int32_t kSpriteCells = 4;

} // namespace

CSprite* MakePainterSprite(VSS_Pattern* pattern, bool show)
{
    auto* sprite = new CSprite(pattern, -1, kSpriteCells);
    sprite->SetAlignment(1, 1);
    // Relative, so that the anchor follows the corner.
    sprite->MoveTo(kParkX - sprite->x, kParkY - sprite->y, 1);
    if (show) sprite->Show();
    return sprite;
}

void SetSpriteVisible(CSprite* sprite, bool visible)
{
    if (!sprite) return;
    // Visibility depends on a show counter, so the loops repeat until the state really flips; one
    // call might not be enough.
    const bool hidden = sprite->IsHidden() != 0;
    if (visible && hidden) {
        while (sprite->IsHidden()) sprite->Show();
    } else if (!visible && !hidden) {
        while (!sprite->IsHidden()) sprite->Hide();
    }
}

void DropSprite(CSprite*& sprite)
{
    if (!sprite) return;
    // A sprite in a system must leave through its owner; a loose one is deleted directly.
    if (sprite->owner) {
        sprite->owner->RemoveSprite(sprite, 1);
    } else {
        delete sprite;
    }
    // The caller's pointer is cleared too, so a second call does nothing.
    sprite = nullptr;
}

void WorldToScreenPixel(const SattView* view, Fixed x, Fixed y, int32_t* outX, int32_t* outY)
{
    Fixed sx = x;
    Fixed sy = y;
    // Without a view or a rotated screen, the world coordinates are only rounded.
    if (view && view->rotateScreen) view->rotateScreen->WorldToScreen(x, y, &sx, &sy);
    RotateScreen::RoundToPixels(&sx, &sy);
    *outX = sx;
    *outY = sy;
}

void ShadowOffsetOf(Fixed altitude, Fixed* outX, Fixed* outY)
{
    *outX = MulShift(altitude, Cosine(32), 16);
    *outY = WrapNeg(MulShift(altitude, Sine(32), 16));
}

void CopyPainterName(char* destination, size_t size, const char* name)
{
    if (size == 0) return;
    size_t n = 0;
    if (name) {
        while (n + 1 < size && name[n] != '\0') ++n;
        std::memcpy(destination, name, n);
    }
    // Fills the whole tail with zeros, which also ends the string: "ab" in 5 bytes leaves three
    // zeros. A null name gives an empty string.
    std::memset(destination + n, 0, size - n);
}

VStatusBar* MissionStatusBar() { return CurrentMission().statusBar; }
