// A mission view in small for the painter tests: run-time pictures served by
// a registered type-34 manager from an archive the test fills, a screen
// layer on a 320 x 240 frame, a ground layer on a RotateScreen, the mission's
// SattView, a recording status bar, positional sound on the recording sound
// system and an object system. Steps advance only the frame counter: the
// painters' clock.
#pragma once

#include "engine/sound/sound_sources.h"
#include "engine/system/timers.h"
#include "engine/vos/vos_system.h"
#include "engine/vss/blitters.h"
#include "engine/vss/rotate_screen.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "support/archive_writer.h"
#include "support/frame_screen.h"
#include "support/recording_sound_system.h"
#include "support/recording_world.h"
#include "support/rtimep_fixture.h"
#include "support/runtime_picture_writer.h"
#include "world/core/mission_world.h"
#include "world/core/object_messages.h"
#include "world/core/satt_view.h"
#include "world/core/vobject_l.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace painterstest {

// A picture of `frames` frames of w x h, each frame's colours shifted by its
// number.
inline std::vector<uint8_t> Picture(uint32_t w, uint32_t h, int frames)
{
    vorn::test::RuntimePictureDesc desc;
    desc.width = w;
    desc.height = h;
    for (int f = 0; f < frames; ++f) desc.frames.push_back(vorn::test::MakeRuntimeFrame(w, h, f * 37));
    return vorn::test::BuildRuntimePictureResource(desc);
}

class PainterScene {
public:
    // The archive gets the pictures the tests share besides the caller's.
    explicit PainterScene(vorn::test::ArchiveWriter archive = {})
    {
        archive.Add("RTP.Unit", Picture(14, 10, 4))
            .Add("RTP.Smoke", Picture(12, 12, 5))
            .Add("RTP.Dot", Picture(2, 2, 3))
            .Add("TeleportImage", Picture(10, 10, 4));
        engine.Open(archive, "painters.rta");
        MissionWorld& m = *mission;
        sources.Init(&sound, 0x2800000, 0x20000);
        screenLayer->Lock();
        worldLayer->Lock();
        screen.logging = false;
        screenLayer->SetScreen(&screen);
        worldLayer->SetScreen(rotate.get());
        view = std::make_unique<SattView>(nullptr, 256);
        view->screenLayer = screenLayer.get();
        view->worldLayer = worldLayer.get();
        view->rotateScreen = rotate.get();
        SetCamera(0, 0, 0);
        m.view = view.get();
        m.statusBar = &bar;
        m.sound = &sources;
        m.objects = objects.get();
        PatchBlitStubs(2);
    }
    ~PainterScene()
    {
        MissionWorld& m = *mission;
        objects.reset(); // their painters go with the view
        // The painters end while the view is whole: their OnRemove reaches
        // the layers through it.
        view->FlushRemovals();
        for (Painter* painter = view->First(); painter; painter = painter->next) painter->Remove();
        view->FlushRemovals();
        view.reset();
        m.view = nullptr;
        worldLayer->Unlock();
        screenLayer->Unlock();
        worldLayer->SetScreen(nullptr);
        screenLayer->SetScreen(nullptr);
        m.statusBar = nullptr;
        m.sound = nullptr;
        m.objects = nullptr;
        sources.StopAll();
        ResetBlitStubs();
    }

    // The camera looks at world (x, y) (whole pixels) from the angle, shown
    // at the frame's centre.
    void SetCamera(int32_t x, int32_t y, int32_t angle)
    {
        view->viewAngle = angle;
        rotate->SetCamera(ViewCamera{IntToFixed(x), IntToFixed(y), angle, 160, 120});
    }
    void Steps(uint32_t n) { FrameCounter() += n; }
    // One drawn frame as the mission loop draws it: the painters with the
    // poll point held, then both layers' updates.
    void Paint()
    {
        DisablePollPoint();
        view->Paint();
        EnablePollPoint();
        worldLayer->Unlock();
        worldLayer->Lock();
        screenLayer->Unlock();
        screenLayer->Lock();
    }
    // The rounded screen pixel of a world point.
    void Expected(Fixed x, Fixed y, int32_t* px, int32_t* py) const
    {
        rotate->WorldToScreen(x, y, px, py);
        RotateScreen::RoundToPixels(px, py);
    }
    static void HotSpot(CSprite* sprite, int32_t* x, int32_t* y) { sprite->GetPosition(x, y); }

    vorn::test::RTimePEngine engine;
    ScopedMissionWorld mission;
    worldtest::RecordingStatusBar bar;
    fixtures::RecordingSoundSystem sound;
    SoundSources sources;
    std::unique_ptr<VOS_System> objects = std::make_unique<VOS_System>(64);
    testsupport::FrameScreen screen{320, 240};
    std::unique_ptr<VSS_System> screenLayer = std::make_unique<VSS_System>(RectXYWH{-8, -8, 32, 32}, 8, 256, 150);
    std::unique_ptr<VSS_System> worldLayer = std::make_unique<VSS_System>(RectXYWH{-8, -8, 32, 32}, 8, 256, 150);
    std::unique_ptr<RotateScreen> rotate = std::make_unique<RotateScreen>(worldLayer.get(), 64, 64, kFixedOne,
                                                                          kFixedOne, kFixedOne, kFixedOne, 0, 0, 1);
    std::unique_ptr<SattView> view;
};

// Stands in for a unit: answers its place and heading, size and health.
class Probe : public VObjectL {
public:
    explicit Probe(VOS_System* system) : VObjectL(system) {}
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        auto* record = reinterpret_cast<int32_t*>(argument);
        switch (code) {
        case OM_GET_TARGET:
            record[0] = x;
            record[1] = y;
            record[2] = heading;
            return 1;
        case OM_GET_ORP_PAIR:
            record[0] = width;
            record[1] = height;
            return 1;
        case OM_GET_HEALTH:
            record[0] = maxHealth;
            record[1] = health;
            return 1;
        default:
            return VObjectL::HandleMessage(code, argument);
        }
    }
    Fixed x = 0;
    Fixed y = 0;
    int32_t heading = 0;
    int32_t width = 20;
    int32_t height = 10;
    Fixed maxHealth = 0x640000;
    Fixed health = 0x320000;
};

} // namespace painterstest
