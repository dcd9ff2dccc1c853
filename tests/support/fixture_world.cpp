/*
 * Assembles a mission world by hand, advances it by a step or a drawn frame at a time and
 * condenses its state into one number. The constructor builds the parts, then stores plain
 * pointers to them in the current MissionWorld, while the fixture itself keeps ownership. Both
 * sprite layers stay locked between calls; Paint opens them briefly and the destructor for good.
 * WorldHash goes through CurrentMission, so it needs no reference to the fixture, and ProbeObject
 * supplies predictable answers to the messages it sends.
 */
#include "support/fixture_world.h"

#include "common/fixed.h"
#include "engine/system/timers.h"
#include "support/font_writer.h"
#include "support/test_fonts.h"
#include "world/core/object_messages.h"

#include <cstring>
#include <typeinfo>

namespace worldtest {

FixtureWorld::FixtureWorld(const FixtureWorldOptions& options)
    : screen(options.viewWidth ? options.viewWidth : 320, options.viewHeight ? options.viewHeight : 240)
{
    MissionWorld& m = *mission_;
    // The font is loaded by name from this archive, so the archive has to be open first.
    resources.Open(vorn::test::ArchiveWriter().Add("LabelFont",
                                                   vorn::test::BuildFontResource(testsupport::MakeTestFont())),
                   "fixture_world.rta");
    labelFont.Load("LabelFont");
    sound.digitalState = options.digitalSound ? 0 : -1;
    sources.Init(&sound, 0x2800000, 0x20000);

    for (int i = 0; i < kMissionPlanes; ++i) {
        // A positive planeRoom applies to the last plane too: 500 gives all of them 500, while 0
        // gives 256, 256, 256 and 128.
        const int32_t room = options.planeRoom > 0 ? options.planeRoom : i == 3 ? 128 : 256;
        planes[i] = std::make_unique<Plane>(GridCellRect{0, 0, 72, 72}, room, room);
        m.planes[i] = planes[i].get();
    }
    objects = std::make_unique<VOS_System>(128);

    // Both sizes must be set for the large layout. A 640 by 480 view gets a layer of 768 by 608
    // from (-64, -64), a margin of 64 on each side; the small one has 8 around 16 by 16.
    const bool big = options.viewWidth > 0 && options.viewHeight > 0;
    const RectXYWH layer = big ? RectXYWH{-64, -64, options.viewWidth + 128, options.viewHeight + 128}
                               : RectXYWH{-8, -8, 32, 32};
    screenLayer = std::make_unique<VSS_System>(layer, 8, 256, 150);
    worldLayer = std::make_unique<VSS_System>(layer, 8, 256, 150);
    screenLayer->Lock();
    worldLayer->Lock();
    rotateScreen = std::make_unique<RotateScreen>(worldLayer.get(), big ? options.viewWidth : 16,
                                                  big ? options.viewHeight : 16, kFixedOne, kFixedOne, kFixedOne,
                                                  kFixedOne, 0, 0, 1);
    // With logging off, the screen's area lists don't grow with each painted frame.
    screen.logging = false;
    screenLayer->SetScreen(&screen);
    worldLayer->SetScreen(rotateScreen.get());
    rotateScreen->SetCamera(ViewCamera{});
    view = std::make_unique<SattView>(nullptr, 256);
    view->screenLayer = screenLayer.get();
    view->worldLayer = worldLayer.get();
    view->rotateScreen = rotateScreen.get();
    view->drawMode = 5;

    m.objects = objects.get();
    m.view = view.get();
    m.labelFont = &labelFont;
    m.sound = &sources;
    m.statusBar = &statusBar;
    m.gameSeed = options.seed;
    m.players.count = options.players;
    m.playersInGame = options.players;
}

FixtureWorld::~FixtureWorld()
{
    MissionWorld& m = *mission_;
    // The objects are destroyed while the mission still points to their system and to the planes;
    // the pointer is cleared only afterwards.
    objects.reset();
    m.objects = nullptr;
    for (int i = 0; i < kMissionPlanes; ++i) planes[i]->Update();
    view.reset(); // painters release their sprites
    m.view = nullptr;
    worldLayer->Unlock();
    screenLayer->Unlock();
    // The layers let go of their screens before rotateScreen is freed, since worldLayer would
    // otherwise keep a pointer to a dead screen. rotateScreen in turn was built on worldLayer, so
    // it goes before that layer.
    worldLayer->SetScreen(nullptr);
    screenLayer->SetScreen(nullptr);
    rotateScreen.reset();
    worldLayer.reset();
    screenLayer.reset();
    for (int i = 0; i < kMissionPlanes; ++i) {
        planes[i].reset();
        m.planes[i] = nullptr;
    }
    sources.StopAll();
    labelFont.Release();
    m.statusBar = nullptr;
    m.sound = nullptr;
    m.labelFont = nullptr;
}

void FixtureWorld::Step()
{
    // The counter moves first, so the objects step under the new frame number. It is also part of
    // the hash, which therefore takes in the step even when nothing moved.
    AdvanceFrameCounter();
    StepWorldObjects();
}

void FixtureWorld::Paint()
{
    // As the mission loop: no soft timer runs while the painters place
    // their sprites.
    DisablePollPoint();
    view->Paint();
    EnablePollPoint();
    // Unlocking lets a layer update with what the painters placed; locking again restores the
    // state the constructor left, which the next Paint and the destructor rely on.
    worldLayer->Unlock();
    worldLayer->Lock();
    screenLayer->Unlock();
    screenLayer->Lock();
}

namespace {

// 64-bit FNV-1a. Values go in as four bytes, lowest first, so the byte order of the machine
// doesn't matter.
struct Fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void Add(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 0x100000001b3ull;
        }
    }
    void Add(const char* s)
    {
        for (; *s; ++s) {
            h ^= static_cast<uint8_t>(*s);
            h *= 0x100000001b3ull;
        }
        // The closing zero keeps neighbouring strings apart: "ab" then "c" hashes differently from
        // "a" then "bc".
        Add(0u);
    }
};

} // namespace

