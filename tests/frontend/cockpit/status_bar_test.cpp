/*
 * Checks the cockpit status bar in both resolutions against recorded sounds, sprite positions and
 * rendered frames. The fixture fills the global state around the bar (pilot options, geometry,
 * palette, mission map, speech table) and builds the bar when a test first asks for it, so world
 * flags and texts can be set before construction. A test then fills a HudStatus, queues requests
 * or messages, calls Update to bring them to the sprites and Tick to let time pass. Other tests
 * cover the marker slots of VMap and the readers of layout data, which need no bar.
 */
#include "frontend/cockpit/status_bar.h"

#include "engine/system/timers.h"
#include "engine/vss/game_palette.h"
#include "engine/vss/palette_system.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/spr_pattern.h"
#include "frontend/cockpit/small_map_markers.h"
#include "frontend/frontend_context.h"
#include "game/kept_map_data.h"
#include "game/mission_map.h"
#include "game/pilot_file.h"
#include "game/screen_geometry.h"
#include "game/status_bar_layout.h"
#include "platform/periodic_timer.h"
#include "support/cockpit_writer.h"
#include "support/frame_checksum.h"
#include "support/frame_screen.h"
#include "support/fatal_expect.h"
#include "support/fixture_world.h"
#include "support/world_tables_writer.h"
#include "world/data/speech.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using worldtest::FixtureWorld;
using worldtest::ProbeObject;

// Where a centred sprite's hot spot lies.
std::pair<int32_t, int32_t> Hot(CSprite* s)
{
    int32_t x = 0, y = 0;
    s->GetPosition(&x, &y);
    return {x, y};
}

// Palette block b holds colour b in every component.
std::vector<uint8_t> EightBlocks()
{
    std::vector<uint8_t> rgb(2048 * 3);
    // Byte i belongs to block i / 768: byte 2304 is the first of block 3 and holds 3. Any colour
    // in use thus tells which block it came from.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i / (256 * 3));
    return rgb;
}

// The parameter is the resolution: false for 320 x 240, true for 640 x 480. The state set in Start
// is global and outlives a test, so TearDown has to put it back.
class StatusBarTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { Start(GetParam()); }
    // The order counts: the resets come before the options and the sound they would wipe, and the
    // archive is open before LoadSpeechTable looks for its table.
    void Start(bool high)
    {
        high_ = high;
        ResetPilots();
        ResetFrontend();
        CurrentPilot().options.resolution = high ? 1 : 0;
        if (high) {
            SetHighResGeometry();
        } else {
            SetLowResGeometry();
        }
        GameGeometry().viewOriginX = GameGeometry().viewOriginY = 0;
        const std::vector<uint8_t> rgb = EightBlocks();
        palette_.SetSource(rgb.data(), 2048);
        // The global now points to a fixture member. The old pointer is kept so that TearDown can
        // put it back before palette_ is destroyed.
        previousPalette_ = SetGamePalette(&palette_);
        CurrentFrontend().sound = &fw_.sound;
        vorn::test::ArchiveWriter archive;
        vorn::test::AddCockpitResources(archive, spec_);
        archive.Add("GAME.Speech.RUS", worldtest::WriteSpeechTable({{7, "Seven"}, {8, "Eight"}, {9, std::string(200, 'n')}}));
        fw_.resources.Open(archive, "cockpit.rta");
        LoadSpeechTable("GAME.Speech.RUS");
        MissionMap().objectives = MapObjectives{};
        MissionMap().objectives.clockStart = 300;
        // With three objectives, index 2 is the last one.
        MissionMap().objectives.count = 3;
    }
    void TearDown() override
    {
        // The bar goes first, while the speech table, palette and sound set up for it are still in
        // place.
        bar_.reset();
        FreeSpeechTable();
        SetGamePalette(previousPalette_);
        ResetFrontend();
        GameGeometry().viewOriginX = GameGeometry().viewOriginY = 0;
        SetLowResGeometry();
        ResetPilots();
    }
    CockpitStatusBar& Bar()
    {
        // A test that resets bar_ gets a fresh bar from its next call, built on the same kept_
        // data.
        if (!bar_) bar_ = std::make_unique<CockpitStatusBar>(3, &kept_);
        return *bar_;
    }
    // A craft without a target, which targetImage -1 stands for. Its rocket mode differs from 0,
    // which gives the first Update one more sound.
    static HudStatus Craft()
    {
        HudStatus s;
        s.gunKind = 1;
        s.rocketKind = 3;
        s.rocketMode = 1;
        s.life = 80;
        s.targetImage = -1;
        return s;
    }
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> out;
        for (const auto& p : fw_.sound.plays) out.push_back(p.name);
        return out;
    }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const auto& p : fw_.sound.plays) n += p.name == name;
        return n;
    }
    // First component of colour 10 in the current palette, equal to the number of the block in
    // use.
    uint8_t Shade() const { return palette_.Current()[3 * 10]; }

    bool high_ = false;
    FixtureWorld fw_;
    vorn::test::CockpitSpec spec_;
    PaletteSystem palette_;
    PaletteSystem* previousPalette_ = nullptr;
    KeptMapData kept_;
    std::unique_ptr<CockpitStatusBar> bar_;
};

