// The hub's door loop on the screen driver: choosing doors by keys and
// buttons, the pointer's moves and limits, the nearest door, leaving to the
// login, and the ambient drops on the hub's clock.
#include "frontend/hub/hub_screen.h"

#include "engine/system/keyboard.h"
#include "engine/vss/sprite.h"
#include "frontend/frontend_context.h"
#include "frontend/hub/hub_data.h"
#include "frontend/hub/hub_doors.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "support/frame_checksum.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_golden.h"
#include "support/hub_resources_writer.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Queues key, mouse and wait steps on a ScreenDriver and then runs the hub's door loop, which
// plays them and returns a door's choice or kChoiceLogin. The script must be complete before
// RunHubRoom is called, and it must end in a choice or in Login(), because the call returns only
// when the loop ends. The pointer's start and end positions pass through the saved hub cursor in
// the frontend context. Doors keep their state between runs, so tests with several runs move the
// cursor away to close them. One further test compares rendered frames with stored checksums.
constexpr int kEsc = 0x01, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39, kUp = 0x48, kLeft = 0x4B, kRight = 0x4D,
              kDown = 0x50, kF1 = 0x3B, kCtrl = 0x1D, kAlt = 0x38, kInsert = 0x52;

// The hot area is 20 by 20 from (x, y), so the door's centre lies 10 to the right and 10 below:
// At(1, 100, 100) has its centre at (110, 110).
fixture::HubDoorDesc At(int32_t choice, int32_t x, int32_t y)
{
    fixture::HubDoorDesc d;
    d.choice = choice;
    d.x = x;
    d.y = y;
    d.hot[0] = x;
    d.hot[1] = y;
    d.hot[2] = 20;
    d.hot[3] = 20;
    d.label = "D";
    return d;
}

class HubRoomTest : public ::testing::Test {
protected:
    HubRoomTest() { ResetStartupState(); }
    ~HubRoomTest() override
    {
        FreeHubDoors();
        hub_.Unload();
    }
    void Load(const std::vector<fixture::HubDoorDesc>& doors, bool drops = false)
    {
        fixture::HubResourceDesc desc;
        desc.languageSuffix = "";
        desc.doors = doors;
        vorn::test::ArchiveWriter a;
        fixture::AddHubResources(a, desc);
        // The drop samples are left out unless a test asks for them, and they must be in the
        // writer before the archive is opened.
        if (drops) {
            a.Add("SFX.EOM0_Drop0", std::vector<uint8_t>(32, 0x80));
            a.Add("SFX.EOM0_Drop1", std::vector<uint8_t>(32, 0x80));
        }
        engine_.Open(a);
        hub_.Load(0);
        LoadHubDoors(&hub_);
    }
    void Cursor(int32_t x, int32_t y)
    {
        CurrentFrontend().savedHubCursorX = x;
        CurrentFrontend().savedHubCursorY = y;
    }
    int32_t X() const { return CurrentFrontend().savedHubCursorX; }
    int32_t Y() const { return CurrentFrontend().savedHubCursorY; }
    // Only queues the keys, which take effect once the loop runs. Ctrl and Alt go down first so
    // that both are held when Insert arrives.
    void Login() { drive_.Down(kCtrl).Down(kAlt).Down(kInsert).Up(kInsert).Up(kAlt).Up(kCtrl); }

    vorn::test::ResourceEngine engine_;
    testsupport::ScreenDriver drive_;
    testsupport::FrontendScreenScope screen_;
    EOM_Data hub_;
};

struct RoomCase {
    const char* name;
    int32_t x, y; // the saved hub cursor at the start
    std::function<void(testsupport::ScreenDriver&)> script;
    int32_t choice; // what the loop returns
    int32_t endX, endY;
};

