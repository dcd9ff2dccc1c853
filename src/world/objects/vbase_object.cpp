/*
 * Carries an armed unit from its map record to its removal: the constructor fills parameters,
 * weapons, motion and health, OnInsert puts its sensors and bodies on the collision planes, and
 * OnRemove gives everything back. PreStep moves the unit against the borders and refreshes those
 * parts, while Step applies damage, lets the soul think and turns its control word into motion
 * targets. Hits, score and status requests arrive through HandleMessage; a hit only adds to
 * pendingDamage, which Step subtracts later. The think block is the state shared with the soul.
 * PostStep decides on death, and the ground, air and water classes adjust borders, altitude and
 * contacts around this common course.
 */
#include "world/objects/vbase_object.h"

#include "common/fixed.h"
#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/shared_data.h"
#include "engine/mem_res/shared_managers.h"
#include "engine/sound/sound_sources.h"
#include "engine/sound/sound_system.h"
#include "engine/system/fatal.h"
#include "engine/system/stack_queue.h"
#include "world/ai/soul.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"
#include "world/core/world_services.h"
#include "world/data/map_objects.h"
#include "world/data/random_numbers.h"
#include "world/data/speech.h"
#include "world/data/world_resource.h"
#include "world/objects/armor_table.h"
#include "world/objects/collision_parts.h"
#include "world/objects/hud_status.h"
#include "world/objects/vburst.h"
#include "world/painters/object_painters.h"
#include "world/painters/overlay_painters.h"
#include "world/painters/vbirth.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kLifeBarForever = 1000000;
constexpr int32_t kLifeBarFlash = 108;
constexpr int32_t kDyingFlash = 0x1000000;
// These are 16.16 amounts: 4, 7, 16, 24, 32, 48 and 56. They must stay in rising order only for
// readability, since OnDamage counts how many are exceeded.
constexpr int32_t kDamageThresholds[] = {0x40000, 0x70000, 0x100000, 0x180000, 0x200000, 0x300000, 0x380000};

const ObjectPars& Defaults(const ObjectPars* defaults)
{
    if (!defaults) BrokenResource(__LINE__, "GAME.ObjectsPars");
    return *defaults;
}

// Requests the file and gives its key back at once, so the caller has nothing to release. A name
// that yields no record is passed over silently.
void Preload(const char* name)
{
    void* record = nullptr;
    const SharedKey key = GetSharedData(static_cast<int32_t>(SharedTypeId::LockedFile), name, &record, 0);
    if (record) ReleaseSharedData(static_cast<int32_t>(SharedTypeId::LockedFile), key);
}

// Entry `index` of a four-entry list of the weapons block; 0 outside it.
int32_t WeaponWord(const OWPPars& w, int offset, int32_t index)
{
    return index >= 0 && index < 4 ? w.At(offset + 4 * index) : 0;
}

} // namespace

// Sets targets, not speeds: with no bit set the targets are 0, while the step words are still
// written. Where several bits are set the first test wins, so fast forward beats backward.
// Parameters are read afresh on each call, which lets a speed bonus act at once. The indexes rely
// on the constructor adding the forward move before the strafe move.
void ApplyMoveControls(int32_t w, PhysBody* body, const ObjectPars* p)
{
    int32_t target = 0;
    if (w & CB_FAST_FORWARD) target = p->At(0x04);
    else if (w & CB_FAST_BACKWARD) target = WrapNeg(p->At(0x0C));
    else if (w & CB_FORWARD) target = p->At(0x08);
    else if (w & CB_BACKWARD) target = WrapNeg(p->At(0x10));
    body->moves[0].params[3] = target;
    body->moves[0].params[4] = p->At(0x00);

    // Left is positive and right negative, with one word for both sides, whereas forward and
    // backward have separate words.
    target = 0;
    if (w & CB_FAST_STRAFE_LEFT) target = p->At(0x24);
    else if (w & CB_FAST_STRAFE_RIGHT) target = WrapNeg(p->At(0x24));
    else if (w & CB_STRAFE_LEFT) target = p->At(0x28);
    else if (w & CB_STRAFE_RIGHT) target = WrapNeg(p->At(0x28));
    body->moves[1].params[3] = target;
    body->moves[1].params[4] = p->At(0x20);

    target = 0;
    if (w & CB_FAST_TURN_LEFT) target = p->At(0x18);
    else if (w & CB_FAST_TURN_RIGHT) target = WrapNeg(p->At(0x18));
    else if (w & CB_TURN_LEFT) target = p->At(0x1C);
    else if (w & CB_TURN_RIGHT) target = WrapNeg(p->At(0x1C));
    body->turns[0].targetRate = target;
    body->turns[0].rateStep = p->At(0x14);
}

// The altitude body has a single move, and its x coordinate is the height, so entry 0 here means
// climbing and not driving.
void ApplyAltitudeControls(int32_t w, PhysBody* body, const ObjectPars* p)
{
    int32_t target = 0;
    if (w & CB_UP) target = p->At(0x30);
    else if (w & CB_DOWN) target = WrapNeg(p->At(0x30));
    body->moves[0].params[3] = target;
    body->moves[0].params[4] = p->At(0x2C);
}