INSTANTIATE_TEST_SUITE_P(Resolutions, StatusBarTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "High" : "Low"; });

// The expected places come from the layout words themselves, so a field that the bar fills from
// the wrong word shows up here.
TEST_P(StatusBarTest, ConstructionPlacesEverySpriteAtItsPriorityAndVisibility)
{
    CockpitStatusBar& bar = Bar();
    const std::vector<uint16_t> w = vorn::test::CockpitLayoutWords(high_);
    const auto& sp = bar.GetSprites();
    struct Row {
        const char* name;
        Sprite* sprite;
        int32_t priority;
        bool shown;
    } rows[] = {
        {"frame 0", sp.frames[0], 0x800F0, true}, {"gun", sp.gun, 0x800E0, true},
        {"rocket", sp.rocket, 0x800E0, true},     {"grenade aim", sp.grenadeAim, 0x800E0, false},
        {"counter 0", sp.counters[0], 0x800E8, true}, {"life", sp.life, 0x800E0, true},
        {"map window", sp.mapWindow, 0x800E0, false}, {"pointer", sp.pointer, 0x80180, false},
        {"sector", sp.sector, 0x800E8, true},     {"pause", sp.pause, 0x80110, false},
        {"target image", sp.targetImage, 0x800EF, false}, {"marker", sp.targetMarker, 0x7FFFF, false},
        {"target life", sp.targetLife, 0x800F0, false}, {"clock", sp.clock, 0x800E8, true},
        {"nav", sp.nav, 0x800E8, true},           {"light 2", sp.lights[2], 0x800E8, true},
        {"pylon", sp.pylon, 0x800E1, true},       {"aiming line", sp.aimingLine, 0x7FFFF, true},
        {"bonus", sp.bonus, 0x80100, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.sprite, nullptr);
        EXPECT_EQ(r.sprite->priority, r.priority);
        EXPECT_EQ(r.sprite->IsHidden() == 0, r.shown);
    }
    EXPECT_EQ(sp.plate, nullptr);
    EXPECT_EQ(bar.Layout().counterX[3], w[17]);
    EXPECT_EQ(bar.Layout().grenadeAimY, w[55]);

    // Arrange with the view reduced: layout position plus the view origin.
    GameGeometry().viewOriginX = -16;
    GameGeometry().viewOriginY = -12;
    bar.Arrange();
    const int32_t ox = -16, oy = -12, sw = high_ ? 640 : 320;
    EXPECT_EQ(sp.gun->x, ox + w[0]);
    EXPECT_EQ(sp.gun->y, oy + w[1]);
    EXPECT_EQ(sp.counters[2]->x, ox + w[16]);
    EXPECT_EQ(sp.lights[1]->y, oy + w[48]);
    // The pylon is 6 rows high beside icons of 20, or 3 beside 10, so it starts 14 or 7 rows below
    // their top.
    EXPECT_EQ(sp.pylon->y, oy + w[3] + (high_ ? 20 : 10) - (high_ ? 6 : 3)) << "pylon bottom on the icons' bottom";
    for (Sprite* f : sp.frames) EXPECT_EQ(f->x, kOffView) << "screens off, no target";
    // The hot spot lies on the view's last column: -16 + 640 - 1 = 623, or 303 in low resolution.
    EXPECT_EQ(Hot(sp.bonus), std::make_pair(ox + sw - 1, oy));
    EXPECT_EQ(bar.AimingAnchorX(), ox + sw / 2);
    // Centred: a picture 100 wide starts at 270 of 640, one 50 wide at 135 of 320, before the
    // origin is added.
    EXPECT_EQ(sp.pause->x, ox + (sw - (high_ ? 100 : 50)) / 2);
}

