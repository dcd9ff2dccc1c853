/*
 * Keeps static buildings that take damage and, built on them, barrels and boxes. The constructor
 * copies the map record into fields; insertion loads the sounds and puts two collision bodies into
 * planes. A hit message only adds to pendingDamage; the next Step takes the sum off the health
 * and, at zero or below, calls Destroy, which reports to the mission, plays a sound, makes a burst
 * and removes the building. Name and burst kind are asked for by message, so a derived class's
 * answers reach this shared path.
 */
#include "world/objects/units/vware_stuff.h"

#include "common/fixed.h"
#include "engine/sound/sound_sources.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/objects/armor_table.h"
#include "world/objects/collision_parts.h"
#include "world/objects/hit_record.h"
#include "world/objects/vburst.h"
#include "world/painters/overlay_painters.h"
#include "world/painters/static_painters.h"
#include "world/painters/vbirth.h"

#include <cstdio>

namespace {

// Record words of a building beyond the units' common ones.
constexpr int32_t kRecordWidth = 0x38;
constexpr int32_t kRecordHeight = 0x3C;
constexpr int32_t kRecordSecondArmor = 0xA4;

constexpr int32_t kLifeBarForever = 1000000;
constexpr Fixed kDefaultMaxHealth = 0x200000; // 32.0
constexpr int32_t kDestroyedHealth = 0x10000000;
constexpr int32_t kAirAltitude = 10;

constexpr int32_t kGroundPriority = 0x100;
constexpr int32_t kWreckPriority = 0xFFF;
constexpr Fixed kGroundShadowAltitude = 0x60000; // 6.0

} // namespace

// ---- VBuilding ----

VBuilding::VBuilding(VOS_System* system, const uint8_t* record, int32_t variantNumber)
    : VObjectL(system), variant(variantNumber)
{
    MissionWorld& m = CurrentMission();
    flags = static_cast<uint32_t>(RecordWord(record, MR_FLAGS));
    // Place and size are kept in whole units; IntToFixed turns the place into 16.16 wherever
    // painters, sounds or bursts need it.
    x = RecordWord(record, MR_X);
    y = RecordWord(record, MR_Y);
    heading = RecordWord(record, MR_HEADING);
    recordId = RecordWord(record, MR_RECORD_ID);
    // This word is the condition that Destroy tests against the mission state; the next one is
    // what it hands to UpdateMissionState.
    requiredState = static_cast<uint32_t>(RecordWord(record, MR_STATE_BITS));
    stateBits = RecordWord(record, MR_STATE_MASK);
    width = RecordWord(record, kRecordWidth);
    height = RecordWord(record, kRecordHeight);
    armorClass = RecordWord(record, MR_ARMOR_OVERRIDE);
    secondArmorWord = RecordWord(record, kRecordSecondArmor);
    partFlags = static_cast<uint32_t>(RecordWord(record, MR_PART_FLAGS));
    findId = RecordWord(record, MR_OBJECT_ID);
    reportCounter = RecordWord(record, MR_COUNTER_INDEX);
    reportTarget = RecordWord(record, MR_COUNTER_TARGET);
    scoreValue = RecordWord(record, MR_SCORE_VALUE);
    lockWord = static_cast<uint32_t>(RecordWord(record, MR_LOCK_CLASS));
    hostileMask = static_cast<uint32_t>(RecordWord(record, MR_HOSTILE_MASK));
    side = static_cast<uint32_t>(RecordWord(record, MR_SIDE_BITS));
    // Both health words are 16.16 as stored.
    maxHealth = RecordWord(record, MR_MAX_HEALTH);
    // Zero in the record means not given. The maximum is settled first because a missing health
    // falls back on it: two zeros give 32.0 for both.
    if (maxHealth == 0) maxHealth = kDefaultMaxHealth;
    health = RecordWord(record, MR_INITIAL_HEALTH);
    if (health == 0) health = maxHealth;
    if (m.view) lifeBar = new LifeBarPainter(m.view, this);
    // Must follow the making of the bar, since the handler does nothing without one. Called from a
    // constructor, it reaches VBuilding's own handler even when a VWareStuff is being built.
    HandleMessage(OM_SHOW_LIFEBAR, m.lifeBars == 1 ? kLifeBarForever : 2);
    if (flags & UF_BIRTH_FLASH) new VBirth(system, IntToFixed(x), IntToFixed(y), 0);
}

VBuilding::~VBuilding()
{
    // One the object system deletes before its insertion gives up its bar.
    if (!inserted_ && lifeBar) lifeBar->Remove();
}