// Each entry is a name ended by a zero byte and two little-endian 32-bit words, packed without
// padding: a three-letter name takes 4 + 8 = 12 bytes.
void ReadUnitSoundEffects(const uint8_t* bytes, uint32_t size, const char* resourceName,
                          UnitSoundEffect out[kUnitSoundEffects])
{
    uint32_t at = 0;
    for (int i = 0; i < kUnitSoundEffects; ++i) {
        // The search for the zero byte stops at the end of the data or at the name limit,
        // whichever is nearer. A found terminator therefore keeps length below kUnitSoundNameSize
        // and leaves at no greater than size.
        const uint32_t limit = std::min<uint32_t>(size - at, kUnitSoundNameSize);
        const void* end = limit ? std::memchr(bytes + at, 0, limit) : nullptr;
        if (!end) BrokenResource(__LINE__, resourceName);
        const auto length = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - (bytes + at));
        UnitSoundEffect& e = out[i];
        // The copy below leaves out the terminator, so clearing the whole field first is what ends
        // the name.
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, bytes + at, length);
        at += length + 1;
        // Both words must still fit. As at cannot exceed size here, the unsigned subtraction does
        // not wrap.
        if (size - at < 8) BrokenResource(__LINE__, resourceName);
        auto word = [&](uint32_t o) {
            // Building the word from single bytes works at any alignment, which matters because
            // the name before it has no fixed length.
            return static_cast<int32_t>(uint32_t{bytes[o]} | (uint32_t{bytes[o + 1]} << 8) |
                                        (uint32_t{bytes[o + 2]} << 16) | (uint32_t{bytes[o + 3]} << 24));
        };
        e.a = word(at);
        e.b = word(at + 4);
        at += 8;
    }
}

void LoadUnitSoundEffects(const char* name, UnitSoundEffect out[kUnitSoundEffects])
{
    char resource[300];
    // The precision limits the name to 250 characters, so the suffix and terminator fit in the
    // buffer.
    std::snprintf(resource, sizeof resource, "%.250s.FX", name);
    SFileResource file;
    file.Attach(resource);
    const FileRecord* r = file.record;
    if (!r) BrokenResource(__LINE__, resource);
    ReadUnitSoundEffects(r->data, r->size, resource, out);
    // The table is read with or without sound, but the named files are only preloaded when the
    // sound system reports a digital state other than -1.
    SoundSystem* s = GetGameSoundSystem();
    if (s && s->GetDigitalState() != -1) {
        for (int i = 0; i < kUnitSoundEffects; ++i)
            if (out[i].name[0]) Preload(out[i].name);
    }
    file.Detach();
}

// Works on 16.16 values and rounds to a whole percentage. For a maximum of 200.0 and health of
// 50.0, q is 0x640000 / 200 = 0x8000, and the result is 25. A maximum that rounds to 0 returns 0
// before the division. Nothing is clamped, so health above the maximum gives more than 100.
int32_t HealthPercent(int32_t maximum, int32_t health)
{
    const int64_t whole = (int64_t{maximum} + 0x8000) >> 16;
    if (whole == 0) return 0;
    const int64_t q = int64_t{0x640000} / whole;
    return static_cast<int32_t>((((q * health) >> 16) + 0x8000) >> 16);
}

// ---- VBaseObject ----

