/*
 * Loads a mission map from an archive built in memory and checks the state that results, in the
 * mission map, the mission world and the kept map data. MissionMapSpec describes the map, Open
 * turns it into an archive behind a fresh resource engine, and LoadMissionMap reads it. Tiles,
 * tile index and small map picture live in KeptMapData and can survive into a second run; the rest
 * goes with FreeMissionMap. The last test damages one resource at a time and expects a fatal error
 * that names it.
 */
#include "engine/vss/map_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/surface_pattern.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/vss_system.h"
#include "game/kept_map_data.h"
#include "game/mission_map.h"
#include "game/mission_setup.h"
#include "game/pilot_file.h"
#include "support/fatal_expect.h"
#include "support/mission_map_writer.h"
#include "support/recording_world.h"
#include "support/resource_fixture.h"
#include "world/core/mission_world.h"
#include "world/core/satt_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using vorn::test::MissionMapSpec;

// Map names from the fake; the objective recompute is the map's own.
class MapServices : public worldtest::RecordingWorldServices {
public:
    // The leading :: is essential: without it the call would find this member again and recurse
    // without end.
    void UpdateObjectiveIndex() override { ::UpdateObjectiveIndex(); }
};

// Supplies the surroundings that loading needs: services that name the map M01, a mission world
// with a view, a world layer for the ground and a layer for the small map.
class MissionMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPilots();
        services_.mapName = "M01";
        mission_->view = &view_;
        view_.worldLayer = &worldLayer_;
        SetupState().smallMapLayer = std::make_unique<VSS_System>(RectXYWH{-4, -4, 20, 20}, 8, 256, 50);
    }
    void TearDown() override
    {
        SetupState().smallMapLayer.reset();
        // worldLayer_ is declared after view_ and so is destroyed before it; the view must not
        // keep pointing at it.
        view_.worldLayer = nullptr;
        ResetPilots();
    }

    // A fresh resource engine with the map's archive open.
    void Open(const MissionMapSpec& spec, std::function<void(vorn::test::ArchiveWriter&)> extra = {})
    {
        // The old engine goes before the new one is built. Assigning make_unique directly would
        // have both alive for a moment.
        engine_.reset();
        engine_ = std::make_unique<vorn::test::ResourceEngine>();
        vorn::test::ArchiveWriter archive;
        vorn::test::AddMissionMap(archive, spec);
        // Runs before the archive is opened, so a test can add entries of its own.
        if (extra) extra(archive);
        engine_->Open(archive);
    }

    MapServices services_;
    // Follows services_ in the declaration order, so the global pointer is withdrawn before the
    // object it points to dies.
    worldtest::ScopedWorldServices scopedServices_{&services_};
    ScopedMissionWorld mission_;
    SattView view_;
    VSS_System worldLayer_{RectXYWH{-8, -8, 32, 32}, 8, 256, 150};
    std::unique_ptr<vorn::test::ResourceEngine> engine_;
    // Owned by the test and not by the map, which is how its contents can outlast FreeMissionMap.
    KeptMapData kept_;
};