// The picture is an 8-byte header with width and height, then one byte per pixel. It belongs to
// kept_ and the bar only points into it, so it must still be at the same address once the bar is
// gone.
TEST_P(StatusBarTest, AKeptPictureIsUsedAndKeptNotLoadedAgain)
{
    CockpitStatusBar& first = Bar();
    const int32_t wide = spec_.pictureSize[high_ ? 1 : 0][0];
    EXPECT_EQ(first.SmallMapWidth(), wide);
    ASSERT_EQ(kept_.smallMapPicture.size(), 8u + size_t(wide) * spec_.pictureSize[high_ ? 1 : 0][1]);
    const uint8_t* pixels = kept_.smallMapPicture.data() + 8;
    EXPECT_EQ(first.SmallMapPixels(), pixels);
    bar_.reset();
    EXPECT_EQ(kept_.smallMapPicture.data() + 8, pixels) << "the bar never frees the picture";

    // With kept set, the constructor takes the stored picture, 3 x 2 by its little-endian header,
    // instead of the one in the archive.
    kept_.kept = 1;
    kept_.smallMapPicture = {3, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    CockpitStatusBar& second = Bar();
    EXPECT_EQ(second.SmallMapWidth(), 3);
    EXPECT_EQ(second.SmallMapPixels(), kept_.smallMapPicture.data() + 8);
}

// A new bar treats gun and rocket as changed at its first Update and sounds both. Rocket mode 0
// counts as no change, so the second bar plays two sounds instead of three.
TEST_P(StatusBarTest, FirstUpdateSetsEveryDisplayWithItsSounds)
{
    CockpitStatusBar& bar = Bar();
    bar.RequestScreen(0, 1);
    bar.RequestScreen(0, 1);
    bar.Update(Craft());
    EXPECT_EQ(Count("SFX.CPT_CWeapon"), 3) << "gun, rocket and a rocket mode other than 0";
    EXPECT_EQ(Count("SFX.CPT_ObjComp"), 1);
    EXPECT_EQ(Count("SFX.CPT_ScrOn"), 1) << "a request twice counts once";
    EXPECT_TRUE(bar.LeftScreenOn());
    EXPECT_FALSE(bar.GetSprites().mapWindow->IsHidden());
    // frames[1] goes with the left screen and frames[0] with the target image. An unused frame is
    // moved to kOffView, not hidden.
    EXPECT_NE(bar.GetSprites().frames[1]->x, kOffView);

    HudStatus s = Craft();
    s.rocketMode = 0;
    fw_.sound.plays.clear();
    bar_.reset();
    Bar().Update(s);
    EXPECT_EQ(Count("SFX.CPT_CWeapon"), 2);

    // Switching on a screen already on plays nothing.
    fw_.sound.plays.clear();
    // Two requests before one Update make one switch, and a later request for a screen that is on
    // makes none; the count of 1 covers both.
    bar_->RequestScreen(0, 1);
    bar_->RequestScreen(0, 1);
    bar_->Update(s);
    bar_->RequestScreen(0, 1);
    bar_->Update(s);
    EXPECT_EQ(Count("SFX.CPT_ScrOn"), 1);
    bar_->RequestScreen(0, 0);
    bar_->Update(s);
    EXPECT_EQ(Count("SFX.CPT_ScrOff"), 1);
    EXPECT_EQ(bar_->GetSprites().frames[1]->x, kOffView);
}

// A flash of 3 keeps block 3 until tick 16, then falls by one block every 11 ticks until it
// reaches 0 at tick 38.
TEST_P(StatusBarTest, DamageFlashShowsItsBlockThenDecays)
{
    CockpitStatusBar& bar = Bar();
    bar.AddDamageFlash(3);
    EXPECT_EQ(Shade(), 3);
    std::vector<std::pair<int, int>> changes;
    int last = 3;
    for (int t = 1; t <= 40; ++t) {
        bar.Tick();
        // Only changes are noted, each with its tick. The assignment inside the pair sets last for
        // the next comparison.
        if (Shade() != last) changes.push_back({t, last = Shade()});
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{16, 2}, {27, 1}, {38, 0}}));
    EXPECT_EQ(bar.FlashLevel(), 0);

    // Hits add up in the level, 3 + 2 = 5, while the palette shows the block of the newest hit, 2.
    // At tick 21 the level falls to 4 and the palette takes that up, so the shade rises from 2 to
    // 4.
    bar.AddDamageFlash(3);
    bar.AddDamageFlash(2);
    EXPECT_EQ(Shade(), 2);
    EXPECT_EQ(bar.FlashLevel(), 5);
    for (int t = 1; t <= 20; ++t) bar.Tick();
    EXPECT_EQ(Shade(), 2);
    bar.Tick();
    EXPECT_EQ(Shade(), 4);

    // Amounts outside 1 to 7 change nothing.
    bar.AddDamageFlash(0);
    bar.AddDamageFlash(8);
    EXPECT_EQ(bar.FlashLevel(), 4);
}

// Life 12 starts the loop, 8 lets it run on and 0 stops it; 12 starts it again and 16 stops it.
// Each handle that was started has to be stopped, in the same order, or a loop would sound on.
TEST_P(StatusBarTest, LowShieldLoopsOnceAndStops)
{
    CockpitStatusBar& bar = Bar();
    HudStatus s = Craft();
    for (int32_t life : {20, 12, 8, 0, 12, 16}) {
        s.life = life;
        bar.Update(s);
    }
    std::vector<fixtures::RecordingSoundSystem::Play> loops;
    for (const auto& p : fw_.sound.plays)
        if (p.name == "SFX.CPT_LowShield") loops.push_back(p);
    ASSERT_EQ(loops.size(), 2u) << "started at 12, kept at 8, stopped at 0, again at 12";
    EXPECT_EQ(loops[0].volume, 0x3000);
    EXPECT_EQ(loops[0].params.loop, -1);
    EXPECT_EQ(loops[0].params.reserved, -1);
    EXPECT_EQ(fw_.sound.stops, (std::vector<SoundHandle>{loops[0].handle, loops[1].handle}));
    EXPECT_EQ(bar.LowShieldHandle(), -1);
}

// Going straight from image 1 to image 2 counts as finding a target, not as losing one. Only -1 is
// a loss.
TEST_P(StatusBarTest, TargetSwapFindsWithoutLosing)
{
    CockpitStatusBar& bar = Bar();
    HudStatus s = Craft();
    bar.Update(s);
    s.targetImage = 1;
    s.targetLocked = 1;
    bar.Update(s);
    EXPECT_FALSE(bar.GetSprites().targetImage->IsHidden());
    EXPECT_NE(bar.GetSprites().frames[0]->x, kOffView);
    s.targetImage = 2;
    bar.Update(s);
    EXPECT_EQ(Count("SFX.CPT_TgtFnd"), 2);
    EXPECT_EQ(Count("SFX.CPT_TgtLost"), 0);
    // targetLocked is still 1 here, so the missing image alone has to hide the marker.
    s.targetImage = -1;
    bar.Update(s);
    EXPECT_EQ(Count("SFX.CPT_TgtLost"), 1);
    EXPECT_TRUE(bar.GetSprites().targetMarker->IsHidden());
    EXPECT_EQ(bar.GetSprites().frames[0]->x, kOffView);
}