VBaseObject::VBaseObject(VOS_System* system, uint8_t* record, const ObjectPars* defaultPars, uint8_t n, Soul* newSoul)
    : VObjectLM(system, n, WrapAdd(Defaults(defaultPars).At(0x04), 0x4000), WrapAdd(defaultPars->At(0x24), 0x4000),
                FixedDiv(defaultPars->At(0x24), defaultPars->At(0x18)), 0x8000, 0x8000)
{
    MissionWorld& m = CurrentMission();
    // Parameters.
    const int32_t source = RecordWord(record, MR_ORP_SOURCE);
    if (source == 0) FatalError("ORP not found!", kUnitModule, __LINE__);
    // The base class was already built from the default block, so parameters taken from the record
    // do not alter the values passed to it. Here -1 keeps the defaults, and other nonzero values
    // read 40 words from the record.
    if (source == -1) {
        parameters = *defaultPars;
    } else {
        for (int i = 0; i < 40; ++i) parameters.words[i] = RecordWord(record, MR_ORP_BLOCK + 4 * i);
    }
    // The two words are replaced as a pair: if just one is nonzero, the other is overwritten with
    // 0 as well.
    if (RecordWord(record, MR_ARMOR_OVERRIDE) != 0 || RecordWord(record, MR_ARMOR_OVERRIDE2) != 0) {
        parameters.At(0x94) = RecordWord(record, MR_ARMOR_OVERRIDE);
        parameters.At(0x98) = RecordWord(record, MR_ARMOR_OVERRIDE2);
    }
    // The backup is taken after the overrides, so the end of a speed bonus and OM_RESTORE_ORP both
    // keep the record's armour words.
    parametersBackup = parameters;
    // Weapons: more than four guns or rocket slots would run past the lists.
    std::string weaponsSource;
    // A 5 in the block's second word selects the shared weapons table, indexed by parameter word
    // 0x9C. The parameters must therefore be complete before this point.
    if (RecordWord(record, MR_OWP_BLOCK + 4) == 5) {
        weapons = OWPParsEntry(parameters.At(0x9C));
        weaponsSource = "GAME.ObjectsOWPPars";
    } else {
        for (int i = 0; i < 30; ++i) weapons.words[i] = RecordWord(record, MR_OWP_BLOCK + 4 * i);
        weaponsSource = std::string(GetMissionMapName(m.missionId)) + ".MapObjects";
    }
    if (weapons.At(0x00) > 4 || weapons.At(0x34) > 4)
        BrokenResource(__LINE__, weaponsSource);
    // Words of the record.
    flags = static_cast<uint32_t>(RecordWord(record, MR_FLAGS));
    recordId = RecordWord(record, MR_RECORD_ID);
    requiredStateBits = static_cast<uint32_t>(RecordWord(record, MR_STATE_BITS));
    stateMask = RecordWord(record, MR_STATE_MASK);
    lockClass = static_cast<uint32_t>(RecordWord(record, MR_LOCK_CLASS));
    stateCounterIndex = RecordWord(record, MR_COUNTER_INDEX);
    stateCounterTarget = RecordWord(record, MR_COUNTER_TARGET);
    partFlags = static_cast<uint32_t>(RecordWord(record, MR_PART_FLAGS));
    // With no flags given the unit gets a sensor for part 1 (0x4) and a body for part 2 (0x2), as
    // CreateParts reads these bits.
    if (partFlags == 0) partFlags = 0x106;
    objectId = RecordWord(record, MR_OBJECT_ID);
    dropKinds = static_cast<uint32_t>(RecordWord(record, MR_DROP_KINDS));
    dropAmount = RecordWord(record, MR_DROP_AMOUNT);
    respawnDelay = RecordWord(record, MR_RESPAWN_DELAY);
    // Soul and controls.
    soul = newSoul;
    // The controls come from the soul, so this pointer is dropped or fetched again wherever the
    // soul changes.
    if (soul) controls = reinterpret_cast<SoulControls*>(soul->HandleMessage(SM_CONTROLS, 0));
    // Motion body.
    motion.changed = 1;
    motion.x = IntToFixed(RecordWord(record, MR_X));
    motion.y = IntToFixed(RecordWord(record, MR_Y));
    motion.heading = IntToFixed(RecordWord(record, MR_HEADING));
    // Strafe differs from forward in its second word: 0x400000 is 64 in 16.16, a quarter of the
    // 256 units in a turn. The order of the Add calls below fixes the indexes used by
    // ApplyMoveControls.
    const int32_t forward[6] = {1, 0, 0, 0, 0, -1};
    const int32_t strafe[6] = {1, 0x400000, 0, 0, 0, -1};
    const int32_t turn[3] = {0, 0, -1};
    forwardEntry = motion.AddDirMove(forward);
    strafeEntry = motion.AddDirMove(strafe);
    turnEntry = motion.AddTurn(turn);
    // Altitude body.
    altitudeBody.changed = 1;
    altitudeBody.x = IntToFixed(RecordWord(record, MR_ALTITUDE));
    altitudeEntry = altitudeBody.AddDirMove(forward);
    // Think block.
    think.parameters = &parameters;
    think.weapons = &weapons;
    think.frameMatrix = &frameMatrix;
    think.motion = &motion;
    think.altitude = &altitudeBody;
    const int32_t maxWord = RecordWord(record, MR_MAX_HEALTH);
    // A 0 in the record means no value given: the maximum then comes from parameter word 0x3C, and
    // the starting health from the maximum. A record with maximum 150 and no starting health
    // begins at 150.0.
    think.maxHealth = maxWord != 0 ? IntToFixed(maxWord) : parameters.At(0x3C);
    const int32_t healthWord = RecordWord(record, MR_INITIAL_HEALTH);
    think.health = healthWord != 0 ? IntToFixed(healthWord) : think.maxHealth;
    think.scoreValue = RecordWord(record, MR_SCORE_VALUE);
    think.hostileMask = static_cast<uint32_t>(RecordWord(record, MR_HOSTILE_MASK));
    think.sideBits = static_cast<uint32_t>(RecordWord(record, MR_SIDE_BITS));
    for (int i = 0; i < 8; ++i) think.soulParameters[i] = RecordWord(record, MR_SOUL_PARAMETERS + 4 * i);
    // PreStep makes one check more than this number, so the limit is 11 or 2 checks in a step.
    borderPasses = (flags & UF_MANY_BORDER_PASSES) ? 10 : 1;
    borders.body = &motion;
    // Label and life bar.
    if (controls && controls->playerIndex != -1 && m.view) {
        label = new TextPainter(m.view, m.labelFont, this);
        label->SetText(controls->name);
    }
    if (m.view) lifeBar = new LifeBarPainter(m.view, this);
    // During construction this call reaches the version in this class, not a subclass override.
    // The life bar must exist by now, because the message is dropped without one.
    HandleMessage(OM_SHOW_LIFEBAR, m.lifeBars == 1 ? kLifeBarForever : 2);
    if (flags & UF_BIRTH_FLASH)
        new VBirth(system, IntToFixed(RecordWord(record, MR_X)), IntToFixed(RecordWord(record, MR_Y)), 0);
}

// An inserted unit gives up its painters and soul in OnRemove. inserted_ stays set after that, so
// the branch below does not release them a second time.
VBaseObject::~VBaseObject()
{
    // A unit the object system deletes before its insertion (born in the
    // mission's last step) gives up what its construction made.
    if (!inserted_) {
        if (lifeBar) lifeBar->Remove();
        if (label) label->Remove();
        if (mainPainter) mainPainter->Remove();
        if (secondPainter) secondPainter->Remove();
        ReleaseSoul(soul);
        soul = nullptr;
    }
}

// Without controls or a connected input word the result is 0, which reads as no key held and sets
// the motion targets to 0.
int32_t VBaseObject::ControlWord() const
{
    return controls && controls->controlWord ? *controls->controlWord : 0;
}

bool VBaseObject::IsPlayerCraft() const { return controls && controls->playerIndex != -1; }

void VBaseObject::OnInsert()
{
    const auto* name = reinterpret_cast<const char*>(HandleMessage(OM_GET_NAME, 0));
    if (name) LoadUnitSoundEffects(name, soundEffects);
    // Any state of 0 or below makes Step start the engine sound on a later frame.
    engineState = -1;
    engineSound = -1;
    animationCounter = 0;
    CreateParts();
    partsDirty = 0;
    // Starting at 10 puts the count past PreStep's limit, so the first movement reaches the planes
    // without a delay.
    stepsSincePartsMoved = 10;
    inserted_ = true;
}

