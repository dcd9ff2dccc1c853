/*
 * Plays picture animations at fixed world points and, for a negative hold, turns the last frame
 * into a still picture on the ground. Paint first asks StaticClock what the passed steps mean:
 * show a frame, remove the painter, or stamp. A stamp is drawn into a new buffer that a
 * StaticSMPainter takes over, counts down and frees. OnInsert must run before Paint, because it
 * opens the picture, makes the sprite and starts the clock.
 */
#include "world/painters/static_painters.h"

#include "engine/mem_res/mem_pool.h"
#include "engine/system/timers.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/painters/painter_support.h"

#include <cstring>

namespace {

constexpr int32_t kStampPriority = 0x100;
constexpr int32_t kHoldFactor = 8;
constexpr int32_t kStampAngleBase = 64;

} // namespace

// StaticClock

StaticClock::Result StaticClock::Advance(uint32_t now, uint32_t frameCount)
{
    uint32_t elapsed = now - lastClock;
    lastClock = now;
    if (elapsed == 0) return Result::Live;
    if (elapsed < wait) {
        wait -= elapsed;
        return Result::Live;
    }
    // The steps left after the current wait are turned into whole frames. With period 4, wait 4
    // and 10 steps passed, 6 remain: 6 / 4 + 1 = 2 frames on, and the next wait is 4 - 2 = 2. With
    // a period the wait thus stays between 1 and period.
    elapsed -= wait;
    uint64_t advance = 0;
    if (period == 0) {
        advance = elapsed;
        wait = 0;
    } else {
        advance = elapsed / period + 1;
        wait = period - elapsed % period;
    }
    // The sum is taken in 64 bits so that a long gap cannot wrap it back below frameCount.
    const uint64_t reached = uint64_t{frame} + advance;
    if (reached < frameCount) {
        frame = static_cast<uint32_t>(reached);
        return Result::Live;
    }
    // A negative hold wins over loop. The frame is now one past the last, so callers must look for
    // kStampMark before they show it.
    if (hold < 0) {
        wait = kStampMark;
        frame = frameCount;
        return Result::Live;
    }
    if (hold > 0) {
        // A positive hold is used up by frame advances, not by steps. With 5 frames, frame 4 and
        // hold 8, one advance reaches 5 and leaves 8 - (5 - 5 + 1) = 7, while the last frame stays
        // up.
        const int64_t left = int64_t{hold} - static_cast<int64_t>(reached - frameCount + 1);
        frame = frameCount ? frameCount - 1 : 0;
        if (left > 0) {
            hold = static_cast<int32_t>(left);
            return Result::Live;
        }
    }
    // The hold is spent for good here: a looping animation pauses on its last frame in the first
    // round only, and later rounds start again at frame 0 without it.
    hold = 0;
    if (loop) {
        frame = 0;
        return Result::Live;
    }
    return Result::Ended;
}

// The stamp

void StampPictureOnGround(SattView* view, Runtime_P_Pattern& picture, Fixed x, Fixed y, int32_t heading,
                          int32_t hold, bool baseScale)
{
    // The paint pass holds the poll point already; the stamp leaves it held.
    DisablePollPoint();
    const uint32_t count = picture.GetFrameCount();
    picture.SetFrame(count ? static_cast<int32_t>(count - 1) : 0);
    if (baseScale) picture.SetScale(kFixedOne, kFixedOne);
    picture.SetAngle(static_cast<uint32_t>(WrapAngle256(kStampAngleBase - heading)));
    int32_t w = 0;
    int32_t h = 0;
    picture.GetSize(&w, &h);
    if (w > 0 && h > 0) {
        const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
        auto* pixels = static_cast<uint8_t*>(MemAlloc(size));
        // Pixels that the drawing does not touch stay 0.
        std::memset(pixels, 0, size);
        picture.Draw({0, 0, w, h}, pixels, w);
        // The new painter owns the buffer from here. The hold arrives already multiplied by 8 and
        // negative, and the constructor multiplies by 8 again: -2 asked for is -16 here, 16 as
        // life, and 128 steps on the ground.
        new StaticSMPainter(view, pixels, FixedRound(x), FixedRound(y), w, h, WrapNeg(hold));
    }
    // Gives the shared picture's tables back to its other patterns.
    if (baseScale) picture.SetScale(0, 0);
}