// The plate is made when the pause begins and removed when it ends. Its priority is one below the
// picture's, which puts it underneath.
TEST_P(StatusBarTest, PauseShowsPlateUnderPicture)
{
    CockpitStatusBar& bar = Bar();
    HudStatus s = Craft();
    s.paused = 1;
    bar.Update(s);
    ASSERT_NE(bar.GetSprites().plate, nullptr);
    EXPECT_EQ(bar.GetSprites().plate->priority, 0x8010F);
    EXPECT_FALSE(bar.GetSprites().pause->IsHidden());
    s.paused = 0;
    bar.Update(s);
    EXPECT_EQ(bar.GetSprites().plate, nullptr);
    EXPECT_TRUE(bar.GetSprites().pause->IsHidden());
}

// The same fixture as a suite of its own. gtest applies parameters per suite, so without the
// instantiation below these tests would not run.
class StatusMessageTest : public StatusBarTest {};
INSTANTIATE_TEST_SUITE_P(Resolutions, StatusMessageTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "High" : "Low"; });

TEST_P(StatusMessageTest, AFifthIsDroppedAndDurationZeroIsNeverShown)
{
    CockpitStatusBar& bar = Bar();
    bar.AddMessage(nullptr, nullptr, "gone", 0, 0);
    bar.AddMessageId(nullptr, 7, 0, 1, 0);
    bar.AddMessage(nullptr, nullptr, "two", 100, 2);
    bar.AddMessage(nullptr, "pre", "three", 100, 9);
    bar.AddMessage(nullptr, nullptr, "five", 100, 0);
    bar.AddMessageId(nullptr, 8, 100, 0, 0);
    EXPECT_EQ(bar.QueuedCount(), 4);
    bar.Update(Craft());
    EXPECT_EQ(bar.QueuedCount(), 2);
    EXPECT_EQ(bar.ShownCount(), 2);
    EXPECT_STREQ(bar.Message(0).text, "two");
    EXPECT_STREQ(bar.Message(1).text, "pre three");
    EXPECT_EQ(Count("Speech_007.RUS"), 0);
    // The column: centred at (160, 185) or (320, 400), each line below the one above.
    const int32_t cx = high_ ? 320 : 160, cy = high_ ? 400 : 185;
    EXPECT_EQ(Hot(bar.Message(0).textSprite), std::make_pair(cx, cy));
    // After Update kindOrLineHeight holds the height of the line, from which the place of the next
    // one follows.
    EXPECT_EQ(Hot(bar.Message(1).textSprite), std::make_pair(cx, cy + bar.Message(0).kindOrLineHeight));
    EXPECT_EQ(bar.Message(1).textSprite->priority, 0x80102);
}

// Two ticks use up the first line's duration and the Update after them drops it. The second line
// then takes over index 0 and the upper place.
TEST_P(StatusMessageTest, AnExpiryMovesTheYoungerUp)
{
    CockpitStatusBar& bar = Bar();
    bar.AddMessage(nullptr, nullptr, "old", 2, 3);
    bar.AddMessage(nullptr, nullptr, "young", 50, 0);
    bar.Update(Craft());
    const int32_t cy = Hot(bar.Message(0).textSprite).second;
    EXPECT_EQ(Hot(bar.Message(1).textSprite).second, cy + bar.Message(0).kindOrLineHeight);
    bar.Tick();
    bar.Tick();
    bar.Update(Craft());
    ASSERT_EQ(bar.ShownCount(), 1);
    EXPECT_STREQ(bar.Message(0).text, "young");
    EXPECT_EQ(Hot(bar.Message(0).textSprite).second, cy);
}

TEST_P(StatusMessageTest, LongJoinsAndSpeechTextsAreCutTo127)
{
    CockpitStatusBar& bar = Bar();
    const std::string a(100, 'a'), b(100, 'b');
    bar.AddMessage(nullptr, a.c_str(), b.c_str(), 10, 0);
    bar.AddMessageId(nullptr, 9, 10, 0, 0);
    bar.Update(Craft());
    EXPECT_EQ(std::string(bar.Message(0).text), (a + " " + b).substr(0, 127));
    EXPECT_EQ(std::string(bar.Message(1).text), std::string(127, 'n'));
}