TEST_F(MissionMapTest, LoadingFillsBoundsObjectivesMessagesAndGround)
{
    MissionMapSpec spec;
    Open(spec);
    LoadMissionMap(7, kept_);
    // A reference to the global map state, not a snapshot, so the checks below read what the load
    // left there.
    const MissionMapState& map = MissionMap();
    EXPECT_EQ(map.scale.bounds.left, 32);
    EXPECT_EQ(map.scale.bounds.top, 64);
    EXPECT_EQ(map.scale.bounds.width, 128);
    EXPECT_EQ(map.scale.bounds.height, 128);
    EXPECT_EQ(map.scale.block.divisor, 4) << "the 640 x 480 block for resolution 1";
    EXPECT_EQ(map.scale.block.clockY, 5);

    EXPECT_EQ(mission_->objectivesMask, 0x7u);
    EXPECT_EQ(mission_->failingMask, 0x100u);
    EXPECT_EQ(map.objectives.count, 2);
    EXPECT_EQ(map.objectives.objectives[1].mapCell, 0x0203u);
    EXPECT_EQ(map.objectives.sectorOriginY, 512);
    EXPECT_EQ(map.objectives.clockStart, 300);
    EXPECT_STREQ(map.objectivesHeader, "Objectives");
    EXPECT_STREQ(map.objectiveTitles[1], "Title 2");
    EXPECT_STREQ(map.objectiveTexts[0], "Text 1");
    EXPECT_EQ(mission_->gameMessages, (std::vector<uint32_t>{500, 501, 502}));
    EXPECT_EQ(GetGameMessage(2), 502);
    // There are three messages, so index 3 is one past the end and gives the first one, 500.
    EXPECT_EQ(GetGameMessage(3), 500);
    EXPECT_EQ(map.currentObjective, 0);

    ASSERT_EQ(kept_.tileCount, 3);
    // The table has one pointer per index entry, 48 in all, although there are only three
    // different tiles.
    ASSERT_EQ(map.tileTable.size(), 48u);
    EXPECT_EQ(map.tileTable[4][0], 0x11) << "tile 4 % 3";
    // A tile is 1024 bytes, so the last of three starts at offset 2 * 1024 in the kept block; the
    // table points into that block and does not own pixels.
    EXPECT_EQ(map.tileTable[47], kept_.tiles.data() + 2 * 1024) << "-1 is the last tile";
    // The 128 unit bounds divided by 32 unit tiles give 4 columns, and likewise 4 rows.
    EXPECT_EQ(map.surface->columns, 4);
    EXPECT_EQ(map.surface->rows, 4);

    ASSERT_NE(kept_.mapPicture, nullptr);
    EXPECT_EQ(kept_.mapPicture->width, 8);
    // The test picture's pixels hold their own offset, so pixel 9 being 9 shows that the header
    // was skipped by the right amount.
    EXPECT_EQ(kept_.mapPicture->pixels[9], 9);
    const Sprite* picture = map.smallMapPictureSprite;
    EXPECT_EQ(picture->x, 16);
    EXPECT_EQ(picture->y, 24);
    EXPECT_EQ(picture->priority, 5);
    EXPECT_EQ(map.smallMapSolidSprite->x, -200);
    EXPECT_EQ(map.smallMapSolid->colour, 0xEEEEEEEEu);
    EXPECT_EQ(map.smallMapPrioritySprite->priority, 3);

    struct Strip {
        int32_t x, y, w, h;
    };
    // Left, top, right and bottom of the map at (32, 64), size 128 x 128. The sizes follow from
    // its edges: 32 + 2048 = 2080 and 64 + 2048 = 2112 on the near sides, 6143 - 160 = 5983 and
    // 6143 - 192 = 5951 on the far sides.
    const Strip strips[4] = {{-2047, -2047, 2080, 8191},
                             {32, -2047, 128, 2112},
                             {160, -2047, 5983, 8191},
                             {32, 192, 128, 5951}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(map.stripSprites[i]->x, strips[i].x);
        EXPECT_EQ(map.stripSprites[i]->y, strips[i].y);
        EXPECT_EQ(map.strips[i]->width, strips[i].w);
        EXPECT_EQ(map.strips[i]->height, strips[i].h);
        // All four strips repeat the first entry of the tile table.
        EXPECT_EQ(map.strips[i]->tile, map.tileTable[0]);
    }

    ASSERT_EQ(map.patterns.size(), 2u);
    EXPECT_EQ(map.patternSprites[0]->x, 100);
    EXPECT_EQ(map.patternSprites[0]->priority, 3);
    EXPECT_EQ(map.patterns[1]->key, 9);
    EXPECT_EQ(map.patterns[0]->tileWidth, 4);
    EXPECT_EQ(map.patterns[0]->tileHeight, 2);
    EXPECT_EQ(map.patterns[0]->tile[5], 5);
    FreeMissionMap();
    // The messages are stored in the mission world, yet freeing the map has to empty them too.
    EXPECT_TRUE(mission_->gameMessages.empty());
    EXPECT_FALSE(kept_.tiles.empty()) << "the kept data stays";
    kept_.kept = 1;
    FreeKeptMapData(kept_);
    EXPECT_TRUE(kept_.tiles.empty());
    EXPECT_EQ(kept_.mapPicture, nullptr);
    // A second release finds nothing left and must accept that.
    FreeKeptMapData(kept_);
}