TEST_F(HubRoomTest, KeysAndButtonsChooseDoorsAndMoveThePointer)
{
    // The seven doors: 80 x 60 at (10 + 88 i, 100); centres (50 + 88 i, 130).
    Load(fixture::SevenHubDoors());
    auto login = [this](testsupport::ScreenDriver&) { Login(); };
    // From (320, 240) the nearest centre is 50 + 88 * 3 = 314, the door with choice 4, and a
    // second Tab adds 88 for x = 402 and choice 5. Mouse(8) and Mouse(16) press and release the
    // right button, Mouse(2) and Mouse(4) the left one.
    const std::vector<RoomCase> cases{
        {"Tab goes to the nearest door", 320, 240, [](auto& d) { d.Press(kTab).Press(kEnter); }, 4, 314, 130},
        {"Tab again goes on", 320, 240, [](auto& d) { d.Press(kTab).Press(kTab).Press(kSpace); }, 5, 402, 130},
        {"Shift+Tab on door 0 wraps to the last", 50, 130, [](auto& d) { d.Down(0x2A).Press(kTab).Up(0x2A).Press(kEnter); }, 7, 578,
         130},
        {"Tab on the last wraps to door 0", 578, 130, [](auto& d) { d.Press(kTab).Press(kEnter); }, 1, 50, 130},
        {"right button is Tab", 320, 240, [](auto& d) { d.Mouse(8).Mouse(16).Mouse(2).Mouse(4); }, 4, 314, 130},
        {"click on a door", 50, 130, [](auto& d) { d.Mouse(2).Mouse(4); }, 1, 50, 130},
        {"a click, Space, Enter and Esc off the doors do nothing", 320, 240,
         [login](auto& d) {
             // No door lies under (320, 240), so none of these may end the loop, and the login
             // keys after them must still be read.
             d.Mouse(2).Mouse(4).Press(kSpace).Press(kEnter).Press(kEsc);
             login(d);
         },
         kChoiceLogin, 320, 240},
        {"arrows move by 6 only inside the limits", 7, 469,
         [login](auto& d) {
             // 7 - 6 = 1, and a second Left would give -5, so it is dropped whole instead of being
             // cut to the edge. In the same way Down goes from 469 to 475 and not on to 481.
             d.Press(kLeft).Press(kLeft).Press(kDown).Press(kDown);
             login(d);
         },
         kChoiceLogin, 1, 475},
        {"Right stops at 630, Up at 6", 629, 7,
         [login](auto& d) {
             // Right goes from 629 to 635, which is past 630, so the second press does nothing. Up
             // goes from 7 to 1, which is below 6, and stops there too.
             d.Press(kRight).Press(kRight).Press(kUp).Press(kUp);
             login(d);
         },
         kChoiceLogin, 635, 1},
        {"F1 returns to the loop", 320, 240,
         [login](auto& d) {
             d.Press(kF1);
             login(d);
         },
         kChoiceLogin, 320, 240},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        Cursor(c.x, c.y);
        // Set to a known value, so that the check after the run can tell whether the F1 case put
        // it back.
        CurrentPilot().options.resolution = 0;
        drive_.Wait(40); // the fade-in
        c.script(drive_);
        EXPECT_EQ(RunHubRoom(&hub_, 1), c.choice);
        // A loop that ended too early would leave steps behind, and the next case would start with
        // them.
        EXPECT_TRUE(drive_.ScriptDone());
        EXPECT_EQ(X(), c.endX);
        EXPECT_EQ(Y(), c.endY);
        EXPECT_EQ(CurrentPilot().options.resolution, 0); // restored after F1
        for (int i = 0; i < HubDoors().count; ++i) EXPECT_TRUE(HubDoors().doors[i]->doorSprite->IsHidden());
        // Leave every door closed for the next case.
        Cursor(320, 240);
        UpdateHubDoorHover();
    }
}

TEST_F(HubRoomTest, TheNearestDoorKeepsTheFirstOfEqualOnesAndCountsOnlyUnder1024Pixels)
{
    // Centres (110, 110) and (130, 110), equally far from (120, 300); a third
    // centre exactly 1024 pixels away from (1500, 1134).
    Load({At(1, 100, 100), At(2, 120, 100), At(3, 1490, 100)});
    Cursor(120, 300);
    drive_.Wait(40).Press(kTab).Press(kEnter);
    EXPECT_EQ(RunHubRoom(&hub_, 0), 1);
    // Moving off the doors closes the one just chosen, so the second run starts with no door under
    // the pointer.
    Cursor(320, 240);
    UpdateHubDoorHover();
    // Every centre 1024 or more away: door 0.
    Cursor(1500, 1134);
    drive_.Wait(40).Press(kTab).Press(kEnter);
    EXPECT_EQ(RunHubRoom(&hub_, 0), 1);
    // An x of 1500 would mean that the door exactly 1024 pixels away had been taken as near
    // enough.
    EXPECT_EQ(X(), 110);
}