TEST_P(StatusMessageTest, SpeechKeepsItsSpacingUnlessForced)
{
    CockpitStatusBar& bar = Bar();
    bar.AddMessageId(nullptr, 7, 500, 0, 0);
    bar.Update(Craft());
    bar.AddMessageId(nullptr, 8, 500, 0, 0);   // within 200 steps: silent
    bar.AddMessageId(nullptr, 9, 500, 0, 1);   // forced
    bar.Update(Craft());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"SFX.CPT_CWeapon", "SFX.CPT_CWeapon", "SFX.CPT_CWeapon",
                                                  "SFX.CPT_ObjComp", "Speech_007.RUS", "Speech_009.RUS"}));
    EXPECT_STREQ(bar.Message(1).text, "Eight");
    for (const auto& p : fw_.sound.plays)
        if (p.name.rfind("Speech", 0) == 0) {
            EXPECT_EQ(p.volume, 0xC000);
        }
    for (int i = 0; i < 200; ++i) bar.Tick();
    EXPECT_EQ(bar.SpeechSpacing(), 200) << "the forced line did not reset the spacing";

    // Speech off plays nothing; speech texts off shows a blank line.
    CurrentPilot().options.optionFlags = kPilotSpeechOff | kPilotSpeechTextsOff;
    fw_.sound.plays.clear();
    bar.AddMessageId(nullptr, 7, 500, 0, 1);
    bar.Update(Craft());
    EXPECT_TRUE(fw_.sound.plays.empty());
    // The three earlier lines last 500 steps and only 200 have passed, so this one is at index 3.
    // Its single blank still has a height and keeps its row in the column.
    EXPECT_STREQ(bar.Message(3).text, " ");
    EXPECT_GT(bar.Message(3).kindOrLineHeight, 0);
}

// A message follows its owner through a flag whose address the owner holds: 1 while linked, set to
// 0 as the owner leaves. From then on the owner pointer must not be used. Only the marker goes
// with the owner; the text stays on screen.
TEST_P(StatusMessageTest, AnOwnerKeepsItsMarkerUntilTheUpdateAfterItLeaves)
{
    CockpitStatusBar& bar = Bar();
    auto* owner = new ProbeObject(fw_.objects.get());
    fw_.Step();
    bar.AddMessage(owner, nullptr, "owned", 500, 0);
    EXPECT_EQ(bar.Message(0).linkFlag, 1);
    bar.Update(Craft());
    ASSERT_NE(bar.Message(0).markerSprite, nullptr);
    EXPECT_EQ(bar.Message(0).markerSprite->priority, 0x7FFFF);
    EXPECT_EQ(bar.Message(0).linkFlag, 1) << "registered again every frame";

    owner->Remove();
    fw_.Step();
    EXPECT_EQ(bar.Message(0).linkFlag, 0) << "the owner zeroed the flag as it left";
    EXPECT_NE(bar.Message(0).markerSprite, nullptr) << "the marker stays until the next update";
    bar.Update(Craft());
    EXPECT_EQ(bar.Message(0).owner, nullptr);
    EXPECT_EQ(bar.Message(0).markerSprite, nullptr);
    EXPECT_NE(bar.Message(0).textSprite, nullptr);
}

// With all 64 links taken the object answers 0 to one more, yet the bar's link still succeeds. It
// must have a place of its own, or a message about a heavily linked object would lose its marker.
TEST_P(StatusMessageTest, TheBarsLinkIsKeptApartFromTheSixtyFourWorldLinks)
{
    CockpitStatusBar& bar = Bar();
    auto* owner = new ProbeObject(fw_.objects.get());
    fw_.Step();
    // Sized before the first address is handed out: growing later would move the words while the
    // owner holds pointers to them.
    std::vector<int32_t> words(65, 0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(owner->HandleMessage(OM_ADDLINK, reinterpret_cast<intptr_t>(&words[i])), 1);
    bar.AddMessage(owner, nullptr, "linked", 100, 0);
    EXPECT_EQ(bar.Message(0).linkFlag, 1);
    EXPECT_EQ(owner->HandleMessage(OM_ADDLINK, reinterpret_cast<intptr_t>(&words[64])), 0);
    bar.Update(Craft());
    EXPECT_NE(bar.Message(0).markerSprite, nullptr);
    // The words die with this test but the owner lives on in the fixture. A link left in place
    // would have it zero a word in freed memory.
    for (int i = 0; i < 64; ++i) owner->HandleMessage(OM_REMOVELINK, reinterpret_cast<intptr_t>(&words[i]));
}

// An owner that reaches a poll point while the bar asks its size, with a soft
// timer due that removes it.
class PollingOwner : public ProbeObject {
public:
    using ProbeObject::ProbeObject;
    // Makes the timer due and polls in the middle of the bar's size query, the moment at which a
    // removal would take the owner from under its caller. removedInsidePhase records whether the
    // callback ran there.
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code == OM_GET_ORP_PAIR && armOnSize) {
            platform::FireTimerTicks(1);
            PollPoint();
            removedInsidePhase = removed;
        }
        return ProbeObject::HandleMessage(code, argument);
    }
    // Set just before the Update under test, so a size query during the setup does not poll.
    bool armOnSize = false;
    bool removed = false;
    bool removedInsidePhase = false;
};
// The timer callback receives only a number, so it finds the object through this global.
PollingOwner* g_pollingOwner = nullptr;
void RemovePollingOwner(int32_t)
{
    // A timer that fires again must not remove the same object twice.
    if (g_pollingOwner && !g_pollingOwner->removed) {
        g_pollingOwner->removed = true;
        g_pollingOwner->Remove();
    }
}

