/*
 * Plays a fixed key script against the hub's door loop and captures the screen at two points. The
 * script is prepared first, because RunHubRoom holds control until the leaving keys arrive; its
 * callbacks write through references to local objects, which therefore have to live until the loop
 * returns.
 */
#include "support/hub_golden.h"

#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/hub_doors.h"
#include "frontend/hub/hub_screen.h"
#include "game/startup.h"
#include "support/frame_checksum.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/png_dump.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"

#include <string>

namespace testsupport {

namespace {

constexpr int kTab = 0x0F, kCtrl = 0x1D, kAlt = 0x38, kInsert = 0x52;

HubFrame Grab(FrontendScreenScope& screen, const char* name, uint32_t golden)
{
    HubFrame f;
    f.pixels = screen.display.Frame();
    f.checksum = FrameChecksum(f.pixels.data(), 640, 480, 640);
    screen.display.GetPalette(f.palette.data());
    // The checksum covers the pixels, not the palette. A mismatch leaves a picture behind, and the
    // frame is still returned for the test to judge.
    if (f.checksum != golden) DumpIndexedPng(std::string(name) + ".png", f.pixels.data(), 640, 480, 640, f.palette.data());
    return f;
}

} // namespace

HubGoldenFrames RenderHubGoldenFrames()
{
    ResetStartupState();
    vorn::test::ResourceEngine engine;
    ScreenDriver drive;
    FrontendScreenScope screen;
    EOM_Data hub;
    fixture::HubResourceDesc desc;
    desc.languageSuffix = "";
    desc.doors = fixture::SevenHubDoors();
    vorn::test::ArchiveWriter a;
    fixture::AddHubResources(a, desc);
    engine.Open(a);
    hub.Load(0);
    LoadHubDoors(&hub);
    CurrentFrontend().savedHubCursorX = 320;
    CurrentFrontend().savedHubCursorY = 240;

    HubGoldenFrames frames;
    // The fade (8 steps of 4 ticks), then Tab opens the nearest door (its
    // four frames, one every second step), then Ctrl+Alt+Insert leaves.
    drive.Wait(40).Call([&] { frames.fadedIn = Grab(screen, "hub_faded_in", kHubFadedInChecksum); });
    drive.Press(kTab).Wait(40).Call([&] {
        frames.doorOpen = Grab(screen, "hub_door_open", kHubDoorOpenChecksum);
        // Door 3 starts at 10 + 3 x 88 = 274 and is 80 wide, so it spans the cursor's x of 320 and
        // is the nearest.
        frames.nearestDoorOpen = HubDoors().doors[3]->state == kDoorOpen;
    });
    drive.Down(kCtrl).Down(kAlt).Down(kInsert).Up(kInsert).Up(kAlt).Up(kCtrl);
    frames.choice = RunHubRoom(&hub, 1);
    FreeHubDoors();
    hub.Unload();
    return frames;
}

} // namespace testsupport
