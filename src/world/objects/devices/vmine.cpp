/*
 * Simulates a mine that either floats and bobs or lies under water and rises when a threat comes
 * near. Step reads the sensors and sets the rise and sink bits of controlWord, which
 * ApplyAltitudeControls turns into altitude changes at the start of the next Step. PreStep
 * advances the altitude and switches state as the mine crosses the surface, moving its collision
 * parts on or off the map. Hits and contact only fill pendingDamage; Step subtracts it once and
 * calls Explode when no health is left.
 */
#include "world/objects/devices/vmine.h"

#include "common/fixed.h"
#include "engine/sound/sound_sources.h"
#include "engine/system/fatal.h"
#include "engine/system/stack_queue.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/data/world_resource.h"
#include "world/objects/armor_table.h"
#include "world/objects/collision_parts.h"
#include "world/objects/hit_record.h"
#include "world/objects/vburst.h"
#include "world/painters/object_painters.h"
#include "world/painters/static_painters.h"

namespace {

constexpr int32_t kSurface = kFixedOne;         // at or below: under water
constexpr int32_t kTop = 0x20000;               // 2.0
constexpr int32_t kBobLow = 0x1A000;            // 1.625
// Bits of controlWord. The code clears one whenever it sets the other, so the mine is not told to
// rise and sink together.
constexpr uint32_t kRise = 0x4000;
constexpr uint32_t kSink = 0x8000;
constexpr int32_t kParked = -256;
constexpr int32_t kStayUpSteps = 100;
constexpr int32_t kPulseSteps = 100;
constexpr int32_t kMineBurst = 12;
constexpr int32_t kDefaultScore = 0x100;

// Sets the size only; PlaceParts gives the position before the sensor joins a plane.
ObjectSensor* MakeSensor(int32_t width, int32_t height)
{
    auto* s = new ObjectSensor;
    s->rect.width = width;
    s->rect.height = height;
    return s;
}

} // namespace

VMine::VMine(VOS_System* system, const uint8_t* record, const ObjectPars* defaults) : VObjectL(system)
{
    MissionWorld& m = CurrentMission();
    position.changed = 1;
    position.x = IntToFixed(RecordWord(record, MR_X));
    position.y = IntToFixed(RecordWord(record, MR_Y));
    position.heading = IntToFixed(RecordWord(record, MR_HEADING));
    // Only a record altitude of exactly 1 makes a mine that lies under water; other values make it
    // float.
    floating = RecordWord(record, MR_ALTITUDE) == 1 ? 0 : 1;
    altitude.changed = 1;
    // Only where the bobbing starts: each machine may draw its own.
    altitude.x = floating ? kBobLow + 0x1000 * FreeRandom(0, 6) : kSurface;
    const int32_t move[6] = {1, 0, 0, 0, 0, -1};
    altitude.AddDirMove(move);

    const int32_t source = RecordWord(record, MR_ORP_SOURCE);
    // The source word picks the parameters: 0 is fatal, -1 copies the defaults passed in, and
    // other values read 40 words from the record itself.
    if (source == 0) FatalError("ORP not found!", kMineModule, __LINE__);
    if (source == -1) {
        if (!defaults) BrokenResource(__LINE__, "GAME.ObjectsPars");
        parameters = *defaults;
    } else {
        for (int i = 0; i < 40; ++i) parameters.words[i] = RecordWord(record, MR_ORP_BLOCK + 4 * i);
    }
    scoreValue = RecordWord(record, MR_SCORE_VALUE);
    recordId = RecordWord(record, MR_RECORD_ID);
    requiredState = static_cast<uint32_t>(RecordWord(record, MR_STATE_BITS));
    stateBits = RecordWord(record, MR_STATE_MASK);
    findId = RecordWord(record, MR_OBJECT_ID);
    side = static_cast<uint32_t>(RecordWord(record, MR_SIDE_BITS));
    hostileMask = static_cast<uint32_t>(RecordWord(record, MR_HOSTILE_MASK));
    reportCounter = RecordWord(record, MR_COUNTER_INDEX);
    reportTarget = RecordWord(record, MR_COUNTER_TARGET);
    // One non-zero override replaces both values, so its zero partner is taken literally. This has
    // to follow the parameter copy, which would otherwise overwrite it.
    if (RecordWord(record, MR_ARMOR_OVERRIDE) != 0 || RecordWord(record, MR_ARMOR_OVERRIDE2) != 0) {
        parameters.At(0x94) = RecordWord(record, MR_ARMOR_OVERRIDE);
        parameters.At(0x98) = RecordWord(record, MR_ARMOR_OVERRIDE2);
    }
    const int32_t maxWord = RecordWord(record, MR_MAX_HEALTH);
    // A record value is in whole points and is converted, while the parameter value is used as it
    // stands. Maximum health comes first because a zero initial health means full.
    maxHealth = maxWord != 0 ? IntToFixed(maxWord) : parameters.At(0x3C);
    const int32_t healthWord = RecordWord(record, MR_INITIAL_HEALTH);
    health = healthWord != 0 ? IntToFixed(healthWord) : maxHealth;

    // A floating mine skips the rising phase and begins in the bobbing state, heading upwards.
    if (floating) {
        controlWord = kRise;
        state = MINE_UP;
    }
    if (m.view)
        picture = new StillPainter_OS(m.view, &position, &altitude, 0xFFFFFFFFu, -1, kSurface, kTop, "Mine", 0x1000,
                                      0, 0x60000);
}

