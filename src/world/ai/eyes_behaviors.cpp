/*
 * Turns sensor contacts into what a unit sees. EyesBehaviorA rebuilds a queue of hostile owners at
 * each step, while BEyesBehaviorA gathers contacts into a perception that lasts across steps,
 * holds a rocket target chosen from it, obeys target commands and answers cockpit requests. Its
 * Act purges, gathers, tracks and then runs commands, so that a target is chosen with this step's
 * contacts known. FillHud later reads the picture, view and size pair that TrackTarget left. The
 * target is held by a link, and while targetLink is 0 its pointer must not be called through.
 */
#include "world/ai/eyes_behaviors.h"

#include "engine/vos/geometry.h"
#include "engine/vos/plane.h"
#include "engine/vos/vos_system.h"
#include "engine/vss/rect.h"
#include "engine/vss/rotate_screen.h"
#include "world/ai/soul.h"
#include "world/core/mission_world.h"
#include "world/core/object_messages.h"
#include "world/core/phys_body.h"
#include "world/core/satt_view.h"
#include "world/core/think_block.h"
#include "world/data/game_tables.h"
#include "world/objects/collision_parts.h"
#include "world/objects/hud_status.h"

#include <algorithm>
#include <climits>

namespace {

constexpr uint32_t kGuidedRocket = 0x4;
// The ranges are kept squared so that they compare directly with SquaredPixelDistance, without a
// root.
constexpr int64_t kNearest = 576;      // 24 pixels, squared
constexpr int64_t kKeepFarthest = 6400; // 80 pixels
constexpr int64_t kSelectRange = 65536; // 256 pixels
constexpr int32_t kCorridorLength = 800;
constexpr int32_t kCorridorNear = 50;

// The contact must be a Body, since the cast from void* checks nothing.
VOSObject* BodyOwner(void* contact)
{
    auto* body = static_cast<Body*>(contact);
    return reinterpret_cast<VOSObject*>(body->HandleMessage(BM_GET_OWNER, 0));
}

// Forgets the entries by resetting both indices; the objects they point to are left alone.
void EmptyQueue(Queue& q)
{
    q.readIndex = -1;
    q.writeIndex = -1;
}

int64_t SquaredDistanceTo(const PhysBody& body, VOSObject* object)
{
    Fixed x = 0, y = 0;
    TargetPosition(object, &x, &y);
    return SquaredPixelDistance(x, y, body.x, body.y);
}

// With h at 16, bearings 0 to 15 and 241 to 255 pass while 16 and 240 do not. An h of 0 lets
// nothing through.
bool WithinHalfAngle(int32_t b, int32_t h) { return b < h || b > 256 - h; }

// |v| of a 32-bit difference, INT32_MIN kept at INT32_MAX.
int32_t Magnitude(int32_t v)
{
    // Negated in 64 bits because -INT32_MIN does not fit in 32.
    return static_cast<int32_t>(std::min<int64_t>(v < 0 ? -int64_t{v} : int64_t{v}, INT32_MAX));
}

} // namespace

// An id outside the weapon table gives a default RocketLock. The lock mask is bits 16 to 23 of the
// flags, so flags of 0x50004 mean guided with mask 5.
RocketLock RocketLockOf(int32_t weaponId)
{
    RocketLock lock;
    const GameTables& t = CurrentGameTables();
    if (weaponId < 0 || static_cast<size_t>(weaponId) >= t.rocketWeapons.size()) return lock;
    const WeaponPars& w = t.rocketWeapons[static_cast<size_t>(weaponId)];
    const auto flags = static_cast<uint32_t>(w.weaponFlags);
    lock.guided = (flags & kGuidedRocket) != 0;
    lock.lockMask = (flags >> 16) & 0xFF;
    lock.halfAngle = w.lockCone;
    return lock;
}

RocketLock CurrentRocketLock(const ThinkBlock& block)
{
    if (!block.weapons || block.rocketSlot < 0 || block.rocketSlot > 3) return RocketLock{};
    // The four slots hold their weapon ids in consecutive words, so slot 2 is read at 0x40.
    return RocketLockOf(block.weapons->At(0x38 + 4 * block.rocketSlot));
}

// ---- EyesBehaviorA ----

EyesBehaviorA::EyesBehaviorA() : seen(kPtrElementSize, kEyesQueueCapacity, nullptr) {}

BehaviorS* EyesBehaviorA::ToStored() { return new EyesBehaviorS; }