// StaticPainter

StaticPainter::StaticPainter(SattView* newView, const char* pictureName, int32_t newPriority, uint8_t newLevel,
                             Fixed newX, Fixed newY, int32_t newHeading, int32_t loop, uint32_t period,
                             int32_t hold)
    : Painter(newView), level(newLevel), priority(newPriority), view(newView), x(newX), y(newY),
      heading(newHeading)
{
    CopyPainterName(name, sizeof name, pictureName);
    clock.period = period;
    clock.hold = WrapMul(hold, kHoldFactor);
    clock.loop = loop;
}

void StaticPainter::OnInsert()
{
    // Picture() is pure virtual and its pattern is a member of the derived class, so it cannot be
    // used in the constructor and is opened here.
    Runtime_P_Pattern& picture = Picture();
    picture.Open(name);
    ApplyLevel(false);
    sprite = MakePainterSprite(&picture, true);
    view->screenLayer->AddSprite(priority, sprite);
    // A full period of wait gives the first frame as long a showing as the others.
    clock.wait = clock.period;
    clock.frame = 0;
    clock.lastClock = FrameCounter();
}

int32_t StaticPainter::Advance()
{
    if (clock.Advance(FrameCounter(), Picture().GetFrameCount()) == StaticClock::Result::Live) return 1;
    Remove();
    return 0;
}

void StaticPainter::Paint()
{
    if (!Advance()) return;
    // This test comes before SetFrame because clock.frame equals the frame count when a stamp is
    // due.
    if (clock.wait == kStampMark) {
        StampOnGround();
        return;
    }
    Runtime_P_Pattern& picture = Picture();
    picture.SetFrame(static_cast<int32_t>(clock.frame));
    // On the screen layer the picture has to turn with the camera; StaticPainterI, on the world
    // layer, passes its heading alone.
    picture.SetAngle(static_cast<uint32_t>(WrapAngle256(view->viewAngle - heading)));
    int32_t sx = 0;
    int32_t sy = 0;
    WorldToScreenPixel(view, x, y, &sx, &sy);
    sprite->MoveTo(sx, sy, 0);
}

void StaticPainter::StampOnGround()
{
    // The stamp needs the picture open, so it is drawn before Remove, as OnRemove closes it.
    StampPictureOnGround(view, Picture(), x, y, heading, clock.hold, true);
    Remove();
}

void StaticPainter::OnRemove()
{
    DropSprite(sprite);
    Picture().Close();
}

intptr_t StaticPainter::HandleMessage(int32_t code, intptr_t)
{
    if (code != 1) return 0;
    Picture().Refresh();
    return 1;
}

// StaticPainterS

StaticPainterS::StaticPainterS(SattView* newView, const char* pictureName, int32_t newPriority, Fixed newX,
                               Fixed newY, int32_t newHeading, int32_t loop, uint32_t period, int32_t hold)
    : StaticPainter(newView, pictureName, newPriority, 0xFF, newX, newY, newHeading, loop, period, hold)
{
}

// StaticPainterA

StaticPainterA::StaticPainterA(SattView* newView, const char* pictureName, int32_t newPriority, uint8_t newLevel,
                               Fixed newX, Fixed newY, int32_t newHeading, int32_t loop, uint32_t period,
                               int32_t hold)
    : StaticPainter(newView, pictureName, newPriority, newLevel, newX, newY, newHeading, loop, period, hold)
{
}

void StaticPainterA::ApplyLevel(bool includeOpaque)
{
    // On insertion 0xFF leaves the picture's own level alone. At a paint it is applied, so a
    // painter can go back to 0xFF after a lower level.
    if (level == 0xFF && !includeOpaque) return;
    if (level != picture.level) picture.SetLevel(level);
}