TEST_F(MissionMapTest, LowResolutionTakesTheSecondBlock)
{
    CurrentPilot().options.resolution = 0;
    Open(MissionMapSpec{});
    LoadMissionMap(7, kept_);
    // Nothing but the pilot's resolution differs from the load above: 0 selects the other scale
    // block (divisor 8 instead of 4) and with it the smaller picture.
    EXPECT_EQ(MissionMap().scale.block.divisor, 8);
    EXPECT_EQ(kept_.mapPicture->width, 4) << "the picture without \".HR\"";
    EXPECT_EQ(MissionMap().smallMapPictureSprite->x, 4);
    FreeMissionMap();
}

TEST_F(MissionMapTest, AKeptRunOpensNoTilesIndexOrPicture)
{
    Open(MissionMapSpec{});
    LoadMissionMap(7, kept_);
    FreeMissionMap();
    // Marks the data as reusable, which makes the next load skip the three resources behind it.
    kept_.kept = 1;
    // Remembered so that the second load can be shown to use the very same memory and not an equal
    // copy.
    const uint8_t* tiles = kept_.tiles.data();

    // The second run's archive has none of them: reading one would be fatal.
    engine_.reset();
    engine_ = std::make_unique<vorn::test::ResourceEngine>();
    vorn::test::ArchiveWriter full;
    vorn::test::AddMissionMap(full, MissionMapSpec{});
    vorn::test::ArchiveWriter without;
    for (const auto& e : full.entries()) {
        // Finding the name at position 0 is a prefix test, so the picture is dropped with and
        // without its ".HR" ending.
        if (e.name == "M01.MapTiles" || e.name == "M01.MapIndex" || e.name.rfind("M01.MapPicture", 0) == 0) continue;
        without.Add(e.name, e.data);
    }
    engine_->Open(without);
    LoadMissionMap(7, kept_);
    EXPECT_EQ(MissionMap().tileTable[0], tiles);
    // The sprite is new, but its pattern still belongs to kept_. The map therefore has to be freed
    // before the kept data.
    EXPECT_EQ(MissionMap().smallMapPictureSprite->pattern, kept_.mapPicture.get());
    FreeMissionMap();
    FreeKeptMapData(kept_);
}

TEST_F(MissionMapTest, AMapWithoutPatternsOrPicturesLoads)
{
    MissionMapSpec spec;
    // First the pattern resource is absent altogether; further down it is present with a count of
    // 0. Both must give an empty list.
    spec.withPatterns = false;
    spec.patternPictures[0] = false;
    Open(spec);
    LoadMissionMap(7, kept_);
    EXPECT_TRUE(MissionMap().patterns.empty());
    FreeMissionMap();

    spec.withPatterns = true;
    spec.patterns.clear();
    spec.objectives.clear();
    // The name list holds a header plus a title and a text per objective, so with no objectives
    // just the header is left.
    spec.names = {"Objectives"};
    Open(spec);
    LoadMissionMap(7, kept_);
    EXPECT_TRUE(MissionMap().patterns.empty()) << "a count of 0";
    UpdateObjectiveIndex();
    EXPECT_EQ(MissionMap().currentObjective, -1) << "no objectives";
    FreeMissionMap();
}