// Popping empties the ring, so a contact is handled once. Without a soul the ring is still
// drained, but nothing is queued.
void EyesBehaviorA::ScanSensor(ThinkBlock* block, int32_t part, Soul* soul)
{
    while (void* contact = PopPtrRing(block->partSensors[part]->contacts)) {
        VOSObject* owner = BodyOwner(contact);
        if (!owner) continue;
        if (soul && soul->HandleMessage(SM_IS_HOSTILE, reinterpret_cast<intptr_t>(owner)) != 0) seen.PushPtr(owner);
    }
}

// The output points at this object's own queue, so its contents last only until the next Act or
// the deletion of the behaviour.
int32_t EyesBehaviorA::Act(ThinkBlock* block, Soul* soul, QueueD** output)
{
    if (output) *output = &seen;
    EmptyQueue(seen);
    const int32_t parts = std::min(block->partCount, kMaxObjectParts);
    for (int32_t i = 0; i < parts; ++i) {
        if (block->partFlags[i] != 0 || !block->partSensors[i]) continue;
        // Rings of the other part kinds are emptied unread, so that old contacts do not pile up in
        // them.
        if (block->partKinds[i] == 1) ScanSensor(block, i, soul);
        else ResetPtrRing(block->partSensors[i]->contacts);
    }
    return seen.IsEmpty() ? 0 : 2;
}

// ---- BEyesBehaviorA ----

BEyesBehaviorA::BEyesBehaviorA() : out(kPtrElementSize, kEyesQueueCapacity, nullptr) {}

BEyesBehaviorA::~BEyesBehaviorA()
{
    if (target && targetLink) target->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(&targetLink));
    targetLink = 0;
    target = nullptr;
}

BehaviorS* BEyesBehaviorA::ToStored() { return new BEyesBehaviorS; }

void BEyesBehaviorA::GatherSensor(ThinkBlock* block, int32_t part)
{
    while (void* contact = PopPtrRing(block->partSensors[part]->contacts)) {
        // The part's own body can turn up among its contacts and is passed over.
        if (contact == block->partBodies[part]) continue;
        perception.Add(BodyOwner(contact));
    }
}

// A picture of -1 rules an object out, as does the unit itself. The side must share a bit with
// hostileMask and the lock class one with the rocket's lock mask, so a mask of 0 admits nobody.
bool BEyesBehaviorA::Eligible(VOSObject* c, const ThinkBlock& block, const RocketLock& rocket, VOSObject* self) const
{
    if (c->HandleMessage(OM_GET_TARGET_PICTURE, 0) == -1) return false;
    if (c == self) return false;
    if ((static_cast<uint32_t>(c->HandleMessage(OM_GET_SIDE, 0)) & block.hostileMask) == 0) return false;
    if ((static_cast<uint32_t>(c->HandleMessage(OM_GET_LOCK_CLASS, 0)) & rocket.lockMask) == 0) return false;
    return true;
}

// Picks the nearest eligible object in the rocket's cone, at least 24 and under 256 pixels away,
// and links to it. Cycling leaves the old target out: with candidates at 30, 40 and 50 pixels,
// cycling from the one at 30 gives 40, and cycling again gives 30.
void BEyesBehaviorA::SelectTarget(ThinkBlock* block, bool cycling, VOSObject* self)
{
    const RocketLock rocket = CurrentRocketLock(*block);
    // The old link goes before a new one is made, because both use the same word. Without a link
    // the pointer may be stale, so it is cleared rather than used as the starting point below.
    if (targetLink) target->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(&targetLink));
    else target = nullptr;
    VOSObject* old = cycling ? target : nullptr;
    targetLink = 0;
    VOSObject* best = nullptr;
    int64_t bestDistance = kSelectRange;
    const PhysBody& body = *block->motion;
    auto inCone = [&](VOSObject* c) {
        Fixed x = 0, y = 0;
        TargetPosition(c, &x, &y);
        return WithinHalfAngle(RelativeBearing(body, x, y), rocket.halfAngle);
    };
    VOSObject* first = perception.NextAfter(target);
    for (VOSObject* c = first; c;) {
        if (c != old && Eligible(c, *block, rocket, self)) {
            const int64_t d = SquaredDistanceTo(body, c);
            // The strict comparison lets the first one met win a tie, and the round starts just
            // after the old target.
            if (d >= kNearest && d < bestDistance && inCone(c)) {
                best = c;
                bestDistance = d;
            }
        }
        c = perception.NextAfter(c);
        // The perception is walked as a ring, so coming back to the first object ends the round.
        if (c == first) break;
    }
    // When cycling finds nobody else, the old target is taken back if it still passes; no upper
    // distance is applied here.
    if (!best && old && Eligible(old, *block, rocket, self) && SquaredDistanceTo(body, old) >= kNearest && inCone(old))
        best = old;
    target = best;
    if (target) target->HandleMessage(OM_ADDLINK, reinterpret_cast<intptr_t>(&targetLink));
}

