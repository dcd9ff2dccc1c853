/*
 * Runs a zone that waits for an object to settle at its centre and then offers it a behaviour.
 * PreStep arms the zone when the mission state matches and counts the timer down. Step reads the
 * sensor while armed, then follows the one linked object through approach and centre by distance
 * alone. HandOver ends the cycle and arms the zone again, so it serves one object at a time.
 */
#include "world/objects/devices/vauto_behavior.h"

#include "common/fixed.h"
#include "engine/system/stack_queue.h"
#include "world/ai/behavior.h"
#include "world/ai/behavior_factories.h"
#include "world/core/mission_world.h"
#include "world/data/map_objects.h"
#include "world/objects/collision_parts.h"
#include "world/objects/devices/vspot.h"
#include "world/objects/devices/vteleport.h"

namespace {

constexpr int64_t kLeaveDistance = 48 * 48;
constexpr int64_t kCentreDistance = 10 * 10;
constexpr int32_t kRecheckSteps = 24;
constexpr int32_t kParkedX = -100;

ZoneBehaviorMaker& Maker()
{
    // A local static returned by reference, so SetZoneBehaviorMaker can replace it in place.
    // HandOver accepts a null maker and then makes no behaviour.
    static ZoneBehaviorMaker maker = MakeMovementBehavior;
    return maker;
}

} // namespace

ZoneBehaviorMaker SetZoneBehaviorMaker(ZoneBehaviorMaker maker)
{
    ZoneBehaviorMaker previous = Maker();
    Maker() = maker;
    return previous;
}

VAutoBehavior::VAutoBehavior(VOS_System* system, const uint8_t* record) : VOSObject(system)
{
    x = RecordWord(record, MR_X);
    y = RecordWord(record, MR_Y);
    triggerClass = RecordWord(record, MR_RECORD_ID) & 0xF;
    requiredState = static_cast<uint32_t>(RecordWord(record, 0x20));
    stateBits = RecordWord(record, 0x24);
    width = RecordWord(record, 0x28);
    height = RecordWord(record, 0x2C);
    flags = static_cast<uint32_t>(RecordWord(record, 0x30));
    templateId = RecordWord(record, 0x34);
    alternativeIndex = RecordWord(record, 0x38);
    alternativeResult = RecordWord(record, 0x3C);
}

void VAutoBehavior::OnInsert()
{
    alternativeResult = DrawAlternative(alternativeIndex, alternativeResult);
    sensor = new ObjectSensor;
    // Only x is out of place: the sensor covers the zone once PreStep moves it there.
    sensor->rect = {kParkedX, y, width, height};
    sensor->AttachToPlane(CurrentMission().planes[0]);
}

void VAutoBehavior::OnRemove()
{
    keptSoul_.Release();
    if (sensor) sensor->RemoveFromPlane();
    sensor = nullptr;
    link.Reset();
}

void VAutoBehavior::PreStep()
{
    // A zone with no required bits meets this at its first PreStep. The sentinel then replaces the
    // bits, so that the zone is not armed afresh at every step.
    if ((MissionState() & requiredState) == requiredState) {
        // Met again (a state holding every bit of the sentinel): the object
        // the zone was following is let go first.
        if (activated_) link.Reset();
        activated_ = true;
        sensor->rect = {x, y, width, height};
        sensor->MarkMoved();
        requiredState = kActivatedSentinel;
        state = ZONE_ARMED;
    } else if (state == ZONE_APPROACH || state == ZONE_CENTRE) {
        timer = WrapSub(timer, 1);
    }
}

void VAutoBehavior::HandOver(VOSObject* object)
{
    int32_t kind = 0, size = 0;
    uint8_t* record = FindMapTemplate(templateId, &kind, &size);
    if (record && Maker()) {
        if (BehaviorA* behavior = Maker()(record)) {
            // An answer of 0 means the behaviour was not taken and is still ours to delete;
            // otherwise it now belongs to the receiver.
            if (object->HandleMessage(OM_TO_SOUL, reinterpret_cast<intptr_t>(behavior)) == 0) delete behavior;
        }
    }
    link.Reset();
    // Reported even when no template was found or the behaviour was refused.
    UpdateMissionState(stateBits, 0, 0);
    state = ZONE_ARMED;
    timer = 0;
}

void VAutoBehavior::Step()
{
    const int32_t cx = WrapAdd(x, width >> 1), cy = WrapAdd(y, height >> 1);
    switch (state) {
    case ZONE_ARMED:
        // The first object of the right class wins; the reset below drops the contacts behind it.
        while (PtrRingHasItems(sensor->contacts)) {
            auto* body = static_cast<Body*>(PopPtrRing(sensor->contacts));
            auto* object = body ? reinterpret_cast<VOSObject*>(body->HandleMessage(BM_GET_OWNER, 0)) : nullptr;
            if (!object || TriggerClassOf(object) != triggerClass) continue;
            link.Set(object);
            timer = CentreWait();
            state = ZONE_APPROACH;
            break;
        }
        ResetPtrRing(sensor->contacts);
        break;
    case ZONE_APPROACH: {
        ResetPtrRing(sensor->contacts);
        if (timer > 0) break;
        VOSObject* object = link.Get();
        if (!object) {
            state = ZONE_ARMED;
            break;
        }
        // Offsets 30 and 40 give 2500, past 48 * 48 = 2304, and the object is let go. Offsets 6
        // and 7 give 85, under 100, and the centre wait begins. In between, it is measured again
        // after 24 countdowns.
        const int64_t d = SquaredDistanceTo(object, cx, cy);
        if (d >= kLeaveDistance) {
            link.Reset();
            state = ZONE_ARMED;
        } else if (d < kCentreDistance) {
            timer = CentreWait();
            state = ZONE_CENTRE;
        } else {
            timer = kRecheckSteps;
        }
        break;
    }
    case ZONE_CENTRE: {
        ResetPtrRing(sensor->contacts);
        if (timer > 0) break;
        VOSObject* object = link.Get();
        if (!object) {
            state = ZONE_ARMED;
            timer = 0;
        } else if (SquaredDistanceTo(object, cx, cy) >= kCentreDistance) {
            // It strayed during the wait, so the next Step measures it again as an approach,
            // without delay.
            state = ZONE_APPROACH;
            timer = 0;
        } else {
            HandOver(object);
        }
        break;
    }
    default:
        ResetPtrRing(sensor->contacts);
        break;
    }
    // Tested after the switch, so a zone whose draw gave 1 still runs one Step before it goes.
    if (alternativeResult == 1) Remove();
}

intptr_t VAutoBehavior::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_SET_SOUL) keptSoul_.Take(argument);
    return 0;
}

VOSObject* BuildAutoBehavior(VOS_System* system, uint8_t* record, const ObjectPars*, Soul*)
{
    return new VAutoBehavior(system, record);
}