TEST_F(MissionMapTest, MissionStateEventsMoveTheObjective)
{
    MissionMapSpec spec;
    // An objective is done when all bits of its mask are set, so the second one needs both 0x2 and
    // 0x4. Three objectives need 1 + 2 * 3 = 7 names.
    spec.objectives = {{0x1, 0x0101}, {0x6, 0x0203}, {0x8, 0x0305}};
    spec.names = {"H", "a", "b", "c", "d", "e", "f"};
    Open(spec);
    LoadMissionMap(7, kept_);
    MissionMapState& map = MissionMap();

    // With 3 as the second argument the bits take effect on the third call; the first two are
    // merely counted.
    for (int i = 0; i < 2; ++i) {
        UpdateMissionState(0x1, 3, 2);
        EXPECT_EQ(mission_->missionState, 0u) << "event " << i;
    }
    UpdateMissionState(0x1, 3, 2);
    EXPECT_EQ(mission_->missionState, 0x1u);
    EXPECT_EQ(map.currentObjective, 1);
    // Other bits, but the same last two arguments as before: the count is already past 3, so 0x2
    // is not set.
    UpdateMissionState(0x2, 3, 2);
    EXPECT_EQ(mission_->missionState, 0x1u) << "a fourth event changes nothing";

    // With 0 as the second argument the bits take effect at once: 0x1 | 0xE = 0xF. No objective is
    // open then, and the index stays on the last one instead of running past the end.
    UpdateMissionState(0xE, 0, 0);
    EXPECT_EQ(map.currentObjective, 2) << "every objective done: the last";
    // A negative value clears the bits of its magnitude: 0xF without 0x6 is 0x9. It is not used as
    // an AND mask, which would have given 0xF & -6 = 0xA. Objective 1 is open again and becomes
    // current.
    UpdateMissionState(-6, 0, 0);
    EXPECT_EQ(mission_->missionState, 0x9u) << "-6 clears bits 1 and 2";
    EXPECT_EQ(map.currentObjective, 1);
    FreeMissionMap();
}

// --- Broken resources -------------------------------------------------------------

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Replaces one entry of a built map.
vorn::test::ArchiveWriter Rebuilt(const MissionMapSpec& spec, const std::string& name, std::vector<uint8_t> data)
{
    // Copies the built map entry by entry and swaps the data of the one that matches. A name that
    // is not in the map is appended, and an empty name leaves the map as built.
    vorn::test::ArchiveWriter full;
    vorn::test::AddMissionMap(full, spec);
    vorn::test::ArchiveWriter out;
    bool found = false;
    for (const auto& e : full.entries()) {
        if (e.name == name) {
            out.Add(name, data);
            found = true;
        } else {
            out.Add(e.name, e.data);
        }
    }
    if (!found && !name.empty()) out.Add(name, data);
    return out;
}