// Part 0 carries the body and the wide contact sensor, parts 1 and 2 hold whatever partFlags asks
// for, and part 3 exists only for units that collect bonuses. Absent sensors and bodies are null,
// and the loops over parts depend on that.
void VBaseObject::CreateParts()
{
    MissionWorld& m = CurrentMission();
    const int32_t w = parameters.At(0x48), h = parameters.At(0x4C);
    think.partCount = (flags & UF_CONTACT_COLLECTOR) ? 4 : 3;
    auto sensor = [](int32_t width, int32_t height) {
        auto* s = new ObjectSensor;
        s->rect.width = width;
        s->rect.height = height;
        return s;
    };
    auto body = [](int32_t width, int32_t height) {
        auto* b = new ObjectBody;
        b->rect.width = width;
        b->rect.height = height;
        return b;
    };
    // The contact sensor is two and a half times the body in each direction: a width of 20 gives
    // 40 + 10 = 50.
    think.partKinds[0] = 0;
    think.partFlags[0] = 1;
    // The sizes come from the parameter block: they wrap in 32 bits.
    think.partSensors[0] = sensor(WrapAdd(WrapMul(2, w), w / 2), WrapAdd(WrapMul(2, h), h / 2));
    think.partBodies[0] = body(w, h);
    for (int part = 1; part <= 2; ++part) {
        // Each part has its own pair of bits: 0x1 and 0x4 for part 1, 0x2 and 0x8 for part 2. A
        // part may have a body, a sensor, both or neither.
        const uint32_t bodyBit = part == 1 ? 0x1 : 0x2, sensorBit = part == 1 ? 0x4 : 0x8;
        think.partKinds[part] = 1;
        think.partBodies[part] = (partFlags & bodyBit) ? body(w, h) : nullptr;
        think.partSensors[part] =
            (partFlags & sensorBit) ? sensor(parameters.At(0x50), parameters.At(0x54)) : nullptr;
        think.partFlags[part] = think.partSensors[part] ? 0 : 1;
    }
    if (flags & UF_CONTACT_COLLECTOR) {
        think.partKinds[3] = 2;
        think.partFlags[3] = 1;
        think.partSensors[3] = sensor(w, h);
        think.partBodies[3] = nullptr;
    }
    // Positions are set before the parts join their planes, and with 0 because there is no earlier
    // place on a plane to report a move from.
    UpdateParts(0);
    // Part 1 sees on the third plane, part 2 on the second.
    Plane* planeOf[4] = {m.planes[0], m.planes[2], m.planes[1], m.planes[3]};
    for (int part = 0; part < think.partCount; ++part) {
        if (Sensor* s = think.partSensors[part]) s->AttachToPlane(planeOf[part]);
        if (Body* b = think.partBodies[part]) static_cast<ObjectBody*>(b)->AttachWithOwner(planeOf[part], this);
    }
}

void VBaseObject::RemoveParts()
{
    for (int part = 0; part < think.partCount; ++part) {
        if (Sensor* s = think.partSensors[part]) s->RemoveFromPlane();
        if (Body* b = think.partBodies[part]) b->RemoveFromPlane();
    }
}

// Both rectangles take the unit's position rounded to whole pixels. Pass 1 once the parts are on
// their planes, so that each is marked as moved.
void VBaseObject::UpdateParts(int32_t notify)
{
    const int32_t x = FixedRound(motion.x), y = FixedRound(motion.y);
    for (int part = 0; part < think.partCount; ++part) {
        if (auto* s = static_cast<ObjectSensor*>(think.partSensors[part])) {
            s->rect.x = x;
            s->rect.y = y;
            if (notify == 1) s->MarkMoved();
        }
        if (auto* b = static_cast<ObjectBody*>(think.partBodies[part])) {
            b->rect.x = x;
            b->rect.y = y;
            if (notify == 1) b->MarkMoved();
        }
    }
}

// Finishes an OM_SHRINK_PARTS request over two PreStep calls. State 1 shrinks the sensors of parts
// 1 and 2 to 2 by 2 and goes to state 2; the next call restores the sizes from the parameters and
// returns to 0.
void VBaseObject::Rescan()
{
    if (rescanState == 0) return;
    const bool shrink = rescanState == 1;
    for (int part = 1; part <= 2; ++part) {
        auto* s = static_cast<ObjectSensor*>(think.partSensors[part]);
        if (!s) continue;
        s->rect.width = shrink ? 2 : parameters.At(0x50);
        s->rect.height = shrink ? 2 : parameters.At(0x54);
        s->rect.x = FixedRound(motion.x);
        s->rect.y = FixedRound(motion.y);
        s->MarkMoved();
    }
    rescanState = shrink ? 2 : 0;
    partsDirty = 1;
    // With the count at 10 the same PreStep passes its limit and refreshes all the parts at once.
    stepsSincePartsMoved = 10;
}

void VBaseObject::PreStep()
{
    Rescan();
    think.rocketCounter = WrapAdd(think.rocketCounter, 1);
    think.gunCounter = WrapAdd(think.gunCounter, 1);
    // Repeats the border check until it reports success or the passes run out. An unfinished case
    // leaves borders.state nonzero for the next step.
    auto settle = [this] {
        for (int32_t i = 0; i < borderPasses + 1; ++i)
            if (borders.Check()) break;
    };
    // While a border contact is unresolved the motion body does not step; the whole call goes into
    // settling it.
    if (borders.state != 0) {
        borderPending = 1;
        settle();
    } else {
        // Settling may have shifted the unit, so the first step after it marks the parts for a
        // refresh even if the unit now stands still.
        if (borderPending) {
            partsDirty = 1;
            borderPending = 0;
        }
        // The border check needs the position before the move as well as the one after it, so it
        // is saved before Step overwrites it.
        const int32_t oldX = motion.x, oldY = motion.y;
        if (motion.Step()) {
            if (hiddenSwitches & HS_THROUGH_BORDERS) {
                partsDirty = 1;
            } else {
                borders.Prepare(oldX, oldY, &motion);
                settle();
                if (borders.state != 0) borderPending = 1;
                else partsDirty = 1;
            }
        }
    }
    ++stepsSincePartsMoved;
    // Parts follow the unit at most every third step: after a refresh the count runs 1, 2, 3 and
    // only 3 passes. partsDirty stays set meanwhile, so a move made in between is not lost.
    if (partsDirty && stepsSincePartsMoved > 2) {
        partsDirty = 0;
        stepsSincePartsMoved = 0;
        UpdateParts(1);
    }
}