// Needs a linked target. A lockMode other than 0 waives the distance test, but never the lock
// class. Without it, a target chosen between 80 and 256 pixels fails here at each step, so the
// choice is made afresh until one lies between 24 and 80.
int32_t BEyesBehaviorA::KeepTarget(ThinkBlock* block, const RocketLock& rocket)
{
    if ((static_cast<uint32_t>(target->HandleMessage(OM_GET_LOCK_CLASS, 0)) & rocket.lockMask) == 0) return 0;
    if (lockMode != 0) return 1;
    const int64_t d = SquaredDistanceTo(*block->motion, target);
    return d >= kNearest && d <= kKeepFarthest ? 1 : 0;
}

void BEyesBehaviorA::TrackTarget(ThinkBlock* block, Soul* soul)
{
    const RocketLock rocket = CurrentRocketLock(*block);
    // An unguided rocket holds no target, so the link is withdrawn at once.
    if (!rocket.guided) {
        if (targetLink) target->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(&targetLink));
        targetLink = 0;
        target = nullptr;
        return;
    }
    VOSObject* self = SoulObject(soul);
    // The target must still be perceived as well as linked: PurgeFar may have removed it while its
    // link lives on.
    if (perception.Contains(target) && targetLink) {
        if (!KeepTarget(block, rocket)) SelectTarget(block, false, self);
    } else {
        SelectTarget(block, false, self);
    }
    // Refreshed at each step for FillHud, which does not ask the target for them again.
    if (target) {
        targetPicture = static_cast<int32_t>(target->HandleMessage(OM_GET_TARGET_PICTURE, 0));
        target->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(targetView));
        target->HandleMessage(OM_GET_ORP_PAIR, reinterpret_cast<intptr_t>(targetPair));
    }
}

// Makes one round of the soul's command queue. The marker pushed at the end shows where the round
// stops, and commands not handled here go back in behind it in their old order: A, cycle, B leaves
// A, B. The value -1 therefore cannot serve as a command.
void BEyesBehaviorA::RunCommands(Queue* commands, ThinkBlock* block, Soul* soul)
{
    // Pop writes into a 4-byte int, so a queue with any other element size is left alone.
    if (!commands || commands->elementSize != static_cast<int32_t>(sizeof(int32_t))) return;
    const int32_t marker = -1;
    commands->Push(&marker);
    int32_t command = 0;
    while (commands->Pop(&command) && command != marker) {
        if (command == kCommandCycleTarget) {
            SelectTarget(block, true, SoulObject(soul));
        } else if (command == kCommandLockMode) {
            if (Locked()) lockMode ^= 1;
        } else {
            commands->Push(&command);
        }
    }
}

int32_t BEyesBehaviorA::Act(ThinkBlock* block, Soul* soul, QueueD** output)
{
    if (output) *output = &out;
    EmptyQueue(out);
    const PhysBody& body = *block->motion;
    perception.PurgeFar(FixedRound(body.x), FixedRound(body.y), RocketParsEntry(0).At(0x58));
    const int32_t parts = std::min(block->partCount, kMaxObjectParts);
    for (int32_t i = 0; i < parts; ++i) {
        if (block->partFlags[i] != 0 || !block->partSensors[i]) continue;
        if (block->partKinds[i] == 1) GatherSensor(block, i);
        else ResetPtrRing(block->partSensors[i]->contacts);
    }
    // Tracking comes before the commands, so cycling starts from a target already checked in this
    // step.
    TrackTarget(block, soul);
    if (soul) RunCommands(reinterpret_cast<Queue*>(soul->HandleMessage(SM_GET_COMMANDS, 0)), block, soul);
    return out.IsEmpty() ? 0 : 2;
}

