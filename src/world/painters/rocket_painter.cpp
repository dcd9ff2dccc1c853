/*
 * Keeps one sprite in step with a rocket that it only points to. OnInsert has to come first, since
 * it opens the picture and makes the sprite that Paint moves. Each Paint adds the steps passed to
 * the animation and reads heading and position afresh from the rocket's body, so the rocket must
 * still exist whenever it runs.
 */
#include "world/painters/rocket_painter.h"

#include "common/fixed.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/objects/vrocket.h"
#include "world/painters/painter_support.h"

#include <cstdio>

namespace {

constexpr int32_t kRocketBodyPriority = 0x1000;

} // namespace

int32_t RocketPictureKind(uint32_t weaponWord)
{
    if (weaponWord == 4) return 0;
    return weaponWord > 2 ? 2 : static_cast<int32_t>(weaponWord);
}

RocketPainter::RocketPainter(SattView* newView, VRocket* newRocket, uint32_t weaponWord)
    : Painter(newView), lastClock(FrameCounter()), kind(RocketPictureKind(weaponWord)), rocket(newRocket),
      view(newView)
{
}

void RocketPainter::OnInsert()
{
    char name[32];
    std::snprintf(name, sizeof name, "RocketBody%i", kind);
    picture.Open(name);
    sprite = MakePainterSprite(&picture, true);
    view->screenLayer->AddSprite(kRocketBodyPriority, sprite);
}

void RocketPainter::Paint()
{
    const uint32_t now = FrameCounter();
    // The unsigned difference holds across a wrap of the counter: from 0xFFFFFFFE to 3 is 5 steps.
    animationSteps = WrapAdd(animationSteps, static_cast<int32_t>(now - lastClock));
    lastClock = now;
    picture.SetFrame(static_cast<int32_t>(
        WrapFrame(static_cast<uint32_t>(animationSteps >> 3), picture.GetFrameCount())));
    const int32_t heading = WrapAngle256(FixedRound(rocket->body.heading));
    picture.SetAngle(static_cast<uint32_t>(WrapAngle256(view->viewAngle - heading)));
    int32_t sx = 0;
    int32_t sy = 0;
    WorldToScreenPixel(view, rocket->body.x, rocket->body.y, &sx, &sy);
    sprite->MoveTo(sx, sy, 0);
}

void RocketPainter::OnRemove()
{
    // The sprite was made on &picture, so it goes before the picture closes.
    DropSprite(sprite);
    picture.Close();
}

intptr_t RocketPainter::HandleMessage(int32_t code, intptr_t)
{
    if (code != 1) return 0;
    picture.Refresh();
    return 1;
}