// The former source is removed first, so a unit has one engine sound at most. With no sound system
// the state is left alone, and Step simply asks again.
void VBaseObject::StartEngineSound()
{
    SoundSources* sound = CurrentMission().sound;
    if (!sound) return;
    RemoveEngineSound();
    const UnitSoundEffect& e = soundEffects[1];
    engineSound = sound->Add(e.name, motion.x, motion.y, 0x10000, 1, e.a, e.b, motion.dx, motion.dy);
    engineState = 1;
}

// Can be called repeatedly, since -1 means no source. It leaves engineState as it is, so removal
// alone does not make Step start the sound again.
void VBaseObject::RemoveEngineSound()
{
    SoundSources* sound = CurrentMission().sound;
    if (sound && engineSound != -1) sound->Remove(engineSound);
    engineSound = -1;
}

void VBaseObject::Step()
{
    // Damage is applied before the soul thinks, so the soul decides on current health. A unit
    // already at 0 or below takes no more and shows no further flash.
    if (pendingDamage != 0 && think.health > 0) {
        OnDamage(pendingDamage);
        think.health = WrapSub(think.health, pendingDamage);
    }
    if (soul) {
        if (soul->Think(&think) == 1) {
            // The soul released itself.
            soul = nullptr;
            controls = nullptr;
            // A living unit that its soul has left goes quietly, without burst or report. One with
            // no health left takes the full death in PostStep.
            if (think.health > 0) quietRemoval = 1;
        } else {
            const int32_t word = ControlWord();
            ApplyMoveControls(word, &motion, &parameters);
            if (flags & UF_ALTITUDE_CONTROLS) ApplyAltitudeControls(word, &altitudeBody, &parameters);
        }
    }
    // Think may have ended the soul just above, so both pointers are tested again before the
    // triggers are read.
    if (soul && controls) PullTriggers(ControlWord());
    // Tried on every fourth frame. State 2, which a landed aircraft sets, is above 0 and so keeps
    // the engine silent.
    if ((FrameCounter() & 3) == 0 && engineState <= 0) StartEngineSound();
    PostStep();
    // PostStep empties the ring of part 0, while bonuses are collected from part 3, so the order
    // of these two calls loses no bonus contact.
    if (flags & UF_CONTACT_COLLECTOR) UpdateContacts();
    // Moving sounds follow the unit on every second frame only.
    if ((FrameCounter() & 1) == 0) {
        if (SoundSources* sound = CurrentMission().sound) {
            if (gunSound != -1) sound->MoveSource(gunSound, motion.x, motion.y, motion.dx, motion.dy);
            if (engineSound != -1) sound->MoveSource(engineSound, motion.x, motion.y, motion.dx, motion.dy);
        }
    }
}

// Ends the step. Death waits until the soul is gone, so a unit at 0 health stays in the world
// until Think returns 1 and Step clears the pointer.
void VBaseObject::PostStep()
{
    if ((think.health <= 0 || quietRemoval) && !soul) {
        Die(quietRemoval);
        quietRemoval = 0;
    }
    // Healing adds word 0x44 while health is below word 0x40. The sum is not cut to that limit:
    // 9.5 with a limit of 10 and a gain of 1 ends at 10.5.
    if (think.health < parameters.At(0x40)) think.health = WrapAdd(think.health, parameters.At(0x44));
    // Cleared even when Step did not apply it, so hits on a unit without health do not build up.
    pendingDamage = 0;
    // Contacts last for one step. A subclass that wants them must read the ring before calling
    // this method, as VWaterObj does.
    if (Sensor* contact = think.partSensors[0]) ResetPtrRing(contact->contacts);
}

// A quiet death skips the mission report, flash, sound, burst, drops and respawn, and only stops
// the engine and removes the unit.
void VBaseObject::Die(int32_t quiet)
{
    MissionWorld& m = CurrentMission();
    // Every required bit must be set in the mission state for the death to count. A requirement of
    // 0 is met in any state.
    if ((m.missionState & requiredStateBits) == requiredStateBits && quiet == 0)
        UpdateMissionState(stateMask, stateCounterTarget, stateCounterIndex);
    if (quiet == 0) {
        OnDamage(kDyingFlash);
        if (m.sound) {
            const UnitSoundEffect& e = soundEffects[3 + FreeRandom(0, 2)];
            m.sound->Add(e.name, motion.x, motion.y, 0x10000, 0, 0, 0, 0, 0);
        }
        // The subclass can choose the burst through this message. Its kind picks the table entry
        // and is also passed on, combined with the dying flags.
        const auto b = static_cast<int32_t>(HandleMessage(OM_GET_BURST_KIND, 0));
        new VBurst(GetSystem(), nullptr, nullptr, ObjectBurstEntry(b), motion.x, motion.y,
                   static_cast<int32_t>(static_cast<uint32_t>(b) | BF_DYING | BF_NO_PICTURE),
                   FixedRound(altitudeBody.x));
        if (flags & UF_DROPS_BONUSES) DropBonuses();
        if (respawnDelay != 0) LeaveRespawnNest();
    }
    RemoveEngineSound();
    Remove();
}

// The gun sound may play to its end, while the engine stops at once. Pointers are cleared as they
// are given up, and the base class comes last, after the parts have left their planes.
void VBaseObject::OnRemove()
{
    if (SoundSources* sound = CurrentMission().sound) {
        if (gunSound != -1) sound->RemoveAfterPlay(gunSound);
    }
    gunSound = -1;
    RemoveEngineSound();
    if (lifeBar) lifeBar->Remove();
    if (label) label->Remove();
    if (mainPainter) mainPainter->Remove();
    if (secondPainter) secondPainter->Remove();
    lifeBar = nullptr;
    label = nullptr;
    mainPainter = nullptr;
    secondPainter = nullptr;
    ReleaseSoul(soul);
    soul = nullptr;
    controls = nullptr;
    if (think.partCount != 0) RemoveParts();
    VObjectLM::OnRemove();
}