VMine::~VMine()
{
    // Covers a mine deleted before its insertion; OnRemove drops the picture otherwise.
    if (!inserted_ && picture) picture->Remove();
}

void VMine::OnInsert()
{
    LoadUnitSoundEffects(reinterpret_cast<const char*>(HandleMessage(OM_GET_NAME, 0)), soundEffects);
    MissionWorld& m = CurrentMission();
    proximity = MakeSensor(parameters.At(0x50), parameters.At(0x54));
    // Contact sensor and body have the same size and PlaceParts keeps them at the same spot, so
    // what touches the body also reaches the sensor.
    contact = MakeSensor(parameters.At(0x48), parameters.At(0x4C));
    body = new ObjectBody;
    body->rect.width = parameters.At(0x48);
    body->rect.height = parameters.At(0x4C);
    // Called without notification because the parts are not on their planes yet; they are attached
    // already in position.
    PlaceParts(0);
    proximity->AttachToPlane(m.planes[2]);
    contact->AttachToPlane(m.planes[2]);
    body->AttachWithOwner(m.planes[0], this);
    stayUp = kStayUpSteps;
    pulseCountdown = 0;
    pulseFlag = 0;
    inserted_ = true;
}

void VMine::OnRemove()
{
    if (body) body->RemoveFromPlane();
    if (contact) contact->RemoveFromPlane();
    if (proximity) proximity->RemoveFromPlane();
    body = nullptr;
    contact = nullptr;
    proximity = nullptr;
    if (picture) picture->Remove();
    picture = nullptr;
    keptSoul_.Release();
    VObjectL::OnRemove();
}

// Body and contact sensor are parked while the mine is at or below the surface, so it cannot be
// touched there. The proximity sensor is parked for good on a floating mine, which has no need to
// be woken. A notify of 1 marks the parts as moved and is for parts already on a plane.
void VMine::PlaceParts(int32_t notify)
{
    const int32_t x = FixedRound(position.x), y = FixedRound(position.y);
    const bool under = altitude.x <= kSurface;
    body->rect.x = contact->rect.x = under ? kParked : x;
    body->rect.y = contact->rect.y = under ? kParked : y;
    proximity->rect.x = floating ? kParked : x;
    proximity->rect.y = floating ? kParked : y;
    if (notify == 1) {
        body->MarkMoved();
        contact->MarkMoved();
        proximity->MarkMoved();
    }
}

// Alternates the proximity sensor between full size and 2 by 2. From the initial zeros the first
// call shrinks it, the second restores it and sets 100, the next 99 return early and the one after
// shrinks it again: 100 calls at full size for each one small.
void VMine::Pulse()
{
    if (--pulseCountdown > 0) return;
    if (pulseFlag) {
        proximity->rect.width = parameters.At(0x50);
        proximity->rect.height = parameters.At(0x54);
        pulseCountdown = kPulseSteps;
        pulseFlag = 0;
    } else {
        proximity->rect.width = 2;
        proximity->rect.height = 2;
        pulseFlag = 1;
    }
    PlaceParts(1);
}

void VMine::PreStep()
{
    // The state follows the altitude reached, not the control bits, so the body appears only once
    // the mine has really left the water and is parked only once it is back under.
    if (state == MINE_DOWN && altitude.x > kSurface) {
        PlaceParts(1);
        state = MINE_RISING;
    } else if (state == MINE_SINKING && altitude.x <= kSurface) {
        PlaceParts(1);
        state = MINE_DOWN;
    }
    if ((state == MINE_UP || state == MINE_SINKING) && !floating) Pulse();
    altitude.Step();
}

