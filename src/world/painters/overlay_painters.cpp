/*
 * Puts labels, life bars, animated sprites and bonus pictures at world positions on the screen
 * layer, reading the position afresh whenever one is placed. OnInsert builds the sprites and takes
 * the frame counter as the starting clock; Paint then moves a countdown or an animation on by the
 * steps counted since, so timing does not depend on how often painting happens. The label and the
 * bar are visible only while their countdown runs, whereas the other two are shown from insertion
 * to removal. OnRemove deletes the sprites before the patterns they draw from are freed or closed.
 */
#include "world/painters/overlay_painters.h"

#include "engine/vos/geometry.h"
#include "engine/vos/vos_system.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "world/core/mission_world.h"
#include "world/core/object_messages.h"
#include "world/core/satt_view.h"
#include "world/core/world_services.h"
#include "world/painters/painter_support.h"

#include <cstdio>

namespace {

constexpr int32_t kOverlayPriority = 0x61000;
constexpr uint8_t kShadowLevel = 0x30;
constexpr int32_t kIdleBarWidth = 20;
constexpr int32_t kIdleBarLift = 2;
constexpr int32_t kFlashPicture = 256;
constexpr Fixed kOutOfSight = static_cast<Fixed>(0xFD000000u);

// The steps since the last paint; the clock takes the counter.
uint32_t StepsSince(uint32_t* lastClock)
{
    const uint32_t now = FrameCounter();
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFFE to 5 gives 7.
    const uint32_t elapsed = now - *lastClock;
    *lastClock = now;
    return elapsed;
}

// The countdown after elapsed steps, held at 0.
int32_t CountDown(int32_t countdown, uint32_t elapsed)
{
    if (countdown <= 0) return 0;
    // 64 bits keep the sign when elapsed exceeds the countdown: 10 less 25 is -15 and becomes 0,
    // not a huge unsigned number.
    const int64_t left = int64_t{countdown} - elapsed;
    return left > 0 ? static_cast<int32_t>(left) : 0;
}

// The object's place and heading (OM_GET_TARGET).
void TargetOf(VOSObject* object, int32_t target[3])
{
    // Zeroed first, so a null object, or one that leaves the array alone, yields the world origin
    // and heading 0.
    target[0] = target[1] = target[2] = 0;
    if (object) object->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target));
}

Fixed ScaleRound(int32_t value, Fixed scale)
{
    // Adding half before the shift rounds to nearest: 5 at scale 0x8000 (one half) is 2.5 and
    // gives 3.
    return static_cast<int32_t>((static_cast<int64_t>(value) * scale + kFixedHalf) >> 16);
}

} // namespace

// TextPainter

TextPainter::TextPainter(SattView* newView, Font* newFont, VOSObject* newObject)
    : Painter(newView), view(newView), object(newObject), font(newFont)
{
}

void TextPainter::SetText(const char* newText)
{
    // Only the copy is touched, so this also works before OnInsert has made the picture.
    CopyPainterName(text, sizeof text, newText);
    textChanged = 1;
}

void TextPainter::OnInsert()
{
    textPicture = new TextPattern();
    textPicture->Init(font);
    textPicture->SetText(text);
    textChanged = 0;
    sprite = MakePainterSprite(textPicture, false);
    view->screenLayer->AddSprite(kOverlayPriority, sprite);
    // A ShowFor made before insertion is lost here; call it afterwards.
    countdown = 0;
    lastClock = FrameCounter();
}

void TextPainter::Paint()
{
    const uint32_t elapsed = StepsSince(&lastClock);
    // A second paint within the same step changes nothing, so new text or a new countdown waits
    // for the counter to move.
    if (elapsed == 0) return;
    countdown = CountDown(countdown, elapsed);
    if (countdown <= 0) {
        SetSpriteVisible(sprite, false);
        return;
    }
    SetSpriteVisible(sprite, true);
    // The flag stays set while the label is hidden, so several SetText calls in that time cost one
    // rendering.
    if (textChanged) {
        textPicture->SetText(text);
        textChanged = 0;
    }
    int32_t target[3];
    TargetOf(object, target);
    int32_t sx = 0;
    int32_t sy = 0;
    WorldToScreenPixel(view, target[0], target[1], &sx, &sy);
    sprite->MoveTo(sx, sy, 0);
}