// Turns damage into a flash level from 1 to 7, one more for each threshold exceeded: 10.0 passes 4
// and 7 and gives level 3. All seven thresholds would make 8, hence the cap. Units without a
// status bar show nothing.
void VBaseObject::OnDamage(int32_t damage)
{
    if (!controls || !controls->statusBar) return;
    int32_t level = 1;
    for (int32_t t : kDamageThresholds)
        if (damage > t) ++level;
    if (level > 7) level = 7;
    controls->statusBar->AddDamageFlash(level);
}

// Clearing the interval and counter together keeps the timing of the former gun from carrying over
// to the new one.
void VBaseObject::SelectGun(int32_t slot)
{
    think.gunInterval = 0;
    think.gunSlot = slot;
    think.gunCounter = 0;
}

// Unlike SelectGun this leaves the counter running; it resets the interval and the launcher side.
void VBaseObject::SelectRocket(int32_t slot)
{
    think.rocketInterval = 0;
    think.rocketSlot = slot;
    think.launcherSide = 0;
}

// The former soul is not released here, so its owner must see to that. The label follows the new
// controls: it is removed when they belong to no player, created when missing, and otherwise just
// given the new name.
void VBaseObject::SetSoul(Soul* newSoul)
{
    MissionWorld& m = CurrentMission();
    soul = newSoul;
    controls = soul ? reinterpret_cast<SoulControls*>(soul->HandleMessage(SM_CONTROLS, 0)) : nullptr;
    if (!controls || controls->playerIndex == -1) {
        if (label) label->Remove();
        label = nullptr;
        return;
    }
    if (!label && m.view) label = new TextPainter(m.view, m.labelFont, this);
    if (label) label->SetText(controls->name);
}

// Answers 1 on every path, even when the hit does nothing. Accepted damage is gathered in
// pendingDamage, so several hits in one step add up before health changes.
intptr_t VBaseObject::Hit(const HitRecord& hit)
{
    MissionWorld& m = CurrentMission();
    // An altitude of -1 strikes at any height. Otherwise hit and unit must be on the same side of
    // 10: a hit at 5 passes under a unit at 256.
    if (hit.altitude != -1) {
        const int32_t a = FixedRound(altitudeBody.x);
        if ((hit.altitude < 10) != (a < 10)) return 1;
    }
    int32_t d = ArmorDamage(parameters.At(0x94), parameters.At(0x98), hit, think.maxHealth);
    const int32_t factor = IsPlayerCraft() ? PlayerDamageFactor(m.difficultyLevel) : OtherDamageFactor(m.difficultyLevel);
    // The difficulty factor is 16.16, so 0x8000 halves the damage. The product needs 64 bits
    // before the shift.
    d = static_cast<int32_t>((int64_t{d} * factor) >> 16);
    if ((hiddenSwitches & HS_INVULNERABLE) || bonusTimers[2] > 0) return 1;
    // The soul learns of the attacker first and can refuse the hit by answering 0. A unit without
    // a soul accepts it.
    const intptr_t accepted = soul ? soul->HandleMessage(SM_NOTIFY, reinterpret_cast<intptr_t>(hit.attacker)) : 1;
    if (!accepted) return 1;
    // Credit goes to the hit that crosses zero. With health 30 and 20 pending, 10 is left and a
    // hit of 15 earns it; the next hit finds -5 left and earns nothing. This must be worked out
    // before the new damage is added.
    const int32_t left = WrapSub(think.health, pendingDamage);
    if (left > 0 && WrapSub(left, d) <= 0 && hit.attacker)
        hit.attacker->HandleMessage(OM_KILL_CREDIT, reinterpret_cast<intptr_t>(this));
    pendingDamage = WrapAdd(pendingDamage, d);
    // The bar is only lengthened: one with more than the flash time remaining, such as a permanent
    // one, is not cut short.
    if (lifeBar && lifeBar->countdown < kLifeBarFlash) HandleMessage(OM_SHOW_LIFEBAR, kLifeBarFlash);
    return 1;
}

// A victim counts only if it has a nonzero burst kind and its side is in this unit's hostile mask.
// Its value is scaled in 16.16 and rounded: 15 at a factor of 1.5 is 22.5 and scores 23.
intptr_t VBaseObject::KillCredit(VOSObject* victim)
{
    if (!victim) return 1;
    const intptr_t b = victim->HandleMessage(OM_GET_BURST_KIND, 0);
    const auto s = static_cast<uint32_t>(victim->HandleMessage(OM_GET_SIDE, 0));
    if (b == 0 || (think.hostileMask & s) == 0) return 1;
    kills = WrapAdd(kills, 1);
    const auto value = static_cast<int32_t>(victim->HandleMessage(OM_GET_SCORE_VALUE, 0));
    const int64_t gained = (int64_t{value} * ScoreFactor(CurrentMission().difficultyLevel) + 0x8000) >> 16;
    score = WrapAdd(score, static_cast<int32_t>(gained));
    return 1;
}

void VBaseObject::Acknowledge()
{
    if (controls && controls->statusBar) controls->statusBar->AddMessageId(nullptr, PickSpeech(7), 250, 0, 0);
}

// The switches are flipped, so giving the same code again turns one off. The refill of health or
// rockets happens both times.
void VBaseObject::Cheat(int32_t which)
{
    MissionWorld& m = CurrentMission();
    switch (which) {
    case 0x80000:
        hiddenSwitches ^= HS_INVULNERABLE;
        think.health = parameters.At(0x3C);
        Acknowledge();
        break;
    case 0x80001:
        hiddenSwitches ^= HS_ENDLESS_ROCKETS;
        for (int i = 0; i < 4; ++i) weapons.At(0x48 + 4 * i) = 99;
        Acknowledge();
        break;
    case 0x80002:
        hiddenSwitches ^= HS_THROUGH_BORDERS;
        Acknowledge();
        break;
    case 0x80003: {
        if (!soul) break;
        auto* target = reinterpret_cast<VOSObject*>(soul->HandleMessage(SM_GET_TARGET, 0));
        if (!target) break;
        Acknowledge();
        HitRecord hit;
        // With -1 the hit skips the height test in Hit, so it can reach both ground and air
        // targets.
        hit.altitude = -1;
        hit.attacker = this;
        hit.flags = kWholeHealthHit;
        target->HandleMessage(OM_HIT, reinterpret_cast<intptr_t>(&hit));
        break;
    }
    case 0x80004:
        if (!m.statusBar) break;
        std::snprintf(cheatText_, sizeof cheatText_, "%X:%X:%X", m.missionState, m.objectivesMask, m.failingMask);
        m.statusBar->AddMessage(nullptr, nullptr, cheatText_, 400, 0);
        break;
    default:
        break;
    }
}