// Update works with owner pointers, so a soft timer that falls due meanwhile is held back. The
// test expects it to run at the first PollPoint after Update and not at the one inside.
TEST_P(StatusMessageTest, ASoftTimerThatRemovesAnOwnerWaitsForThePhaseToEnd)
{
    platform::SetHeadless(true);
    InitTimers(9);
    CockpitStatusBar& bar = Bar();
    auto* owner = new PollingOwner(fw_.objects.get());
    fw_.Step();
    g_pollingOwner = owner;
    int32_t enable = 1;
    const int timer = AddSoftTimer(RemovePollingOwner, &enable, 1);
    ASSERT_GE(timer, 0);
    bar.AddMessage(owner, nullptr, "owned", 500, 0);
    owner->armOnSize = true;
    bar.Update(Craft());
    EXPECT_FALSE(owner->removedInsidePhase) << "held while the owner pointers are in use";
    PollPoint();
    EXPECT_TRUE(owner->removed) << "ran at the next poll point";
    // Timer and global go before the step in which the removed object leaves, so no callback can
    // reach it afterwards.
    FreeSoftTimer(timer);
    ShutdownTimers();
    g_pollingOwner = nullptr;
    fw_.Step();
    EXPECT_EQ(bar.Message(0).linkFlag, 0);
    bar.Update(Craft());
    EXPECT_EQ(bar.Message(0).markerSprite, nullptr);
    EXPECT_NE(bar.Message(0).textSprite, nullptr);
}

// The flag is set before the bar is built, and the icons show without any Update. Five of them
// side by side give the width; the height is a fifth of the picture's, rounded down.
TEST_P(StatusBarTest, BonusIconsShowOnlyWithBonusObjects)
{
    fw_.world().bonusFlag = 1;
    CockpitStatusBar& bar = Bar();
    EXPECT_FALSE(bar.GetSprites().bonus->IsHidden());
    int32_t w = 0, h = 0;
    bar.GetSprites().bonus->pattern->GetSize(&w, &h);
    const int hi = high_ ? 1 : 0;
    EXPECT_EQ(w, 5 * spec_.bonusWidth[hi]);
    EXPECT_EQ(h, spec_.bonusHeight[hi] / 5) << "a total height of 11 gives 2-row icons";
}

// On a circle of 256, a is the objective's direction relative to the heading, with 0 straight
// ahead. Up to 0x80 the arrow moves left, from 0x81 right. Frame 1 holds up to 0x30 either way,
// where the shift has already reached a quarter of the view's width; beyond that come frames 0 and
// 2.
TEST_P(StatusBarTest, NavigationArrowPointsToTheObjectivesCell)
{
    CockpitStatusBar& bar = Bar();
    // Both bytes of mapCell count from 1 and those of sector from 0, so this is the cell that
    // sector 0x0001 names below.
    MissionMap().objectives.objectives[0].mapCell = 0x0102; // column 1, row 0 from 0: due +x
    const int32_t sw = high_ ? 640 : 320, reach = sw / 4;
    const std::vector<uint16_t> w = vorn::test::CockpitLayoutWords(high_);
    const int32_t y = w[31] + w[33] + 1;
    struct Case {
        int32_t a;
        int32_t frame;
        int32_t x;
    } cases[] = {
        {0x80, 0, sw / 2 - reach}, {0x81, 2, sw / 2 + reach}, {0x30, 1, sw / 2 - reach},
        {0x31, 0, sw / 2 - reach}, {0xD0, 1, sw / 2 + reach}, {0, 1, sw / 2},
    };
    HudStatus s = Craft();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        s.heading = (256 - c.a) & 0xFF;
        bar.UpdateNavArrow(s);
        EXPECT_EQ(static_cast<SprPatternBase*>(bar.GetSprites().nav->pattern)->CurrentFrame(), c.frame);
        EXPECT_EQ(Hot(bar.GetSprites().nav), std::make_pair(c.x, y));
    }
    s.sector = 0x0001; // standing in the cell
    bar.UpdateNavArrow(s);
    EXPECT_EQ(static_cast<SprPatternBase*>(bar.GetSprites().nav->pattern)->CurrentFrame(), 3);
    EXPECT_EQ(Hot(bar.GetSprites().nav).first, sw / 2);
}

// The low byte is the column, shown as a letter, the high byte the row, shown from 01: 0x0019 is
// column 25, Z, in row 01. A value of 26 in either byte gives dashes.
TEST_P(StatusBarTest, SectorTextNamesOnly26ColumnsAndRows)
{
    fw_.services.own().texts[24] = "Sector";
    CockpitStatusBar& bar = Bar();
    HudStatus s = Craft();
    const std::pair<int32_t, const char*> cases[] = {{0x0019, "Sector Z01"}, {0x0100, "Sector A02"},
                                                     {0x001A, "Sector ---"}, {0x1A00, "Sector ---"}};
    for (const auto& [sector, text] : cases) {
        s.sector = sector;
        bar.SetSectorText(s);
        EXPECT_EQ(bar.SectorText(), text);
    }
}