TEST_F(MissionMapTest, BrokenResourcesAreFatalNamingThem)
{
    using vorn::test::BuildMapPicture;
    // A case damages the map in one of two ways: change edits the description before it is built,
    // bytes replaces the finished resource. The resource named is the one the error must blame.
    struct Case {
        const char* resource;
        std::function<void(MissionMapSpec&)> change;
        std::vector<uint8_t> (*bytes)(const MissionMapSpec&); // replacement, or null
    };
    // Cut sizes are header plus data less one byte: the index has 48 two-byte entries, so 8 + 95,
    // and the 8 x 6 picture 8 + 47. With three tiles, index values 3 and -2 are out of range while
    // -1 is allowed. A 3 x 16 index still has 48 entries but is too narrow for 4 columns. Five
    // objectives come with their 11 names, so only the objective count is at fault.
    const Case cases[] = {
        {"M01.MapScaleData", nullptr, [](const MissionMapSpec& s) { return Cut(vorn::test::BuildMapScaleData(s), 79); }},
        {"M01.MapScaleData", [](MissionMapSpec& s) { s.blockHigh[2] = 0; }, nullptr},
        {"M01.MapScaleData", [](MissionMapSpec& s) { s.blockHigh[5] = -1; }, nullptr},
        {"M01.MapObjectives", nullptr, [](const MissionMapSpec& s) { return Cut(vorn::test::BuildMapObjectives(s), 40); }},
        {"M01.MapObjectives", [](MissionMapSpec& s) { s.objectives.assign(5, {1, 1}); s.names.assign(11, "x"); }, nullptr},
        {"M01.MapObjectives", [](MissionMapSpec& s) { s.sectorWidth = 0; }, nullptr},
        {"M01.MapObjectives", [](MissionMapSpec& s) { s.sectorHeight = 0; }, nullptr},
        {"M01.MapONames.RUS", [](MissionMapSpec& s) { s.names.pop_back(); }, nullptr},
        {"M01.MapONames.RUS", nullptr, [](const MissionMapSpec& s) {
             auto b = vorn::test::BuildObjectiveNames(s);
             b.pop_back();
             return b;
         }},
        {"M01.GameMsg.RUS", nullptr, [](const MissionMapSpec& s) { return Cut(vorn::test::BuildGameMessages(s), 15); }},
        {"M01.GameMsg.RUS", nullptr, [](const MissionMapSpec&) { return std::vector<uint8_t>{1, 0}; }},
        {"M01.MapTiles", nullptr, [](const MissionMapSpec&) { return std::vector<uint8_t>(1023, 1); }},
        {"M01.MapIndex", nullptr, [](const MissionMapSpec& s) { return Cut(vorn::test::BuildMapIndex(s), 8 + 95); }},
        {"M01.MapIndex", [](MissionMapSpec& s) { s.indexWidth = 0; }, nullptr},
        {"M01.MapIndex", [](MissionMapSpec& s) { s.indexHeight = -2; }, nullptr},
        {"M01.MapIndex", [](MissionMapSpec& s) { s.index.assign(48, 0); s.index[7] = 3; }, nullptr},
        {"M01.MapIndex", [](MissionMapSpec& s) { s.index.assign(48, 0); s.index[7] = -2; }, nullptr},
        {"M01.MapIndex", [](MissionMapSpec& s) { s.indexWidth = 3; s.indexHeight = 16; }, nullptr},
        {"M01.MapIndex", [](MissionMapSpec& s) { s.indexWidth = 12; s.indexHeight = 3; }, nullptr},
        {"M01.MapPicture.HR", nullptr, [](const MissionMapSpec&) { return Cut(BuildMapPicture(8, 6), 8 + 47); }},
        {"M01.MapPicture.HR", nullptr, [](const MissionMapSpec&) { return std::vector<uint8_t>{8, 0, 0}; }},
        {"M01.MapPattern0", nullptr, [](const MissionMapSpec&) { return Cut(BuildMapPicture(4, 2), 15); }},
        {"M01.MapPattern0", nullptr, [](const MissionMapSpec&) { return BuildMapPicture(0, 2); }},
        {"M01.MapPattern0", nullptr, [](const MissionMapSpec&) { return BuildMapPicture(4, -1); }},
        {"M01.MapPatterns", nullptr, [](const MissionMapSpec& s) { return Cut(vorn::test::BuildMapPatterns(s), 4 + 63); }},
        {"M01.MapPatterns", [](MissionMapSpec& s) { s.patterns[1].picture = 1; }, nullptr},
        {"M01.MapPatterns", [](MissionMapSpec& s) { s.patterns[1].picture = 2; }, nullptr},
        {"M01.MapPatterns", [](MissionMapSpec& s) { s.patterns[0].picture = -1; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        MissionMapSpec spec;
        if (c.change) c.change(spec);
        engine_.reset();
        engine_ = std::make_unique<vorn::test::ResourceEngine>();
        if (c.bytes)
            engine_->Open(Rebuilt(spec, c.resource, c.bytes(spec)));
        else
            engine_->Open(Rebuilt(spec, "", {}));
        EXPECT_FATAL(LoadMissionMap(7, kept_), std::string("Broken map data ") + c.resource + "!", "vorn_l");
        // The load stopped partway, at a different point in each case, so freeing has to cope with
        // a map that is only partly filled.
        FreeMissionMap();
        kept_.kept = 1;
        FreeKeptMapData(kept_);
    }
}

} // namespace