void TextPainter::OnRemove()
{
    DropSprite(sprite);
    delete textPicture;
    textPicture = nullptr;
}

// LifeBarPainter

int32_t LifeBarPercent(Fixed maximum, Fixed health)
{
    const int32_t whole = FixedRound(maximum);
    if (whole == 0) return 0;
    // This is 16.16 percent per unit of health. For health 2 of 3 it is 2184533; doubled, plus
    // half, then shifted it gives 67. The rounding also makes up for the truncated division, so 3
    // of 3 still gives 100.
    const int64_t perUnit = DivTrunc(0x640000, whole);
    const int64_t percent = (perUnit * FixedRound(health) + kFixedHalf) >> 16;
    return percent < 0 ? 0 : percent > 100 ? 100 : static_cast<int32_t>(percent);
}

LifeBarPainter::LifeBarPainter(SattView* newView, VOSObject* newObject)
    : Painter(newView), view(newView), object(newObject)
{
}

void LifeBarPainter::OnInsert()
{
    sprite = MakePainterSprite(&bar, false);
    view->screenLayer->AddSprite(kOverlayPriority, sprite);
    // The bar gets its size before its first paint. Unlike the label, the countdown is not reset,
    // so a ShowFor made before insertion still counts.
    HandleMessage(1, 0);
    lastClock = FrameCounter();
}

intptr_t LifeBarPainter::HandleMessage(int32_t code, intptr_t)
{
    if (code != 1) return 0;
    int32_t width = kIdleBarWidth;
    int32_t liftValue = kIdleBarLift;
    if (active) {
        // An object that leaves the pair at zero gives width 0, thickness 1 and lift 3.
        int32_t pair[2] = {};
        if (object) object->HandleMessage(OM_GET_ORP_PAIR, reinterpret_cast<intptr_t>(pair));
        width = ScaleRound(pair[0], view->worldScale);
        liftValue = ScaleRound(pair[1], view->worldScale);
    }
    // The thickness is 1 up to 10, and 2 from 20 on. A liftValue of 20 thus gives thickness 2 and
    // lift 10 + 2 + 2 = 14.
    const int32_t thickness = liftValue <= 10 ? 1 : liftValue <= 20 ? liftValue / 10 : 2;
    bar.SetSize(width, thickness);
    barWidth = width;
    lift = liftValue / 2 + thickness + 2;
    return 1;
}

void LifeBarPainter::Remove()
{
    // Once this is cleared, neither Paint nor message 1 queries the object any more, even if they
    // run during the base class's removal.
    active = 0;
    Painter::Remove();
}

void LifeBarPainter::Paint()
{
    const uint32_t elapsed = StepsSince(&lastClock);
    if (elapsed == 0) return;
    countdown = CountDown(countdown, elapsed);
    if (countdown <= 0 || !active) {
        SetSpriteVisible(sprite, false);
        return;
    }
    SetSpriteVisible(sprite, true);
    int32_t health[2] = {};
    if (object) object->HandleMessage(OM_GET_HEALTH, reinterpret_cast<intptr_t>(health));
    // The pair holds the maximum first, then the current health.
    bar.SetValue(LifeBarPercent(health[0], health[1]));
    int32_t target[3];
    TargetOf(object, target);
    int32_t sx = 0;
    int32_t sy = 0;
    WorldToScreenPixel(view, target[0], target[1], &sx, &sy);
    sprite->MoveTo(sx, sy - lift, 0);
}

void LifeBarPainter::OnRemove() { DropSprite(sprite); }