bool VMine::IsThreat(void* p)
{
    auto* b = static_cast<Body*>(p);
    auto* owner = b ? reinterpret_cast<VOSObject*>(b->HandleMessage(BM_GET_OWNER, 0)) : nullptr;
    // The mine's own body can lie under its sensors and must not set it off.
    if (!owner || owner == this) return false;
    const auto s = static_cast<uint32_t>(owner->HandleMessage(OM_GET_SIDE, 0));
    const intptr_t medium = owner->HandleMessage(OM_GET_MEDIUM, 0);
    // Both tests must pass: a shared bit between the owner's side and the hostile mask, and medium
    // 2 or 3. A mine answers 6 itself, so mines do not trigger one another.
    return (s & hostileMask) != 0 && (medium == 3 || medium == 2);
}

// Takes the sensor's contacts up to the first threat; the rest are dropped.
bool VMine::FirstThreat(ObjectSensor* sensor)
{
    bool found = false;
    while (!found && PtrRingHasItems(sensor->contacts)) found = IsThreat(PopPtrRing(sensor->contacts));
    ResetPtrRing(sensor->contacts);
    return found;
}

void VMine::Step()
{
    ApplyAltitudeControls(static_cast<int32_t>(controlWord), &altitude, &parameters);
    if (state == MINE_DOWN) {
        ResetPtrRing(contact->contacts);
        if (FirstThreat(proximity)) {
            // The rise bit is set just below, so the sound plays once even if threats are reported
            // again before PreStep changes the state.
            if (!(controlWord & kRise)) {
                if (SoundSources* sound = CurrentMission().sound)
                    sound->Add("SFX.Game_MineUp", position.x, position.y, 0x4000, 0, 0, 0, 0, 0);
            }
            controlWord = (controlWord | kRise) & ~kSink;
        }
    } else {
        if (floating) {
            ResetPtrRing(proximity->contacts);
        } else if (FirstThreat(proximity)) {
            // A threat near a sinking mine turns it round before it goes under; in the other
            // raised states it only renews the stay of 100 steps.
            if (state == MINE_SINKING) {
                state = MINE_RISING;
                controlWord = (controlWord | kRise) & ~kSink;
            }
            stayUp = kStayUpSteps;
        }
        // Twice the current health guarantees destruction: 5 less 10 leaves -5. It replaces
        // whatever damage the hits had gathered for this step.
        if (FirstThreat(contact)) pendingDamage = WrapMul(health, 2);
    }
    if (pendingDamage != 0 && health > 0) health = WrapSub(health, pendingDamage);
    if (health <= 0) Explode();
    // Below the threshold the mine regains a fixed amount each step.
    if (health < parameters.At(0x40)) health = WrapAdd(health, parameters.At(0x44));
    pendingDamage = 0;
    switch (state) {
    case MINE_RISING:
        if (altitude.x >= kTop) {
            // The bits are cleared on arrival; the bobbing rules of MINE_UP take over at the next
            // Step.
            state = MINE_UP;
            controlWord &= ~(kRise | kSink);
        }
        break;
    case MINE_SINKING:
        // Stops the descent at the surface; the next PreStep parks the parts and sets MINE_DOWN.
        if (altitude.x <= kSurface) controlWord &= ~(kRise | kSink);
        break;
    case MINE_UP:
        // Reversing at 2.0 and at 1.625 makes the mine bob; between the two the bits stay as they
        // are.
        if (altitude.x >= kTop) controlWord = (controlWord | kSink) & ~kRise;
        else if (altitude.x <= kBobLow) controlWord = (controlWord | kRise) & ~kSink;
        // Placed after the bobbing rules so that the sink order overrides a rise they may just
        // have set.
        if (!floating && --stayUp <= 0) {
            state = MINE_SINKING;
            controlWord = (controlWord | kSink) & ~kRise;
        }
        break;
    default:
        break;
    }
}