TEST_F(HubRoomTest, WithoutDoorsTabAndTheRightButtonDoNothing)
{
    Load({});
    // Enter comes last to show that neither Tab nor the right button put the pointer on a door.
    drive_.Wait(40).Press(kTab).Mouse(8).Mouse(16).Press(kEnter);
    Login();
    EXPECT_EQ(RunHubRoom(&hub_, 1), kChoiceLogin);
    EXPECT_EQ(X(), 320);
}

TEST(HubGoldenFrames, TheHubFadedInAndWithADoorOpenMatchTheirFrames)
{
    const testsupport::HubGoldenFrames frames = testsupport::RenderHubGoldenFrames();
    EXPECT_EQ(frames.choice, kChoiceLogin) << "Ctrl+Alt+Insert leaves";
    EXPECT_TRUE(frames.nearestDoorOpen);
    EXPECT_EQ(testsupport::ChecksumText(frames.fadedIn.checksum), testsupport::ChecksumText(testsupport::kHubFadedInChecksum))
        << "see hub_faded_in.png";
    EXPECT_EQ(testsupport::ChecksumText(frames.doorOpen.checksum),
              testsupport::ChecksumText(testsupport::kHubDoorOpenChecksum))
        << "see hub_door_open.png";
}

// Records the pass at which each drop plays.
class DropRecorder : public fixtures::RecordingSoundSystem {
public:
    explicit DropRecorder(testsupport::ScreenDriver& d) : drive(d) {}
    SoundHandle PlaySample(const char* name, const PlayParams* params, int32_t volume) override
    {
        // Only the drops are noted here. Every call still goes on to the base class, which keeps
        // its own record and supplies the handle.
        if (std::string(name).find("_Drop") != std::string::npos) drops.push_back({name, drive.Passes()});
        return RecordingSoundSystem::PlaySample(name, params, volume);
    }
    testsupport::ScreenDriver& drive;
    std::vector<std::pair<std::string, int>> drops;
};

TEST_F(HubRoomTest, DropsPlayOnTheHubsClockAfterTheFadeIn)
{
    Load({}, true);
    DropRecorder sound(drive_);
    // The context now points at a local object, so the fixture's own sound is put back below
    // before this one goes out of scope.
    CurrentFrontend().sound = &sound;
    int start = 0;
    // The script waits 4 * 2260 = 9040 passes, so the idle limit is set well above that.
    drive_.SetIdleLimit(20000);
    // The call runs inside the loop and marks the pass from which the drops are counted. 2260
    // units reach the second play of drop 1 at 2252 + 8, but not the seventh of drop 0 at 2457 +
    // 8.
    drive_.Call([&] { start = drive_.Passes(); }).Wait(4 * 2260);
    Login();
    EXPECT_EQ(RunHubRoom(&hub_, 1), kChoiceLogin);
    CurrentFrontend().sound = &screen_.sound;
    // One pass is one timer tick, one unit four ticks: drop 0 after 201 units
    // and every 376 more, drop 1 after 251 and 2252.
    std::vector<int> drop0, drop1;
    for (const auto& [name, pass] : sound.drops) (name == "SFX.EOM0_Drop0" ? drop0 : drop1).push_back(pass - start);
    // These must stop the test on a wrong count, because the checks below index into both lists.
    ASSERT_EQ(drop0.size(), 6u);
    ASSERT_EQ(drop1.size(), 2u);
    // The count starts after the fade-in's 8 units.
    EXPECT_NEAR(drop0[0], 4 * (201 + 8), 3);
    EXPECT_NEAR(drop1[0], 4 * (251 + 8), 3);
    // The start pass cancels out between two plays of one drop, so the interval can be checked
    // exactly.
    EXPECT_EQ(drop0[1] - drop0[0], 4 * 376);
    EXPECT_EQ(drop0[5] - drop0[0], 5 * 4 * 376);
    EXPECT_EQ(drop1[1] - drop1[0], 4 * 2001);
    EXPECT_EQ(drop0[0] - drop1[0], -4 * 50);
}

} // namespace