// AddMarker takes the lowest free slot and returns -1 when none is left. Removing the top slot
// lowers the mark by one without looking further down: with 62 and 63 both free it stands at 63,
// not 62.
TEST(SmallMapMarkersTest, SlotsAreReusedFromTheLowestUnderAHighWaterMark)
{
    VMap map(64, true, nullptr, 4);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(map.AddMarker(i % 4, 0, 0), i);
    EXPECT_EQ(map.AddMarker(0, 0, 0), -1);
    map.RemoveMarker(10);
    EXPECT_EQ(map.AddMarker(1, 0, 0), 10);
    map.RemoveMarker(62);
    map.RemoveMarker(63);
    EXPECT_EQ(map.HighWaterMark(), 63) << "only by one";
    EXPECT_EQ(map.AddMarker(2, 0, 0), 62);
    // The -1 of a failed AddMarker may be passed back here: it changes nothing, and the next
    // marker still gets slot 63.
    map.RemoveMarker(-1);
    const int32_t slot = map.AddMarker(3, 0, 0);
    EXPECT_EQ(slot, 63);
    // The map's scale of 4 divides both coordinates: -5 / 4 is -1 and 7 / 4 is 1. A right shift
    // would turn -5 into -2.
    map.MoveMarker(slot, -5, 7);
    int32_t x = 0, y = 0;
    map.Marker(slot)->GetPosition(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-1, 1)) << "divided toward zero";
    EXPECT_EQ(map.Marker(slot)->width, 3);
    // In low resolution kind 0 is 2 wide, while kind 3 keeps the width of 3 it has in high
    // resolution.
    VMap low(4, false, nullptr, 1);
    EXPECT_EQ(low.Marker(low.AddMarker(0, 0, 0))->width, 2);
    EXPECT_EQ(low.Marker(low.AddMarker(3, 0, 0))->width, 3);
}

// The better value of each row has one font and the other value a second. Ties differ by row:
// equal times favour this mission, equal kills the record.
TEST_P(StatusBarTest, ClockPageSetsThisMissionAgainstTheRecords)
{
    CockpitStatusBar& bar = Bar();
    HudStatus s = Craft();
    s.missionSeconds = 125;
    // The record has 108 units to the second: 13500 / 108 = 125, the same time as this mission's.
    s.bestTime = 13500;
    s.kills = 4;
    s.bestKills = 4;
    s.score = 900;
    s.bestScore = 100;
    s.missionTitle = "Title";
    bar.RequestClock(1);
    bar.Update(s);
    ASSERT_TRUE(bar.ClockPageOpen());
    const auto& texts = bar.PageTexts();
    ASSERT_EQ(texts.size(), 3u + 15u + 1u);
    // Three texts come first, then three rows of five, then the title. The last two of a row are
    // this mission's value and the record, so value(1, 1) is index 3 + 5 + 3 + 1 = 12.
    auto value = [&](int row, int which) { return texts[size_t(3 + 5 * row + 3 + which)].get(); };
    EXPECT_STREQ(value(0, 0)->Text(), "02:05");
    EXPECT_STREQ(value(0, 1)->Text(), "02:05");
    EXPECT_NE(value(0, 0)->font, value(0, 1)->font);
    EXPECT_EQ(value(0, 0)->font, value(1, 1)->font) << "equal kills: the record is the better one";
    EXPECT_EQ(value(0, 0)->font, value(2, 0)->font) << "a higher score is the better one";
    EXPECT_STREQ(texts.back()->Text(), "Title");

    // Opening again changes nothing; the values follow the clock.
    bar.OpenClockPage(s);
    EXPECT_EQ(bar.PageTexts().size(), texts.size());
    // 3661 seconds read 01:01 and not 61:01.
    s.missionSeconds = 3600 + 61;
    s.clockSeconds = 7;
    bar.Update(s);
    EXPECT_STREQ(value(0, 0)->Text(), "01:01");
    bar.RequestClock(0);
    bar.Update(s);
    EXPECT_FALSE(bar.ClockPageOpen());
    EXPECT_TRUE(bar.PageTexts().empty());
    // The page is closed already; a second close has nothing to free.
    bar.CloseClockPage();

    s.missionSeconds = 125;
    // 13392 / 108 = 124 seconds, one less than this mission's. Indices 7 and 12 below are the
    // records for time and kills, which now share the better font.
    s.bestTime = 13392;
    bar.RequestClock(1);
    bar.Update(s);
    EXPECT_EQ(bar.PageTexts()[3 + 4]->font, bar.PageTexts()[3 + 5 + 4]->font) << "a shorter record wins";
}