// SpritePainter

SpritePainter::SpritePainter(SattView* newView, VOSObject* newObject, const char* pictureName, int32_t newPriority,
                             int32_t newShadowFlag, Fixed height)
    : Painter(newView), object(newObject), view(newView), shadowFlag(newShadowFlag), priority(newPriority)
{
    CopyPainterName(name, sizeof name, pictureName);
    SetHeight(height);
}

void SpritePainter::SetHeight(Fixed height)
{
    // Angle 32 of 256 is 45 degrees, so a height of 16.0 moves the shadow about 11.3 along both
    // axes. Both signs are positive here, while ShadowOffsetOf negates y.
    shadowX = MulShift(height, Cosine(32), 16);
    shadowY = MulShift(height, Sine(32), 16);
}

void SpritePainter::OnInsert()
{
    picture.Open(name);
    sprite = MakePainterSprite(&picture, true);
    view->screenLayer->AddSprite(priority, sprite);
    // Only the value 1 gives a shadow; other nonzero flags do not.
    if (shadowFlag == 1) {
        shadow.Bind(&picture, kShadowLevel);
        shadowSprite = MakePainterSprite(&shadow, true);
        view->screenLayer->AddSprite(priority - 1, shadowSprite);
    }
    lastClock = FrameCounter();
}

void SpritePainter::Paint()
{
    animationSteps = WrapAdd(animationSteps, static_cast<int32_t>(StepsSince(&lastClock)));
    int32_t target[3];
    TargetOf(object, target);
    // Each frame lasts 8 steps: with 4 frames, step 40 gives 5 modulo 4, frame 1. The unsigned
    // cast keeps the index in range after the step count wraps to negative.
    picture.SetFrame(static_cast<int32_t>(WrapFrame(static_cast<uint32_t>(animationSteps >> 3),
                                                    picture.GetFrameCount())));
    // The heading is taken relative to the view: view angle 10 and heading 20 give 246.
    picture.SetAngle(static_cast<uint32_t>(WrapAngle256(view->viewAngle - target[2])));
    int32_t sx = 0;
    int32_t sy = 0;
    WorldToScreenPixel(view, target[0], target[1], &sx, &sy);
    sprite->MoveTo(sx, sy, 0);
    if (shadowSprite) {
        // The offset is added in world space, before conversion, so the shadow's direction turns
        // with the view.
        WorldToScreenPixel(view, WrapAdd(target[0], shadowX), WrapAdd(target[1], shadowY), &sx, &sy);
        shadowSprite->MoveTo(sx, sy, 0);
    }
}

void SpritePainter::OnRemove()
{
    DropSprite(shadowSprite);
    DropSprite(sprite);
    // The link to the shadow is cut before closing, once neither sprite uses the patterns.
    picture.shadow = nullptr;
    picture.Close();
}

intptr_t SpritePainter::HandleMessage(int32_t code, intptr_t)
{
    if (code != 1) return 0;
    picture.Refresh();
    return 1;
}

// BonusPainter

BonusPainter::BonusPainter(SattView* newView, const BonusPlace* newPlace, int32_t newKind, Fixed newShadowOffset,
                           int32_t markerKind, int32_t newPriority)
    : Painter(newView), kind(newKind), place(newPlace), view(newView), marker(markerKind),
      shadowOffset(newShadowOffset), priority(newPriority)
{
}

void BonusPainter::OpenPicture(const char* pictureName)
{
    picture.Open(pictureName);
    // Binding again restores the link that Paint clears before closing the old picture.
    if (shadowSprite) shadow.Bind(&picture, kShadowLevel);
}