uint64_t WorldHash()
{
    const MissionWorld& m = CurrentMission();
    Fnv f;
    f.Add(m.frameCounter);
    f.Add(m.missionState);
    for (uint32_t c : m.eventCounters) f.Add(c);
    // Without an object system the digest covers just the counters and the mission state.
    if (!m.objects) return f.h;
    for (VOSObject* o = m.objects->First(); o; o = o->next) {
        f.Add(static_cast<uint32_t>(o->id));
        // The class name's spelling depends on the compiler, so hashes compare only between builds
        // that name types alike.
        f.Add(typeid(*o).name());
        // Each record starts zeroed because an object may decline a message and leave it
        // untouched; stale stack contents would then make the hash vary between runs.
        int32_t target[3] = {};
        f.Add(static_cast<uint32_t>(o->HandleMessage(OM_GET_TARGET, reinterpret_cast<intptr_t>(target))));
        for (int32_t v : target) f.Add(static_cast<uint32_t>(v));
        int32_t position[2] = {};
        f.Add(static_cast<uint32_t>(o->HandleMessage(OM_GET_POSITION, reinterpret_cast<intptr_t>(position))));
        for (int32_t v : position) f.Add(static_cast<uint32_t>(v));
        int32_t health[2] = {};
        f.Add(static_cast<uint32_t>(o->HandleMessage(OM_GET_HEALTH, reinterpret_cast<intptr_t>(health))));
        for (int32_t v : health) f.Add(static_cast<uint32_t>(v));
        f.Add(static_cast<uint32_t>(o->HandleMessage(OM_GET_ALTITUDE, 0)));
    }
    return f.h;
}

ProbeObject::ProbeObject(VOS_System* system) : VObjectLM(system, 3, kFixedOne, kFixedOne, kFixedOne, 0, 0) {}

intptr_t ProbeObject::HandleMessage(int32_t code, intptr_t argument)
{
    auto* record = reinterpret_cast<int32_t*>(argument);
    switch (code) {
    case OM_GET_TARGET:
        // An inactive probe leaves this record as it was, whereas OM_GET_POSITION clears its own.
        if (inactive) return 0;
        record[0] = body.x;
        record[1] = body.y;
        // Rounding precedes wrapping, so a heading that rounds up to 256 is still wrapped.
        record[2] = WrapAngle256(FixedRound(body.heading));
        return 1;
    case OM_GET_POSITION:
        if (inactive) {
            record[0] = record[1] = 0;
            return 0;
        }
        // This message reports the body's dx and dy; x and y go out with OM_GET_TARGET.
        record[0] = body.dx;
        record[1] = body.dy;
        return 1;
    case OM_GET_HEALTH:
        record[0] = maxHealth;
        // Only the answer is clamped, not the member: with a maximum of 0x640000, 0x700000 reads
        // as 0x640000 and -1 as 0.
        record[1] = health < 0 ? 0 : (health > maxHealth ? maxHealth : health);
        return 1;
    case OM_GET_ALTITUDE:
        return altitude;
    default:
        return VObjectLM::HandleMessage(code, argument);
    }
}

} // namespace worldtest