void VBaseObject::FillStatus(HudStatus* status)
{
    status->heading = WrapAngle256(FixedRound(motion.heading));
    // A slot outside the four-entry list reads as kind 0, so an unusual slot number does not run
    // past the weapons block.
    status->gunKind = WeaponWord(weapons, 0x04, think.gunSlot);
    status->rocketKind = WeaponWord(weapons, 0x38, think.rocketSlot);
    status->rocketMode = think.rocketFireMode;
    status->life = HealthPercent(think.maxHealth, think.health);
    status->rocketSlot = think.rocketSlot;
    for (int i = 0; i < 4; ++i) status->ammunition[i] = weapons.At(0x48 + 4 * i);
    for (int i = 0; i < kBonusTimers; ++i) status->bonusTimers[i] = bonusTimers[i];
}

// The meaning of argument depends on the code: a number, an object, or a pointer to words that are
// read or filled. Unknown codes go on to the base class, so subclasses handle their own first and
// then call this.
intptr_t VBaseObject::HandleMessage(int32_t code, intptr_t argument)
{
    auto* words = reinterpret_cast<int32_t*>(argument);
    switch (code) {
    case OM_GET_TARGET:
        if (inactive) return 0;
        words[0] = motion.x;
        words[1] = motion.y;
        words[2] = WrapAngle256(FixedRound(motion.heading));
        return 1;
    case OM_GET_POSITION:
        // The words filled here are the motion's dx and dy, not coordinates; OM_GET_TARGET gives
        // those. An inactive unit writes zeros before it answers 0.
        if (inactive) {
            words[0] = words[1] = 0;
            return 0;
        }
        words[0] = motion.dx;
        words[1] = motion.dy;
        return 1;
    case OM_SET_TARGET:
        if (inactive) return 0;
        [[fallthrough]];
    // The two codes share the move but not the condition: the first refuses an inactive unit, the
    // second asks for UF_TARGET_IF and ignores inactivity.
    case OM_SET_TARGET_IF:
        if (code == OM_SET_TARGET_IF && !(flags & UF_TARGET_IF)) return 0;
        motion.x = words[0];
        motion.y = words[1];
        // The caller gives whole 256ths of a turn and the motion keeps 16.16, so 64 becomes
        // 0x400000.
        motion.heading = WrapShl(words[2], 16);
        motion.changed = 1;
        return 1;
    case OM_GET_SIDE:
        return static_cast<intptr_t>(think.sideBits);
    case OM_GET_HOSTILE_MASK:
        return static_cast<intptr_t>(think.hostileMask);
    case OM_SET_SOUL:
        SetSoul(reinterpret_cast<Soul*>(argument));
        return 1;
    case OM_SET_INPUT:
        // The pointer is kept, not the value. The sender's word must stay alive, and its later
        // changes are seen by ControlWord.
        if (controls) controls->controlWord = words;
        return 1;
    case OM_TO_SOUL:
        // A soul that refuses the behaviour leaves it with the sender, which
        // deletes it on 0.
        if (!soul) return 0;
        return soul->HandleMessage(SM_SET_BEHAVIOR, argument) != 0 ? 1 : 0;
    case OM_CHEAT:
        Cheat(static_cast<int32_t>(argument));
        return 1;
    case OM_GET_SCORE_VALUE:
        return think.scoreValue;
    case OM_GET_ORP_PAIR:
        words[0] = parameters.At(0x48);
        words[1] = parameters.At(0x4C);
        return 1;
    case OM_HIT:
        return Hit(*reinterpret_cast<const HitRecord*>(argument));
    case OM_GET_HEALTH:
        words[0] = think.maxHealth;
        // Stored health can fall below 0 or exceed the maximum, so the reported value is limited
        // to that range.
        words[1] = think.health < 0 ? 0 : think.health > think.maxHealth ? think.maxHealth : think.health;
        return 1;
    case OM_GET_ALTITUDE:
        return FixedRound(altitudeBody.x);
    case OM_SHOW_LIFEBAR:
        // Only a unit with controls but no status bar shows the bar; for others the request is
        // accepted and has no effect.
        if (controls && !controls->statusBar && lifeBar) lifeBar->ShowFor(static_cast<int32_t>(argument));
        return 1;
    case OM_UPDATE_LABEL:
        if (!viewed && label) label->ShowFor(static_cast<int32_t>(argument));
        return 1;
    case OM_KILL_CREDIT:
        return KillCredit(reinterpret_cast<VOSObject*>(argument));
    case OM_GET_SCORE:
        words[0] = kills;
        words[1] = score;
        return 1;
    case OM_SET_SCORE:
        kills = words[0];
        score = words[1];
        return 1;
    case OM_SELECT_GUN:
        SelectGun(static_cast<int32_t>(argument));
        return 1;
    case OM_SELECT_ROCKET:
        SelectRocket(static_cast<int32_t>(argument));
        return 1;
    case OM_SET_FIRE_MODE:
        think.rocketFireMode = static_cast<int32_t>(argument);
        return 1;
    case OM_GET_STATUS:
        FillStatus(reinterpret_cast<HudStatus*>(argument));
        return 1;
    case OM_GET_ORP:
        // This and the next two cases hand out pointers into the unit. Writes through them change
        // it directly, and they last no longer than the unit.
        return reinterpret_cast<intptr_t>(&parameters);
    case OM_GET_FRAME_MATRIX:
        return reinterpret_cast<intptr_t>(&frameMatrix);
    case OM_GET_THINK_BLOCK:
        return reinterpret_cast<intptr_t>(&think);
    case OM_GET_RECORD_ID:
        return recordId;
    case OM_GET_LOCK_CLASS:
        return static_cast<intptr_t>(lockClass);
    case OM_SET_VIEW_LINK:
        viewed = static_cast<int32_t>(argument);
        // The marker is shown when the link is cleared and hidden when it is set.
        if (mainPainter) mainPainter->ShowMarker(argument == 0);
        return 1;
    case OM_RESTORE_ORP:
        parameters = parametersBackup;
        return 1;
    case OM_GET_CONTROLS:
        return reinterpret_cast<intptr_t>(controls);
    case OM_SHRINK_PARTS:
        // Only notes the request; Rescan carries it out in the following PreStep calls.
        rescanState = 1;
        return 1;
    case OM_FIND_ID: {
        auto* record = reinterpret_cast<FindIdRecord*>(argument);
        // A different id answers 0 and leaves the record untouched, so the sender can tell whether
        // this unit was the one.
        if (record->id != objectId) return 0;
        record->object = this;
        return 1;
    }
    case OM_SET_ID:
        objectId = static_cast<int32_t>(argument);
        return 1;
    case OM_GET_PART_FLAGS:
        return static_cast<intptr_t>(partFlags);
    default:
        return VObjectLM::HandleMessage(code, argument);
    }
}

