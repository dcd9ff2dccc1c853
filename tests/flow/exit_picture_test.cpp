// The exit screen on the headless display: one of the eight pictures over
// the whole frame, faded in on its own clock, a key press (not a release, not
// a mouse movement) ends it, faded out, and its timer slot is freed.
#include "flow/main_flow.h"

#include "engine/system/engine_context.h"
#include "engine/system/timers.h"
#include "engine/vss/palette_system.h"
#include "support/frame_checksum.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr int kSpace = 0x39;
// The golden frames of the fixture's eight exit pictures, by picture.
constexpr uint32_t kExitPictureChecksums[8] = {0x45dae4c4, 0x162594c4, 0x770144c4, 0x3cf894c4,
                                               0x06a0e4c4, 0x7fc194c4, 0x1aad04c4, 0xd0c094c4};

class ExitPictureTest : public ::testing::Test {
protected:
    ExitPictureTest()
    {
        vorn::test::ArchiveWriter a;
        fixture::AddExitResources(a);
        engine_.Open(a);
    }
    bool FadedIn() const
    {
        return std::equal(screen_.palette.Current(), screen_.palette.Current() + 768, screen_.palette.Source());
    }
    bool Black() const
    {
        return std::all_of(screen_.palette.Current(), screen_.palette.Current() + 768, [](uint8_t v) { return v == 0; });
    }
    // The colours of the frame shown.
    std::set<uint8_t> Colours() const
    {
        const std::vector<uint8_t> f = screen_.display.Frame();
        return std::set<uint8_t>(f.begin(), f.end());
    }

    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
};

TEST_F(ExitPictureTest, OnePictureFadesInWaitsForAPressAndFadesOut)
{
    std::set<uint8_t> shown;
    uint32_t checksum = 0;
    bool fadedIn = false, stillUp = false;
    // Eight fade steps of 4 ticks each; then a release and a mouse movement
    // do not end the wait, the press does.
    drive_.Wait(40).Call([&] {
        fadedIn = FadedIn();
        shown = Colours();
        const std::vector<uint8_t> f = screen_.display.Frame();
        checksum = testsupport::FrameChecksum(f.data(), 640, 480, 640);
    });
    drive_.Up(kSpace).Move(3, 0).Wait(5).Call([&] { stillUp = FadedIn(); });
    drive_.Press(kSpace);
    ShowExitPicture();
    EXPECT_TRUE(drive_.ScriptDone());
    EXPECT_TRUE(fadedIn);
    EXPECT_TRUE(stillUp);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_GE(*shown.begin(), 230);
    EXPECT_LT(*shown.begin(), 238);
    if (*shown.begin() >= 230 && *shown.begin() < 238) {
        EXPECT_EQ(testsupport::ChecksumText(checksum),
                  testsupport::ChecksumText(kExitPictureChecksums[*shown.begin() - 230]));
    }
    EXPECT_TRUE(Black());
    for (const TimerSlot& slot : CurrentEngine().timers.slots)
        EXPECT_TRUE(slot.state == TimerSlot::kFree || slot.callback != &ExitTick);
}

} // namespace