// Looks along the heading for perceived objects. It sets sights when one lies in the corridor and
// answers 1 when such an object is also between 20 and 160 pixels away and below altitude 4.
int32_t BEyesBehaviorA::ScanCorridor(const PhysBody& body, int32_t length, const VOSObject* excluded)
{
    sights = 0;
    VOSObject* first = perception.NextAfter(nullptr);
    if (!first) return 0;
    const int32_t a = WholeHeading(body);
    const int32_t c = Cosine(a), s = Sine(a);
    const Fixed nx = WrapAdd(body.x, WrapMul(kCorridorNear, c)), ny = WrapSub(body.y, WrapMul(kCorridorNear, s));
    const Fixed fx = WrapAdd(body.x, WrapMul(length, c)), fy = WrapSub(body.y, WrapMul(length, s));
    RectXYWH box;
    // The box spans the unit and the corridor's far end with 16 pixels to spare on each side,
    // which is why 32 is added to width and height. It is a coarse test ahead of SideOfLine.
    box.x = FixedRound(std::min(body.x, fx)) - 16;
    box.y = FixedRound(std::min(body.y, fy)) - 16;
    box.w = FixedRound(Magnitude(WrapSub(fx, body.x))) + 32;
    box.h = FixedRound(Magnitude(WrapSub(fy, body.y))) + 32;
    const int32_t ux = FixedRound(body.x), uy = FixedRound(body.y);
    const int32_t dirX = FixedRound(WrapSub(nx, body.x)) + 1, dirY = FixedRound(WrapSub(ny, body.y)) + 1;
    for (VOSObject* o = first; o;) {
        if (o != excluded) {
            int32_t px = 0, py = 0;
            RoundedTarget(o, &px, &py);
            if (PointInRect(box, px, py) && SideOfLine(px, py, ux, uy, dirX, dirY, 256) == -1) {
                sights = 1;
                const int64_t dx = int64_t{px} - ux, dy = int64_t{py} - uy;
                const int64_t d = dx * dx + dy * dy;
                if (d > 400 && d < 25600 && o->HandleMessage(OM_GET_ALTITUDE, 0) < 4) return 1;
            }
        }
        o = perception.NextAfter(o);
        if (o == first) break;
    }
    return 0;
}

int32_t BEyesBehaviorA::FillHud(const BehaviorHudRequest& request)
{
    HudStatus& r = *request.status;
    auto* block = reinterpret_cast<ThinkBlock*>(request.object->HandleMessage(OM_GET_THINK_BLOCK, 0));
    MissionWorld& m = CurrentMission();
    // The rocket kind is read from the status itself, so the caller must have filled it in
    // beforehand.
    if (Locked() && RocketLockOf(r.rocketKind).guided && targetPicture != -1) {
        r.targetLocked = lockMode;
        r.targetImage = targetPicture - 1;
        // The scale is 16.16 and the pair is in whole units: a width of 20 at scale 0x8000 gives
        // 10. Without a view the scale is 1.0.
        const int32_t scale = m.view ? m.view->worldScale : kFixedOne;
        r.targetWidth = FixedRound(static_cast<int32_t>(int64_t{targetPair[0]} * scale));
        r.targetHeight = FixedRound(static_cast<int32_t>(int64_t{targetPair[1]} * scale));
        int32_t health[2] = {};
        target->HandleMessage(OM_GET_HEALTH, reinterpret_cast<intptr_t>(health));
        const int32_t whole = FixedRound(health[0]);
        // A maximum that rounds to 0 shows no health rather than dividing by it.
        if (whole == 0) {
            r.targetLife = 0;
        } else {
            // The percentage is worked out in 16.16: a maximum of 80 gives q = 81920, or 1.25, and
            // a health of 20 then gives 25.
            const int32_t q = DivTrunc(100 << 16, whole);
            r.targetLife = FixedRound(static_cast<int32_t>(int64_t{FixedRound(health[1])} * q));
        }
        if (m.view && m.view->rotateScreen) {
            Fixed sx = 0, sy = 0;
            m.view->rotateScreen->WorldToScreen(targetView[0], targetView[1], &sx, &sy);
            RotateScreen::RoundToPixels(&sx, &sy);
            r.targetX = sx;
            r.targetY = sy;
        }
    } else {
        // An image of -1 marks that there is no target to show; the other target words keep their
        // earlier values.
        r.targetImage = -1;
    }
    if (block && block->motion) r.aimingLine = ScanCorridor(*block->motion, kCorridorLength, request.object);
    // Read after ScanCorridor, which sets it. With no think block or motion it still holds the
    // result of the last scan.
    r.light2 = sights;
    r.light1 = perception.NextAfter(nullptr) ? 1 : 0;
    return 1;
}

intptr_t BEyesBehaviorA::HandleMessage(int32_t code, intptr_t argument)
{
    switch (code) {
    case BM_GET_TARGET:
        return Locked() ? reinterpret_cast<intptr_t>(target) : 0;
    case BM_FILL_HUD: {
        const auto* request = reinterpret_cast<const BehaviorHudRequest*>(argument);
        // A request without a status or an object is answered 0 and writes nothing.
        if (!request || !request->status || !request->object) return 0;
        return FillHud(*request);
    }
    default:
        return 0;
    }
}