void BonusPainter::OnInsert()
{
    if (kind == 5) kind = 32;
    // Kinds 33 to 47 share one picture: kind 40 opens BonusSprite33, while 48 opens its own.
    pictureNumber = kind >= 33 && kind <= 47 ? 33 : kind;
    char pictureName[32];
    std::snprintf(pictureName, sizeof pictureName, "BonusSprite%i", pictureNumber);
    picture.Open(pictureName);
    sprite = MakePainterSprite(&picture, true);
    view->screenLayer->AddSprite(priority, sprite);
    if (shadowOffset != 0) {
        shadow.Bind(&picture, kShadowLevel);
        shadowSprite = MakePainterSprite(&shadow, true);
        view->screenLayer->AddSprite(priority - 2, shadowSprite);
    }
    flashRequest = 0;
    flashState = 0;
    // Starting at 4 brings the first frame change after 4 steps; later ones come every 8.
    animationSteps = 4;
    frame = 0;
    if (marker != -1) {
        VStatusBar* bar = MissionStatusBar();
        // Until now marker held the kind; from here it is the handle. Without a status bar it
        // becomes -1, which turns off the later marker calls.
        marker = bar ? bar->UpdateMapMarker(marker, 0, 0) : -1;
    }
    lastClock = FrameCounter();
}

void BonusPainter::Animate(uint32_t steps)
{
    animationSteps = WrapAdd(animationSteps, static_cast<int32_t>(steps));
    frame = WrapFrame(static_cast<uint32_t>(animationSteps >> 3), picture.GetFrameCount());
}

void BonusPainter::Paint()
{
    Animate(StepsSince(&lastClock));
    // SetFlash stores 2 for on and 1 for off, with 0 meaning no request. Asking for the picture
    // already shown reloads nothing.
    const bool toFlash = flashRequest == 2 && flashState == 0;
    const bool toNormal = flashRequest == 1 && flashState == 1;
    if (toFlash || toNormal) {
        // Both sprites let go of their patterns before the picture closes, and take them back once
        // the new one is open.
        sprite->SetPattern(nullptr, 1);
        if (shadowSprite) shadowSprite->SetPattern(nullptr, 1);
        picture.shadow = nullptr;
        picture.Close();
        char pictureName[32];
        std::snprintf(pictureName, sizeof pictureName, "BonusSprite%i", toFlash ? kFlashPicture : pictureNumber);
        OpenPicture(pictureName);
        sprite->SetPattern(&picture, 0);
        if (shadowSprite) shadowSprite->SetPattern(&shadow, 0);
        flashState = toFlash ? 1 : 0;
    }
    flashRequest = 0;
    picture.SetFrame(static_cast<int32_t>(frame));
    picture.SetAngle(static_cast<uint32_t>(WrapAngle256(view->viewAngle - place->heading)));
    // A height of 100 or more moves the sprite to x = -768.0. The map marker below still uses the
    // real x.
    const Fixed x = place->height >= 100 ? kOutOfSight : IntToFixed(place->x);
    const Fixed y = IntToFixed(place->y);
    int32_t sx = 0;
    int32_t sy = 0;
    WorldToScreenPixel(view, x, y, &sx, &sy);
    sprite->MoveTo(sx, sy, 0);
    if (shadowSprite) {
        WorldToScreenPixel(view, WrapSub(x, shadowOffset), WrapAdd(y, shadowOffset), &sx, &sy);
        shadowSprite->MoveTo(sx, sy, 0);
    }
    if (marker != -1) {
        if (VStatusBar* bar = MissionStatusBar()) bar->MoveMapMarker(marker, place->x, place->y);
    }
}

void BonusPainter::OnRemove()
{
    DropSprite(shadowSprite);
    DropSprite(sprite);
    picture.shadow = nullptr;
    picture.Close();
    if (marker != -1) {
        if (VStatusBar* bar = MissionStatusBar()) bar->RemoveMapMarker(marker);
    }
    // The kind is gone by now, so a painter inserted again has no marker unless the field is set
    // anew.
    marker = -1;
}

intptr_t BonusPainter::HandleMessage(int32_t code, intptr_t)
{
    if (code != 1) return 0;
    picture.Refresh();
    return 1;
}