void StaticPainterA::Paint()
{
    StaticPainter::Paint();
    ApplyLevel(true);
}

// StaticPainterI

StaticPainterI::StaticPainterI(SattView* newView, const char* pictureName, int32_t newPriority, Fixed newX,
                               Fixed newY, int32_t newHeading, int32_t loop, uint32_t period, int32_t hold,
                               int32_t newShadowFlag, Fixed newAltitude)
    : Painter(newView), ShadowedPicture(newShadowFlag, newAltitude), priority(newPriority), view(newView), x(newX),
      y(newY), heading(newHeading)
{
    CopyPainterName(name, sizeof name, pictureName);
    clock.period = period;
    clock.hold = WrapMul(hold, kHoldFactor);
    clock.loop = loop;
}

void StaticPainterI::OnInsert()
{
    ShowOn(view->worldLayer, name, priority);
    clock.wait = clock.period;
    clock.frame = 0;
    clock.lastClock = FrameCounter();
}

void StaticPainterI::Paint()
{
    if (clock.Advance(FrameCounter(), picture.GetFrameCount()) == StaticClock::Result::Ended) {
        Remove();
        return;
    }
    if (clock.wait == kStampMark) {
        StampOnGround();
        return;
    }
    picture.SetFrame(static_cast<int32_t>(clock.frame));
    picture.SetAngle(static_cast<uint32_t>(WrapAngle256(heading)));
    sprite->MoveTo(FixedRound(x), FixedRound(y), 0);
    if (shadowFlag && shadowSprite) {
        // The offset is taken off before rounding, so the shadow is rounded once: x = 1.25 and
        // shadowX = 0.5 give 0.75, which rounds to 1, where rounding each first would give 1 - 1 =
        // 0.
        shadowSprite->MoveTo(FixedRound(WrapSub(x, shadowX)), FixedRound(WrapSub(y, shadowY)), 0);
    }
}

void StaticPainterI::StampOnGround()
{
    StampPictureOnGround(view, picture, x, y, heading, clock.hold, false);
    Remove();
}

void StaticPainterI::OnRemove() { Hide(); }

intptr_t StaticPainterI::HandleMessage(int32_t code, intptr_t)
{
    if (code != 1) return 0;
    picture.Refresh();
    return 1;
}

// StaticSMPainter

StaticSMPainter::StaticSMPainter(SattView* newView, uint8_t* pixels, int32_t newX, int32_t newY, int32_t width,
                                 int32_t height, int32_t newLife)
    : Painter(newView), view(newView), x(newX), y(newY), life(WrapMul(newLife, kHoldFactor)),
      picture(std::make_unique<MapPattern>(width, height, nullptr))
{
    picture->pixels = pixels;
}

StaticSMPainter::~StaticSMPainter() { FreePixels(); }

void StaticSMPainter::FreePixels()
{
    // OnRemove and the destructor both come here; the null checks and the cleared pointer keep the
    // buffer from being freed twice.
    if (picture && picture->pixels) {
        MemFree(picture->pixels);
        picture->pixels = nullptr;
    }
}

void StaticSMPainter::OnInsert()
{
    sprite = MakePainterSprite(picture.get(), true);
    // The stamp never moves, so this is its only placing; Paint just counts its life down.
    sprite->MoveTo(x, y, 0);
    view->worldLayer->AddSprite(kStampPriority, sprite);
    lastClock = FrameCounter();
}

void StaticSMPainter::Paint()
{
    const uint32_t now = FrameCounter();
    const uint32_t elapsed = now - lastClock;
    lastClock = now;
    if (elapsed == 0) return;
    // 64 bits keep the sign right for any gap: life 128 and 130 steps give -2, which ends the
    // stamp.
    const int64_t left = int64_t{life} - elapsed;
    if (left <= 0) {
        life = 0;
        Remove();
        return;
    }
    life = static_cast<int32_t>(left);
}

void StaticSMPainter::OnRemove()
{
    DropSprite(sprite);
    FreePixels();
    picture.reset();
}
