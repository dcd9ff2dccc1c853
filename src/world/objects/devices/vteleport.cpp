/*
 * Moves objects of one class from a zone to a destination, directly or through a timed sequence
 * that serves one object. PreStep counts the timer down and fades the effect picture; Step first
 * checks the mission state and then drives the phases, leaving the idle one to Idle, which reads
 * the sensor's contacts. The sequence runs from approach through centre and going in to coming
 * out, and falls back to approach when the object strays from the centre. The link holds the
 * served object until it is sent, leaves or is gone.
 */
#include "world/objects/devices/vteleport.h"

#include "common/fixed.h"
#include "engine/sound/sound_sources.h"
#include "engine/system/stack_queue.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/data/map_objects.h"
#include "world/objects/collision_parts.h"
#include "world/painters/static_painters.h"

namespace {

// Squared whole pixels, to compare without a root: 56 gives 3136 and 10 gives 100.
constexpr int64_t kLeaveDistance = 56 * 56;
constexpr int64_t kCentreDistance = 10 * 10;
constexpr int32_t kRecheckSteps = 24;
constexpr int32_t kBackSteps = 16;
constexpr int32_t kCentreWait = 50;
constexpr int32_t kEffectSteps = 150;
constexpr const char* kTeleportImage = "TeleportImage";

} // namespace

// Works in 64 bits, since the square of a difference above 46340 no longer fits in 32.
int64_t SquaredDistanceTo(VOSObject* object, int32_t cx, int32_t cy)
{
    int32_t target[3] = {};
    if (!object->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target))) return -1;
    const int64_t dx = int64_t{FixedRound(target[0])} - cx, dy = int64_t{FixedRound(target[1])} - cy;
    return dx * dx + dy * dy;
}

int32_t TriggerClassOf(VOSObject* object)
{
    return static_cast<int32_t>(object->HandleMessage(OM_GET_RECORD_ID, 0) & 0xF);
}

VTeleport::VTeleport(VOS_System* system, const uint8_t* record) : VOSObject(system)
{
    flags = static_cast<uint32_t>(RecordWord(record, 0x04));
    x = RecordWord(record, MR_X);
    y = RecordWord(record, MR_Y);
    requiredState = static_cast<uint32_t>(RecordWord(record, 0x20));
    stateBits = RecordWord(record, 0x24);
    width = RecordWord(record, 0x28);
    height = RecordWord(record, 0x2C);
    triggerClass = RecordWord(record, 0x34);
    destination[0] = IntToFixed(RecordWord(record, 0x38));
    destination[1] = IntToFixed(RecordWord(record, 0x3C));
    destination[2] = RecordWord(record, 0x40);
}

void VTeleport::OnInsert()
{
    MissionWorld& m = CurrentMission();
    sensor = new ObjectSensor;
    sensor->rect = {x, y, width, height};
    sensor->AttachToPlane(m.planes[0]);
    if ((flags & (TELEPORT_SEQUENCE | TELEPORT_PICTURE)) == (TELEPORT_SEQUENCE | TELEPORT_PICTURE) && m.sound)
        ambientSound = m.sound->Add("SFX.Game_TPAmbient", IntToFixed(x), IntToFixed(y), 0xA000, 1, 0, 0, 0, 0);
}

void VTeleport::RemoveEffect()
{
    // Asked once: the painter goes at the view's next pass.
    if (effectPicture) effectPicture->Remove();
    effectPicture = nullptr;
}

void VTeleport::OnRemove()
{
    keptSoul_.Release();
    MissionWorld& m = CurrentMission();
    if (m.sound && ambientSound != -1) m.sound->Remove(ambientSound);
    ambientSound = -1;
    if (sensor) sensor->RemoveFromPlane();
    sensor = nullptr;
    link.Reset();
    if (teleportPicture) teleportPicture->Remove();
    teleportPicture = nullptr;
    RemoveEffect();
}

StaticPainterA* VTeleport::Effect(int32_t priority, uint8_t level, int32_t atX, int32_t atY)
{
    SattView* view = CurrentMission().view;
    if (!view) return nullptr;
    return new StaticPainterA(view, kTeleportImage, priority, level, atX, atY, 0, 1, 4, 0);
}

void VTeleport::PreStep()
{
    if (state < TP_APPROACH || state > TP_COMING_OUT) return;
    timer = WrapSub(timer, 1);
    if ((state == TP_GOING_IN || state == TP_COMING_OUT) && effectPicture) {
        // Scales the timer's 150 to 0 onto 220 to 0, rounded to the nearest whole. Going in, the
        // level climbs from 34 to 254; coming out, it falls from 254 to 34. With 75 steps left v
        // is 110 and the level 144 either way.
        const int32_t v = WrapAdd(static_cast<int32_t>(int64_t{IntToFixed(WrapMul(110, timer))} / 75), kFixedHalf) >> 16;
        const int32_t level = state == TP_GOING_IN ? 34 + (220 - v) : 34 + v;
        effectPicture->SetLevel(static_cast<uint8_t>(level));
    }
}