void VBuilding::OnInsert()
{
    // The name has to wait for the insertion: in the constructor a derived class's answer could
    // not be reached yet. With no name, no sounds are loaded.
    const auto* name = reinterpret_cast<const char*>(HandleMessage(OM_GET_NAME, 0));
    if (name) LoadUnitSoundEffects(name, soundEffects);
    MissionWorld& m = CurrentMission();
    auto body = [&](Plane* plane) {
        auto* b = new ObjectBody;
        b->rect = {x, y, width, height};
        b->AttachWithOwner(plane, this);
        return b;
    };
    firstBody = body(m.planes[0]);
    // The first body goes into plane 0 whatever the flags; bit 0 of partFlags moves the second
    // from plane 1 to plane 2.
    secondBody = body((partFlags & 1) ? m.planes[2] : m.planes[1]);
    inserted_ = true;
}

void VBuilding::OnRemove()
{
    if (firstBody) firstBody->RemoveFromPlane();
    if (secondBody) secondBody->RemoveFromPlane();
    firstBody = secondBody = nullptr;
    if (lifeBar) lifeBar->Remove();
    // Null from here on, so a later OM_SHOW_LIFEBAR does not touch a removed bar.
    lifeBar = nullptr;
    VObjectL::OnRemove();
}

void VBuilding::Step()
{
    if (pendingDamage != 0) {
        // Hits since the last Step come off as one sum. With health 5.0, hits of 3.0 and 2.0 leave
        // exactly 0, which already destroys.
        health = WrapSub(health, pendingDamage);
        if (health <= 0) {
            Destroy();
            // 4096.0 in 16.16. If more hits arrive before the object is gone, this keeps ordinary
            // damage from destroying it or earning kill credit a second time.
            health = kDestroyedHealth;
        }
    }
    pendingDamage = 0;
}

intptr_t VBuilding::Hit(const HitRecord& hit)
{
    // A hit at altitude 10 or higher does no harm but is still answered with 1; one at 9 counts.
    if (hit.altitude >= kAirAltitude) return 1;
    int32_t d = ArmorDamage(armorClass, secondArmorWord, hit, maxHealth);
    // The factor is 16.16, so the product needs 64 bits before the shift: 8.0 times 0.5 is 0x80000
    // * 0x8000, or 2 to the 34th, and shifts down to 0x40000, which is 4.0.
    d = static_cast<int32_t>((int64_t{d} * OtherDamageFactor(CurrentMission().difficultyLevel)) >> 16);
    // Damage already waiting is counted, so credit goes only to the hit that crosses zero. With
    // health 10.0 and 6.0 waiting, a hit of 5.0 takes 4.0 to -1.0 and earns it; the next starts
    // below zero and does not.
    const int32_t left = WrapSub(health, pendingDamage);
    if (left > 0 && WrapSub(left, d) <= 0 && hit.attacker)
        hit.attacker->HandleMessage(OM_KILL_CREDIT, reinterpret_cast<intptr_t>(this));
    pendingDamage = WrapAdd(pendingDamage, d);
    return 1;
}

void VBuilding::Destroy()
{
    MissionWorld& m = CurrentMission();
    // Every required bit must be set in the mission state; a requirement of 0 is met at once.
    if ((m.missionState & requiredState) == requiredState)
        UpdateMissionState(stateBits, reportTarget, reportCounter);
    // Drawn before the test for sound, so the SyncRandom sequence advances equally with and
    // without it.
    const UnitSoundEffect& e = soundEffects[3 + SyncRandom(0, 2)];
    if (m.sound) m.sound->Add(e.name, IntToFixed(x), IntToFixed(y), 0x10000, 0, 0, 0, 0, 0);
    // The class's answer serves twice: it selects the burst entry and is also combined with the
    // flags passed to the burst.
    const auto kind = static_cast<int32_t>(HandleMessage(OM_GET_BURST_KIND, 0));
    new VBurst(GetSystem(), nullptr, nullptr, ObjectBurstEntry(kind), IntToFixed(x), IntToFixed(y),
               static_cast<int32_t>(static_cast<uint32_t>(kind) | BF_DYING | BF_NO_PICTURE), -1);
    // Comes last, and the object must outlive it, because Step still writes health and
    // pendingDamage after Destroy returns.
    Remove();
}