// ---- Subclasses ----

VGroundObj::VGroundObj(VOS_System* system, uint8_t* record, const ObjectPars* defaults, uint8_t n, Soul* soul)
    : VBaseObject(system, record, defaults, n, soul)
{
    borders.layer = 1;
    borders.classBits = 1;
    // A record altitude of 0 becomes 1, which stays under the limit of 10 that Hit uses to tell
    // low from high.
    if (RecordWord(record, MR_ALTITUDE) == 0) altitudeBody.x = kFixedOne;
}

intptr_t VGroundObj::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_GET_MEDIUM) return 2;
    return VBaseObject::HandleMessage(code, argument);
}

VAirObj::VAirObj(VOS_System* system, uint8_t* record, const ObjectPars* defaults, uint8_t n, Soul* soul)
    : VBaseObject(system, record, defaults, n, soul)
{
    borders.layer = 0;
    borders.classBits = 2;
    // Without a height in the record an air unit starts at 256, well above the limit of 10 in Hit,
    // so hits at ground height miss it.
    if (RecordWord(record, MR_ALTITUDE) == 0) altitudeBody.x = IntToFixed(256);
}

// Height changes only for units with altitude controls. Sound and drawing priority are reviewed on
// every 32nd frame, so they may lag behind the actual height.
void VAirObj::PreStep()
{
    VBaseObject::PreStep();
    if (!(flags & UF_ALTITUDE_CONTROLS)) return;
    altitudeBody.Step();
    if ((FrameCounter() & 31) != 0) return;
    auto* painter = dynamic_cast<MatrixPainter_OS*>(mainPainter);
    // Below 4 the unit counts as landed. State 2 is set after the sound is removed, since it keeps
    // Step from starting the engine again.
    if (altitudeBody.x < IntToFixed(4)) {
        RemoveEngineSound();
        engineState = 2;
        if (painter) painter->SetPriority(0x2000);
    } else {
        // Only the landed state restarts the engine, so a sound already running in flight is not
        // begun anew.
        if (engineState == 2) StartEngineSound();
        if (painter) painter->SetPriority(0x60000);
    }
}

intptr_t VAirObj::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_GET_MEDIUM) return 4;
    return VBaseObject::HandleMessage(code, argument);
}

VWaterObj::VWaterObj(VOS_System* system, uint8_t* record, const ObjectPars* defaults, uint8_t n, Soul* soul)
    : VBaseObject(system, record, defaults, n, soul)
{
    borders.layer = 0;
    borders.classBits = 1;
    hulls.Set(16, 1);
    // The border check gets the unit's own hull list, which PostStep keeps up to date, so other
    // water units can act as obstacles.
    borders.hulls = &hulls;
    if (RecordWord(record, MR_ALTITUDE) == 0) altitudeBody.x = kFixedOne;
}

VWaterObj::~VWaterObj() { hulls.Clear(); }

// Gathers nearby water units as hulls. It must read the contact ring before the base PostStep,
// which empties it.
void VWaterObj::PostStep()
{
    if (auto* contact = static_cast<ObjectSensor*>(think.partSensors[0])) {
        // Far hulls are dropped before new ones are added. The limit is the area of the contact
        // sensor, formed in 64 bits: 50 by 50 gives 2500.
        hulls.PurgeFar(FixedRound(motion.x), FixedRound(motion.y),
                       int64_t{contact->rect.width} * contact->rect.height);
        while (void* p = PopPtrRing(contact->contacts)) {
            auto* body = static_cast<Body*>(p);
            // The unit's own body lies inside its own sensor and must not become an obstacle to
            // itself.
            if (body == think.partBodies[0]) continue;
            // Medium 3 is the answer water units give, so ground and air bodies are left out.
            if (body->HandleMessage(BM_GET_MEDIUM, 0) != 3) continue;
            if (auto* object = reinterpret_cast<VOSObject*>(body->HandleMessage(BM_GET_OWNER, 0)))
                hulls.Add(object, 16);
        }
    }
    VBaseObject::PostStep();
}

intptr_t VWaterObj::HandleMessage(int32_t code, intptr_t argument)
{
    if (code == OM_GET_MEDIUM) return 3;
    if (code == OM_GET_HULL) {
        // The one word serves both ways: its value is passed in, and its address goes along for
        // BuildHull to use.
        auto* word = reinterpret_cast<int32_t*>(argument);
        return reinterpret_cast<intptr_t>(hulls.BuildHull(*word, word));
    }
    return VBaseObject::HandleMessage(code, argument);
}