void VMine::Explode()
{
    MissionWorld& m = CurrentMission();
    // The mission state is reported only if its required bits are all present; a mine with none
    // reports in any case.
    if ((m.missionState & requiredState) == requiredState) UpdateMissionState(stateBits, reportTarget, reportCounter);
    if (m.sound) {
        const UnitSoundEffect& e = soundEffects[3 + SyncRandom(0, 2)];
        m.sound->Add(e.name, position.x, position.y, 0x10000, 0, 0, 0, 0, 0);
    }
    new VBurst(GetSystem(), nullptr, nullptr, ObjectBurstEntry(kMineBurst), position.x, position.y,
               static_cast<int32_t>(kMineBurst | BF_DYING | BF_NO_PICTURE), 1);
    if (m.view)
        new StaticPainterS(m.view, "Mine.Blow", 0xFFF, position.x, position.y,
                           WrapAngle256(FixedRound(position.heading)), 0, 4, 2);
    Remove();
}

// Adds up damage for the next Step instead of lowering health at once, so several hits in one step
// combine. A hit at altitude 10 or more is acknowledged without effect.
intptr_t VMine::Hit(const HitRecord& hit)
{
    if (hit.altitude >= 10) return 1;
    int32_t d = ArmorDamage(parameters.At(0x94), parameters.At(0x98), hit, maxHealth);
    // The factor has 16 fraction bits, so 0x8000 halves the damage: 0x30000 becomes 0x18000. The
    // product is formed in 64 bits because it can exceed 32.
    d = static_cast<int32_t>((int64_t{d} * OtherDamageFactor(CurrentMission().difficultyLevel)) >> 16);
    const int32_t left = WrapSub(health, pendingDamage);
    // Credit goes only to the hit that crosses zero, counting damage still pending. With health 5
    // and three hits of 3, what is left runs 5, 2, -1, so the second attacker is credited and the
    // third is not.
    if (left > 0 && WrapSub(left, d) <= 0 && hit.attacker)
        hit.attacker->HandleMessage(OM_KILL_CREDIT, reinterpret_cast<intptr_t>(this));
    pendingDamage = WrapAdd(pendingDamage, d);
    return 1;
}

intptr_t VMine::HandleMessage(int32_t code, intptr_t argument)
{
    auto* words = reinterpret_cast<int32_t*>(argument);
    switch (code) {
    case OM_GET_TARGET:
        if (inactive) return 0;
        words[0] = position.x;
        words[1] = position.y;
        words[2] = WrapAngle256(FixedRound(position.heading));
        return 1;
    case OM_GET_POSITION:
        words[0] = words[1] = 0;
        return 1;
    case OM_SET_TARGET:
        if (inactive) return 0;
        position.x = words[0];
        position.y = words[1];
        // The reverse of OM_GET_TARGET: the whole angle goes back into the upper 16 bits.
        position.heading = WrapShl(words[2], 16);
        position.changed = 1;
        return 1;
    case OM_GET_MEDIUM:
        return 6;
    case OM_GET_SIDE:
        return static_cast<intptr_t>(side);
    case OM_GET_HOSTILE_MASK:
        return static_cast<intptr_t>(hostileMask);
    case OM_SET_SOUL:
        keptSoul_.Take(argument);
        return 0;
    case OM_GET_BURST_KIND:
        return kMineBurst;
    case OM_GET_SCORE_VALUE:
        // A record without a score of its own is worth the default.
        return scoreValue != 0 ? scoreValue : kDefaultScore;
    case OM_GET_ORP_PAIR:
        words[0] = parameters.At(0x48);
        words[1] = parameters.At(0x4C);
        return 1;
    case OM_GET_TARGET_PICTURE:
        return 13;
    case OM_HIT:
        return Hit(*reinterpret_cast<const HitRecord*>(argument));
    case OM_GET_HEALTH:
        words[0] = maxHealth;
        // Clamped for the asker, since health falls below zero when the last damage exceeds what
        // was left.
        words[1] = health < 0 ? 0 : health > maxHealth ? maxHealth : health;
        return 1;
    case OM_GET_ALTITUDE:
        return 1;
    case OM_SHOW_LIFEBAR:
        return 1;
    case OM_GET_RECORD_ID:
        return recordId;
    case OM_GET_NAME:
        // OnInsert also asks for this name, to load the sound effects that Explode picks from.
        return reinterpret_cast<intptr_t>("Mine");
    case OM_FIND_ID: {
        auto* record = reinterpret_cast<FindIdRecord*>(argument);
        // A mine with another id answers 0 and leaves the record untouched.
        if (record->id != findId) return 0;
        record->object = this;
        return 1;
    }
    default:
        return VObjectL::HandleMessage(code, argument);
    }
}

// The soul argument is ignored here; a mine receives one through OM_SET_SOUL and merely keeps it
// until removal.
VOSObject* BuildMine(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul*)
{
    return new VMine(system, record, pars);
}
