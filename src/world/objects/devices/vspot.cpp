/*
 * Arms a trigger once the mission state holds the required bits, then fires it after a delay.
 * OnInsert parks the sensor, PreStep calls Activate and runs the countdowns, and Step reads the
 * sensor's contacts and reports the state bits and the message. A timer spot counts from its
 * activation and ignores contacts; the other sort starts its count when an object of the right
 * class touches the sensor. Both countdowns fire between -99 and 0, so -100 marks one that is not
 * running.
 */
#include "world/objects/devices/vspot.h"

#include "common/fixed.h"
#include "engine/system/stack_queue.h"
#include "world/ai/soul.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/core/world_services.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/objects/collision_parts.h"

namespace {

constexpr Fixed kSpotShadow = 0x40000;
constexpr int32_t kSpotMarker = 3;
constexpr int32_t kSpotPriority = 0x1000;
constexpr int32_t kParkedX = -100;

} // namespace

// The index counts from 0: with n = 3 and index 1, a draw of 1 keeps the spot and a draw of 0 or 2
// removes it.
int32_t DrawAlternative(int32_t index, int32_t n)
{
    if (n == 0) return 0;
    return SyncRandom(0, WrapSub(n, 1)) == index ? 0 : 1;
}

VOSObject* FindObjectById(VOS_System* system, int32_t id)
{
    FindIdRecord record;
    record.id = id;
    if (system) system->Broadcast(OM_FIND_ID, reinterpret_cast<intptr_t>(&record), 0);
    return record.object;
}

VSpot::VSpot(VOS_System* system, const uint8_t* record) : VOSObject(system)
{
    display.x = RecordWord(record, MR_X);
    display.y = RecordWord(record, MR_Y);
    // The low four bits of the spot's own id name the class it reacts to: a spot with id 0x123
    // answers to an object with id 0x43, as both give 3.
    triggerClass = RecordWord(record, MR_RECORD_ID) & 0xF;
    requiredState = static_cast<uint32_t>(RecordWord(record, 0x20));
    stateBits = RecordWord(record, 0x24);
    width = RecordWord(record, 0x28);
    height = RecordWord(record, 0x2C);
    flags = static_cast<uint32_t>(RecordWord(record, 0x30));
    delayOrPicture = RecordWord(record, 0x34);
    alternativeIndex = RecordWord(record, 0x38);
    alternativeResult = RecordWord(record, 0x3C);
    triggerDelay = RecordWord(record, 0x40);
    messageNumber = RecordWord(record, 0x44);
    messageKind = RecordWord(record, 0x48);
    messageDuration = RecordWord(record, 0x4C);
    messageFlags = RecordWord(record, 0x50);
    messageObjectId = RecordWord(record, 0x54);
    followId = RecordWord(record, 0x58);
}

void VSpot::OnInsert()
{
    // The field holds the number of alternatives until here and the outcome of the draw
    // afterwards, so a second draw would take the outcome for the count.
    alternativeResult = DrawAlternative(alternativeIndex, alternativeResult);
    sensor = new ObjectSensor;
    sensor->rect = {kParkedX, display.y, width, height};
    sensor->AttachToPlane(CurrentMission().planes[0]);
}

void VSpot::RemovePicture()
{
    // Asked once: the painter goes at the view's next pass.
    if (picture) picture->Remove();
    picture = nullptr;
}

void VSpot::OnRemove()
{
    followed.Reset();
    if (sensor) sensor->RemoveFromPlane();
    sensor = nullptr;
    RemovePicture();
}

void VSpot::Activate()
{
    MissionWorld& m = CurrentMission();
    // Met again (a state holding every bit of the sentinel): what the first
    // activation registered goes first.
    if (activated_) {
        followed.Reset();
        RemovePicture();
    }
    activated_ = true;
    if (flags & SPOT_TIMER) {
        timerCountdown = delayOrPicture;
    } else {
        sensor->rect = {display.x, display.y, width, height};
        sensor->MarkMoved();
        if ((flags & SPOT_PICTURE) && m.view) {
            picture = new BonusPainter(m.view, &display, delayOrPicture, (flags & SPOT_SHADOW) ? kSpotShadow : 0,
                                       (flags & SPOT_MARKER) ? kSpotMarker : -1, kSpotPriority);
            picture->SetFlash(1);
        }
    }
    if (followId != 0) {
        if (VOSObject* object = FindObjectById(GetSystem(), followId)) {
            followed.Set(object);
        } else {
            followId = 0;
        }
    }
    requiredState = kActivatedSentinel;
}

void VSpot::PreStep()
{
    // Counting stops at 0 and leaves -100 alone. Activate runs after this line, so a timer of 3
    // set now fires three steps later, and a timer of 0 in the Step that follows.
    if (timerCountdown > 0) --timerCountdown;
    if ((MissionState() & requiredState) == requiredState) {
        Activate();
    } else if (VOSObject* object = followed.Get()) {
        int32_t target[3] = {};
        object->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target));
        // The object's position becomes the corner of the rectangle, not its centre.
        sensor->rect = {FixedRound(target[0]), FixedRound(target[1]), width, height};
        sensor->MarkMoved();
    }
    if (entryCountdown > 0) --entryCountdown;
}

void VSpot::Report(VStatusBar* bar)
{
    if (messageNumber == 0 || !bar) return;
    VOSObject* about = messageObjectId != 0 ? FindObjectById(GetSystem(), messageObjectId) : nullptr;
    // Message numbers count from 1, so that 0 can mean none; number 5 fetches message 4.
    bar->AddMessageId(about, GetGameMessage(messageNumber - 1), messageDuration, messageKind, 1);
}

void VSpot::Step()
{
    if (flags & SPOT_TIMER) {
        ResetPtrRing(sensor->contacts);
        if (CountdownFires(timerCountdown)) {
            UpdateMissionState(stateBits, 0, 0);
            Report(CurrentMission().statusBar);
            timerCountdown = kCountdownIdle;
            Remove();
        }
        return;
    }
    while (PtrRingHasItems(sensor->contacts)) {
        auto* body = static_cast<Body*>(PopPtrRing(sensor->contacts));
        auto* owner = body ? reinterpret_cast<VOSObject*>(body->HandleMessage(BM_GET_OWNER, 0)) : nullptr;
        if (!owner || (owner->HandleMessage(OM_GET_RECORD_ID, 0) & 0xF) != triggerClass) continue;
        if (messageFlags & 1) {
            recordedBar = CurrentMission().statusBar;
        } else {
            auto* controls = reinterpret_cast<SoulControls*>(owner->HandleMessage(OM_GET_CONTROLS, 0));
            // An object without controls leaves a null bar: the state bits are still reported, but
            // Report shows nothing.
            recordedBar = controls ? controls->statusBar : nullptr;
        }
        // Each matching contact restarts the delay. With a delay of 0 the test below fires in this
        // same call.
        entryCountdown = triggerDelay;
    }
    if (CountdownFires(entryCountdown)) {
        UpdateMissionState(stateBits, 0, 0);
        if (!(flags & SPOT_KEEP_PICTURE)) RemovePicture();
        Report(recordedBar);
        // Without state bits the spot stays and can fire again; otherwise it goes after firing
        // once. OnRemove drops the picture anyway, so SPOT_KEEP_PICTURE matters only to a spot
        // that stays.
        if (stateBits == 0) {
            entryCountdown = kCountdownIdle;
        } else {
            Remove();
        }
    }
    if (alternativeResult == 1) Remove();
}

VOSObject* BuildSpot(VOS_System* system, uint8_t* record, const ObjectPars*, Soul*)
{
    return new VSpot(system, record);
}