intptr_t VBuilding::HandleMessage(int32_t code, intptr_t argument)
{
    // What argument holds depends on the code: room for two or three words, a HitRecord, a
    // FindIdRecord, or a plain number for the life bar. Pointers are used without a null test, so
    // the sender must supply the right one.
    auto* words = reinterpret_cast<int32_t*>(argument);
    switch (code) {
    case OM_GET_TARGET:
        // Nothing is written in this case, so the sender must check the result before reading the
        // words.
        if (inactive) return 0;
        words[0] = IntToFixed(x);
        words[1] = IntToFixed(y);
        words[2] = heading;
        return 1;
    case 7:
        return 3;
    case OM_GET_SIDE:
        return static_cast<intptr_t>(side);
    case OM_GET_HOSTILE_MASK:
        return static_cast<intptr_t>(hostileMask);
    case OM_GET_BURST_KIND:
        return 0;
    case OM_GET_SCORE_VALUE:
        return scoreValue;
    case OM_GET_ORP_PAIR:
        // The shorter side goes into both words: 40 by 24 gives 24 and 24.
        words[0] = words[1] = width < height ? width : height;
        return 1;
    case OM_GET_TARGET_PICTURE:
        return -1;
    case OM_HIT:
        return Hit(*reinterpret_cast<const HitRecord*>(argument));
    case OM_GET_HEALTH:
        words[0] = maxHealth;
        words[1] = health < 0 ? 0 : health > maxHealth ? maxHealth : health;
        return 1;
    case OM_GET_ALTITUDE:
        return 1;
    case OM_SHOW_LIFEBAR:
        if (lifeBar) lifeBar->ShowFor(static_cast<int32_t>(argument));
        return 1;
    case OM_GET_RECORD_ID:
        return recordId;
    case OM_GET_LOCK_CLASS:
        return static_cast<intptr_t>(lockWord);
    case OM_FIND_ID: {
        auto* record = reinterpret_cast<FindIdRecord*>(argument);
        if (record->id != findId) return 0;
        record->object = this;
        return 1;
    }
    case OM_GET_PART_FLAGS:
        return static_cast<intptr_t>(partFlags);
    default:
        return VObjectL::HandleMessage(code, argument);
    }
}

// ---- VWareStuff ----

VWareStuff::VWareStuff(VOS_System* system, const uint8_t* record, int32_t variantNumber)
    : VBuilding(system, record, variantNumber)
{
    // The picture is made here and not at insertion, so both OnRemove and the destructor have to
    // be able to end it. Without a view ground stays null.
    if (SattView* view = CurrentMission().view) {
        char name[32];
        std::snprintf(name, sizeof name, "%s.Surf", BaseName());
        ground = new StaticPainterI(view, name, kGroundPriority, IntToFixed(x), IntToFixed(y), heading, 1, 4, 1, 1,
                                    kGroundShadowAltitude);
    }
}

VWareStuff::~VWareStuff()
{
    // Deleted before its insertion: the picture goes with it.
    if (!inserted_ && ground) ground->Remove();
}

void VWareStuff::OnRemove()
{
    if (ground) ground->Remove();
    ground = nullptr;
    VBuilding::OnRemove();
}

intptr_t VWareStuff::HandleMessage(int32_t code, intptr_t argument)
{
    switch (code) {
    case OM_GET_BURST_KIND:
        return variant == 0 ? 13 : 14;
    case OM_GET_SCORE_VALUE:
        // A score in the record wins: the break leads to VBuilding, which returns it.
        if (scoreValue == 0) return variant == 0 ? 64 : 128;
        break;
    case OM_GET_TARGET_PICTURE:
        return variant == 0 ? 8 : 7;
    case OM_GET_NAME:
        return reinterpret_cast<intptr_t>(variant == 0 ? "Barrels" : "Boxes");
    default:
        break;
    }
    return VBuilding::HandleMessage(code, argument);
}

void VWareStuff::Destroy()
{
    // The wreck is made before the base's Destroy, which ends in Remove. Its pointer is not kept,
    // so OnRemove takes away the ground picture but not this one.
    if (SattView* view = CurrentMission().view) {
        char name[32];
        std::snprintf(name, sizeof name, "%s.Blow", BaseName());
        new StaticPainterS(view, name, kWreckPriority, IntToFixed(x), IntToFixed(y), heading, 0, 3, -500);
    }
    VBuilding::Destroy();
}

// The unnamed parameters are not used; they keep the signature the other builders share.
VOSObject* BuildBarrels(VOS_System* system, uint8_t* record, const ObjectPars*, Soul*)
{
    return new VWareStuff(system, record, 0);
}

VOSObject* BuildBoxes(VOS_System* system, uint8_t* record, const ObjectPars*, Soul*)
{
    return new VWareStuff(system, record, 1);
}