void VTeleport::DiscardContacts() { ResetPtrRing(sensor->contacts); }

void VTeleport::Idle()
{
    while (PtrRingHasItems(sensor->contacts)) {
        auto* body = static_cast<Body*>(PopPtrRing(sensor->contacts));
        auto* object = body ? reinterpret_cast<VOSObject*>(body->HandleMessage(BM_GET_OWNER, 0)) : nullptr;
        if (!object || TriggerClassOf(object) != triggerClass) continue;
        current = object;
        link.Reset();
        timer = 0;
        if (!(flags & TELEPORT_SEQUENCE)) {
            object->HandleMessage(OM_SET_TARGET_IF, reinterpret_cast<intptr_t>(destination));
            UpdateMissionState(stateBits, 0, 0);
            // Without the sequence nothing is held, so the loop goes on and sends each matching
            // object in the ring.
            continue;
        }
        link.Set(object);
        state = TP_APPROACH;
        timer = kRecheckSteps;
        // One object is served at a time, so the others waiting in the ring are dropped.
        DiscardContacts();
        return;
    }
}

void VTeleport::Step()
{
    MissionWorld& m = CurrentMission();
    if ((m.missionState & requiredState) != requiredState) {
        DiscardContacts();
        return;
    }
    // Effect gives null without a view, so the picture is then tried again at the next Step.
    if ((flags & TELEPORT_PICTURE) && !teleportPicture)
        teleportPicture = Effect(0xFFF, 0xFE, IntToFixed(CentreX()), IntToFixed(CentreY()));
    if (state == TP_IDLE) {
        Idle();
        return;
    }
    DiscardContacts();
    // Handled before the link is asked: the object was let go when it was sent, and the null link
    // below would end the phase without removing the effect.
    if (state == TP_COMING_OUT) {
        if (timer <= 0) {
            RemoveEffect();
            state = TP_IDLE;
        }
        return;
    }
    if (timer > 0) return;
    // Done before the object is looked up, so the picture goes whether the object is gone, has
    // strayed or is about to be sent.
    if (state == TP_GOING_IN) RemoveEffect();
    VOSObject* object = link.Get();
    if (!object) {
        state = TP_IDLE;
        return;
    }
    const int64_t d = SquaredDistanceTo(object, CentreX(), CentreY());
    switch (state) {
    case TP_APPROACH:
        // At 30 pixels d is 900, between 100 and 3136, so the object is merely looked at again 24
        // steps later.
        if (d >= kLeaveDistance) {
            link.Reset();
            state = TP_IDLE;
        } else if (d < kCentreDistance) {
            state = TP_CENTRE;
            timer = kCentreWait;
        } else {
            timer = kRecheckSteps;
        }
        break;
    case TP_CENTRE:
        if (d >= kCentreDistance) {
            state = TP_APPROACH;
            timer = kBackSteps;
            break;
        }
        effectPicture = Effect(0x60014, 0, IntToFixed(CentreX()), IntToFixed(CentreY()));
        if (m.sound)
            m.sound->Add("SFX.Game_TPIn", IntToFixed(CentreX()), IntToFixed(CentreY()), 0x10000, 0, 0, 0, 0, 0);
        timer = kEffectSteps;
        state = TP_GOING_IN;
        break;
    case TP_GOING_IN:
        // The object must still be at the centre after the 150 steps; if not, no state bits are
        // reported and the approach resumes.
        if (d >= kCentreDistance) {
            state = TP_APPROACH;
            timer = kBackSteps;
            break;
        }
        UpdateMissionState(stateBits, 0, 0);
        object->HandleMessage(OM_SET_TARGET_IF, reinterpret_cast<intptr_t>(destination));
        link.Reset();
        // The destination is already in 16.16, unlike the centre, so it is passed without
        // conversion.
        effectPicture = Effect(0x60014, 0xFE, destination[0], destination[1]);
        timer = kEffectSteps;
        state = TP_COMING_OUT;
        break;
    default:
        break;
    }
}

intptr_t VTeleport::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_SET_SOUL) keptSoul_.Take(argument);
    return 0;
}

VOSObject* BuildTeleport(VOS_System* system, uint8_t* record, const ObjectPars*, Soul*)
{
    return new VTeleport(system, record);
}