TEST_P(StatusBarTest, ObjectivesPictureShowsHeaderTitleAndTextAndLightsTheLast)
{
    CockpitStatusBar& bar = Bar();
    MissionMapState& map = MissionMap();
    map.objectivesHeader = "Goals";
    const char* titles[3] = {"One", "Two", "Three"};
    const char* texts[3] = {"Find the base", "Hold the bridge", "Come home safe and sound"};
    for (int i = 0; i < 3; ++i) {
        map.objectiveTitles[i] = titles[i];
        map.objectiveTexts[i] = texts[i];
    }
    HudStatus s = Craft();
    s.objective = 1;
    bar.Update(s);
    const std::vector<uint8_t>& px = bar.ObjectivesPixels();
    const int32_t W = bar.Layout().mapWidth;
    int glyphRows = 0;
    for (int32_t y = 0; y < bar.Layout().mapHeight; ++y) {
        bool any = false;
        // 0xEF is the plate's colour, so any other byte belongs to a text. Counting rows with such
        // bytes keeps the test independent of the exact line layout.
        for (int32_t x = 0; x < W; ++x) any |= px[size_t(y) * W + x] != 0xEF;
        glyphRows += any;
    }
    EXPECT_GT(glyphRows, 0) << "texts drawn on the plate";
    EXPECT_EQ(px[0], 0xEF);
    EXPECT_EQ(static_cast<SprPatternBase*>(bar.GetSprites().lights[0]->pattern)->CurrentFrame(), 1) << "not the last";
    // Frame 0 is the lit state. It comes with the last objective, index 2, and remains when the
    // craft's objective goes back to 0.
    s.objective = 2;
    bar.Update(s);
    EXPECT_EQ(static_cast<SprPatternBase*>(bar.GetSprites().lights[0]->pattern)->CurrentFrame(), 0);
    s.objective = 0;
    bar.Update(s);
    EXPECT_EQ(static_cast<SprPatternBase*>(bar.GetSprites().lights[0]->pattern)->CurrentFrame(), 0) << "stays lit";
    // Start renews the objectives but not these global texts, so the test clears them for those
    // that follow.
    map.objectivesHeader = "";
    for (int i = 0; i < 3; ++i) map.objectiveTitles[i] = map.objectiveTexts[i] = nullptr;
}

// One frame with many displays in use at once: target, pause, aiming line, light, ammunition,
// clock, two messages and the left screen. A drawing change in any of them alters the checksum,
// and the frame is written out only then.
TEST_P(StatusBarTest, RendersTheCockpitAsBefore)
{
    const int32_t sw = high_ ? 640 : 320, sh = high_ ? 480 : 240;
    testsupport::FrameScreen screen(sw, sh);
    fw_.screenLayer->SetScreen(&screen);
    CockpitStatusBar& bar = Bar();
    bar.Arrange();
    HudStatus s = Craft();
    s.targetImage = 1;
    s.targetX = sw / 2;
    s.targetY = sh / 2;
    s.targetWidth = 30;
    s.targetHeight = 20;
    s.targetLife = 60;
    s.targetLocked = 1;
    s.paused = 1;
    s.aimingLine = 1;
    s.light1 = 1;
    s.ammunition[0] = 12;
    s.clockSeconds = 75;
    bar.AddMessage(nullptr, nullptr, "First line", 500, 0);
    bar.AddMessage(nullptr, "Unit", "second", 500, 1);
    bar.RequestScreen(0, 1);
    bar.Update(s);
    // The sprites reach the screen through this pair of calls, so the frame is read only after it.
    fw_.screenLayer->Unlock();
    fw_.screenLayer->Lock();
    const uint32_t sum = testsupport::FrameChecksum(screen.frame.data(), sw, sh, sw);
    const uint32_t golden = high_ ? 3459470864u : 1477679087u;
    if (sum != golden) {
        testsupport::RenderedFrame frame{sw, sh, screen.frame};
        ADD_FAILURE() << "checksum " << sum << ", frame in " << frame.Dump(high_ ? "cockpit_high" : "cockpit_low");
    }
    // screen is a local and ends here while the layer lives on, so the layer gets the fixture's
    // screen back.
    fw_.screenLayer->SetScreen(&fw_.screen);
}

// Each reader gets data that ends too soon and has to name the resource: a layout one byte short,
// a 4 x 4 picture with 3 of its 16 pixels, and 2 bytes where icons need a header of 8.
TEST(StatusBarLayoutTest, ReadsFieldByFieldAndRefusesShortData)
{
    vorn::test::ScopedFatalThrow fatal;
    const std::vector<uint8_t> bytes = vorn::test::BuildCockpitLayout(true);
    const StatusBarLayout l = ReadStatusBarLayout(bytes, "SB_Data.HR");
    EXPECT_EQ(l.gunY, 420);
    EXPECT_EQ(l.smallMapCentreY, 22);
    EXPECT_EQ(l.counterHeight[3], 12);
    EXPECT_EQ(l.lightY[2], 460);
    EXPECT_EQ(l.grenadeAimX, 320);
    const std::vector<uint8_t> shortData(bytes.begin(), bytes.end() - 1);
    EXPECT_FATAL(ReadStatusBarLayout(shortData, "SB_Data"), "Broken status bar data SB_Data!", "vorn_l");
    const std::vector<uint8_t> overrun = {4, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3};
    EXPECT_FATAL(ReadSmallMapPicture(overrun, "M.SMapPicture"), "Broken status bar data M.SMapPicture!", "vorn_l");
    EXPECT_FATAL(ReadBonusIcons({1, 0}, "SB_BonusIcons"), "Broken status bar data SB_BonusIcons!", "vorn_l");
    // 8 columns by 11 rows take 88 bytes after the header. Five icons share the rows, 11 / 5 = 2
    // each, and one row is left over.
    std::vector<uint8_t> icons = {8, 0, 0, 0, 11, 0, 0, 0};
    icons.resize(8 + 88);
    EXPECT_EQ(ReadBonusIcons(icons, "SB_BonusIcons").iconHeight, 2);
}

} // namespace
