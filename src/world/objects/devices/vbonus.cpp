/*
 * Keeps a pick-up on the map and runs its cycle of being offered, taken and brought back. The
 * whole cycle hangs on display.height: OM_GET_BONUS answers only at 0, OM_TAKE_BONUS sets -1, and
 * PreStep turns that into a removal or a countdown back to 0. The body is parked off the map
 * meanwhile, and the picture, absent for an invisible bonus or a mission without a view, shares
 * the display record.
 */
#include "world/objects/devices/vbonus.h"

#include "common/fixed.h"
#include "engine/sound/sound_sources.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/data/map_objects.h"
#include "world/objects/collision_parts.h"

namespace {

constexpr int32_t kBonusSize = 32;
constexpr int32_t kParkedX = -1024;
constexpr int32_t kOffMapX = static_cast<int32_t>(0xFF380000u); // -200.0
constexpr int32_t kAnnounceSteps = 100;
constexpr int32_t kBonusVolume = 0xE000;
constexpr Fixed kBonusShadow = 0xC0000;
constexpr int32_t kBonusPriority = 0x5FFEC;
constexpr int32_t kBonusMedium = 5;

void PlayAt(const char* name, int32_t x, int32_t y)
{
    if (SoundSources* sound = CurrentMission().sound)
        sound->Add(name, IntToFixed(x), IntToFixed(y), kBonusVolume, 0, 0, 0, 0, 0);
}

} // namespace

int32_t BonusRespawnDelay(int32_t recordValue)
{
    // Of the extra 101, PreStep takes one off when the wait starts and the announcement uses 100.
    // A value of 0 gives 8741: the countdown starts at 8740 and reaches 100 after 8640 steps.
    const int32_t steps = recordValue == 0 || recordValue == 2160 ? 8640 : recordValue;
    return WrapAdd(steps, 101);
}

VBonus::VBonus(VOS_System* system, const uint8_t* record) : VObjectL(system)
{
    kind = RecordWord(record, 0x28);
    amount = RecordWord(record, 0x2C);
    respawnDelay = BonusRespawnDelay(RecordWord(record, 0x30));
    display.x = RecordWord(record, MR_X);
    display.y = RecordWord(record, MR_Y);
    if (RecordWord(record, 0x34) == 0) MakePicture();
}

VBonus::VBonus(VOS_System* system, int32_t newKind, int32_t newAmount, int32_t x, int32_t y, int32_t delay,
               int32_t invisible)
    : VObjectL(system), kind(newKind), amount(newAmount), respawnDelay(delay)
{
    display.x = x;
    display.y = y;
    if (!invisible) MakePicture();
}

VBonus::~VBonus()
{
    if (!inserted_ && picture) picture->Remove();
}

void VBonus::MakePicture()
{
    if (SattView* view = CurrentMission().view)
        picture = new BonusPainter(view, &display, kind, kBonusShadow, -1, kBonusPriority);
}

void VBonus::OnInsert()
{
    body = new ObjectBody;
    body->rect = {display.x, display.y, kBonusSize, kBonusSize};
    body->AttachWithOwner(CurrentMission().planes[3], this);
    inserted_ = true;
}

void VBonus::OnRemove()
{
    if (body) body->RemoveFromPlane();
    body = nullptr;
    if (picture) picture->Remove();
    picture = nullptr;
    VObjectL::OnRemove();
}

void VBonus::PreStep()
{
    // One unit every fourth frame, so a full turn of 256 takes 1024 frames.
    if ((FrameCounter() & 3) == 0) display.heading = (display.heading + 1) & 0xFF;
    int32_t& countdown = display.height;
    if (countdown == 0) return;
    if (countdown == -1) {
        // Out of the collectors' reach until the countdown ends, or until the removal below when
        // the bonus does not come back.
        body->rect.x = kParkedX;
        body->rect.y = display.y;
        body->MarkMoved();
        if (respawnDelay == -1) {
            Remove();
            return;
        }
        countdown = WrapSub(respawnDelay, 1);
        return;
    }
    if (countdown > 0) {
        --countdown;
        if (countdown == 0) {
            body->rect.x = display.x;
            body->rect.y = display.y;
            body->MarkMoved();
        }
        // Sound and flash both hang on the picture, so an invisible bonus comes back silently.
        if (picture) {
            if (countdown == kAnnounceSteps) {
                PlayAt("SFX.Game_BONUS_ON", display.x, display.y);
                picture->SetFlash(1);
            } else if (countdown == 0) {
                picture->SetFlash(0);
            }
        }
    }
}

void VBonus::Offer(BonusOffer* offer)
{
    // This changes the bonus itself; the substitutions below touch only the offer and leave the
    // stored amount alone.
    if (kind == 5) kind = 32;
    offer->kind = kind;
    offer->amount = amount;
    if (kind >= 0 && kind <= 4) {
        if (amount == 0 || amount == 4320) offer->amount = 1296;
    } else if (kind == 32) {
        offer->amount = 110;
    } else if (kind == 33) {
        offer->kind = 32;
        offer->amount = 20;
    } else if (kind >= 34 && kind <= 47) {
        offer->kind = 32;
        // Kind 34 offers 10 and kind 47 offers 75, unless an amount was given.
        if (amount == 0) offer->amount = 5 * (kind - 32);
    } else if (kind >= 48 && kind <= 51) {
        if (amount == 0) offer->amount = 4;
    }
}

intptr_t VBonus::HandleMessage(int32_t code, intptr_t argument)
{
    auto* words = reinterpret_cast<int32_t*>(argument);
    switch (code) {
    case OM_GET_TARGET:
        if (inactive) return 0;
        // Reported off the map until the countdown drops below 100. From 99 down it gives its true
        // place, although OM_GET_BONUS still refuses until 0.
        words[0] = display.height >= kAnnounceSteps ? kOffMapX : IntToFixed(display.x);
        words[1] = IntToFixed(display.y);
        words[2] = display.heading;
        return 1;
    case OM_GET_MEDIUM:
        return kBonusMedium;
    case OM_GET_ALTITUDE:
        return kFixedOne;
    case OM_GET_BONUS:
        if (display.height != 0) return 0;
        Offer(reinterpret_cast<BonusOffer*>(argument));
        return 1;
    case OM_TAKE_BONUS:
        // Only marks it as taken; the next PreStep parks the body and starts the wait.
        display.height = -1;
        PlayAt("SFX.Game_BONUS_UP", display.x, display.y);
        return 1;
    default:
        return VObjectL::HandleMessage(code, argument);
    }
}

VOSObject* BuildBonus(VOS_System* system, uint8_t* record, const ObjectPars*, Soul*)
{
    return new VBonus(system, record);
}
