// A running mission in small for the world's tests: a real object system of
// 128, the four planes, a SattView on two sprite layers over a RotateScreen,
// SoundSources on the recording sound system, a label font, the recording
// status bar and services; WorldHash() digests the world after a step.
//
// The hash: frame counter, mission state, the eight event counters, then per
// object in list order its id, class and its answers (and records) to
// OM_GET_TARGET, OM_GET_POSITION, OM_GET_HEALTH and OM_GET_ALTITUDE.
#pragma once

#include "engine/sound/sound_sources.h"
#include "engine/vos/plane.h"
#include "engine/vos/vos_system.h"
#include "engine/vss/font.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/rotate_screen.h"
#include "engine/vss/vss_system.h"
#include "support/frame_screen.h"
#include "support/recording_sound_system.h"
#include "support/recording_world.h"
#include "support/resource_fixture.h"
#include "world/core/mission_world.h"
#include "world/core/phys_body.h"
#include "world/core/satt_view.h"
#include "world/core/vobject_l.h"

#include <cstdint>
#include <memory>

namespace worldtest {

struct FixtureWorldOptions {
    bool digitalSound = true; // what the recording sound system reports
    uint32_t seed = 12345;
    int32_t players = 1;
    // A view of this size (and a frame as large) in place of the small one.
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    // Room of each plane for bodies and sensors (0: the game's, 256 and 128
    // on the last plane).
    int32_t planeRoom = 0;
};

class FixtureWorld {
public:
    explicit FixtureWorld(const FixtureWorldOptions& options = {});
    // The objects go first (their parts leave the planes), then the planes,
    // the view and the rest.
    ~FixtureWorld();
    FixtureWorld(const FixtureWorld&) = delete;
    FixtureWorld& operator=(const FixtureWorld&) = delete;

    MissionWorld& world() { return *mission_; }
    // One world step: frame counter, planes 0, 2, 1, 3, pre-step, frame step.
    void Step();
    // One drawn frame: the painters, then both layers' updates.
    void Paint();

    vorn::test::ResourceEngine resources;
    RecordingStatusBar statusBar;
    ScopedWorldServices services;
    fixtures::RecordingSoundSystem sound;
    SoundSources sources;
    Font labelFont;
    std::unique_ptr<Plane> planes[kMissionPlanes];
    std::unique_ptr<VOS_System> objects;
    testsupport::FrameScreen screen;
    std::unique_ptr<VSS_System> screenLayer;
    std::unique_ptr<VSS_System> worldLayer;
    std::unique_ptr<RotateScreen> rotateScreen;
    std::unique_ptr<SattView> view;

private:
    ScopedMissionWorld mission_;
};

// The digest of the current mission's world (see above).
uint64_t WorldHash();

// A probe: an object with a motion body, an altitude and health that answers
// the hash's four messages; tests steer its body directly.
class ProbeObject : public VObjectLM {
public:
    explicit ProbeObject(VOS_System* system);
    void Step() override { body.Step(); }
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    PhysBody body;
    int32_t altitude = 0;    // whole units
    int32_t health = 0x640000; // 16.16
    int32_t maxHealth = 0x640000;
};

} // namespace worldtest
