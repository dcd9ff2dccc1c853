#include "support/fixture_mission.h"

#include "engine/vos/vos_system.h"
#include "game/status_bar_layout.h"
#include "support/cockpit_writer.h"
#include "support/color_table_writer.h"
#include "support/fixture_world.h"
#include "support/font_writer.h"
#include "support/help_writer.h"
#include "support/hero_fixture.h"
#include "support/mission_map_writer.h"
#include "support/sound_fixtures.h"
#include "support/test_fonts.h"
#include "support/test_units.h"
#include "support/test_weapons.h"
#include "support/world_tables_writer.h"
#include "world/core/mission_world.h"
#include "world/objects/hud_status.h"

#include <algorithm>
#include <cstring>

namespace fixture {

namespace {

constexpr int32_t kSpotSpacing = 40;
constexpr int32_t kHeroTemplate = 7;

// Colour c is the grey (c / 4) of the 6-bit ramp.
std::vector<uint8_t> GreyPalette()
{
    std::vector<uint8_t> palette(768);
    // The three bytes of a colour are equal: colour 200 has bytes 600 to 602, all 200, which is
    // grey 50 after division by 4.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i / 3);
    return palette;
}

void AddViewResources(vorn::test::ArchiveWriter& archive, const FixtureMissionSpec& spec)
{
    const std::vector<uint8_t> font = vorn::test::BuildFontResource(vorn::test::MakeBlockFont(256, 8));
    // One pass for each screen size; the names of the larger one carry ".HR".
    for (bool high : {false, true}) {
        const std::string s = high ? ".HR" : "";
        // The layout is read back from the cockpit writer's own bytes, so the mask always has the
        // size of the small map it covers.
        const StatusBarLayout layout = ReadStatusBarLayout(vorn::test::BuildCockpitLayout(high), "SB_Data" + s);
        archive.Add("SB_MapMask" + s,
                    std::vector<uint8_t>(static_cast<size_t>(layout.smallMapWidth) * layout.smallMapHeight, 0xFF));
        archive.Add("SystemFont" + s, font);
        archive.Add("InGameHelp" + s + "." + spec.language, std::vector<uint8_t>(100, 5));
        archive.Add("MenuFont" + s, vorn::test::BuildFontResource(high ? testsupport::MakeBodyFont()
                                                                       : testsupport::MakeTestFont()));
        HelpDesc help;
        HelpTopicDesc topic;
        topic.name = "Mission_Tips." + spec.language;
        topic.initialDelay = 3;
        HelpItemDesc item;
        item.duration = 20;
        item.boxX = 20;
        item.boxY = 20;
        item.text = "Fly with the arrow keys";
        topic.items.push_back(item);
        help.topics.push_back(topic);
        archive.Add("MissionTips_Data" + s, HelpDescriptionBytes(help));
        archive.Add("MissionTips_TXT" + s + "." + spec.language, HelpTextsBytes(help));
    }
    archive.Add("TEST", vorn::test::BuildFontResource(testsupport::MakeTestFont()));
    archive.Add("MISS.GamePalette", GreyPalette());
    archive.Add("MISS.GameAlpha", testsupport::BuildColorTableResource(testsupport::GreyColorTables()));
}

} // namespace

void AddLoadingScreens(vorn::test::ArchiveWriter& archive)
{
    archive.Add("Font_MLoad", vorn::test::BuildFontResource(vorn::test::MakeBlockFont(256, 8)));
    for (int n = 1; n <= 19; ++n) {
        // Picture n is filled with colour n, so a single pixel tells which of the 19 screens is
        // shown.
        archive.Add("LOAD_" + std::to_string(n) + ".Pict", std::vector<uint8_t>(640 * 480, static_cast<uint8_t>(n)));
        archive.Add("LOAD_" + std::to_string(n) + ".Pal", GreyPalette());
    }
}

void AddFixtureMission(vorn::test::ArchiveWriter& archive, const FixtureMissionSpec& spec)
{
    vorn::test::CockpitSpec cockpit;
    cockpit.mapName = spec.map;
    cockpit.language = spec.language;
    vorn::test::AddCockpitResources(archive, cockpit);
    AddViewResources(archive, spec);

    vorn::test::MissionMapSpec map;
    map.name = spec.map;
    map.language = spec.language;
    map.objectivesMask = spec.objectivesMask;
    map.failingMask = spec.failingMask;
    map.sectorOriginX = spec.sectorOriginX;
    map.sectorOriginY = spec.sectorOriginY;
    map.objectives = {{0x1, 0x0101}, {0x6, 0x0203}};
    vorn::test::AddMissionMap(archive, map);

    if (spec.loadingScreens) AddLoadingScreens(archive);

    worldtest::WorldTablesSpec tables;
    tables.mapName = spec.map;
    tables.languageSuffix = spec.language;
    // Drops the objects the description starts with, so that the map holds just the start places
    // and, with hero ships, their template.
    tables.mapObjects.clear();
    // The start places refer to the ship by this number, so it must match the template added
    // below.
    const int32_t ship = spec.heroShips ? kHeroTemplate : 1;
    for (int32_t p = 0; p < spec.players; ++p)
        tables.mapObjects.push_back(worldtest::StartPlace(p, 100 + kSpotSpacing * p, 120, 16 * p, ship));
    if (spec.heroShips) {
        tables.mapObjects.push_back(worldtest::HeroTemplate(kHeroTemplate));
        worldtest::SetHeroTables(tables);
        worldtest::AddHeroResources(archive);
        worldtest::AddBurstFlames(archive);
        // The samples the hero's sound list names.
        for (int i = 0; i < 6; ++i)
            archive.Add("Snd" + std::to_string(i),
                        fixtures::Pcm8Bytes(fixtures::ToneFrames(2205, 1, 22050, 220.0 + 55 * i, 8000)));
        // The shots' pictures (the hero's own smoke cloud is among its resources).
        const vorn::test::ArchiveWriter shots = worldtest::MunitionPictures(false);
        // The pictures come in an archive of their own and are copied over entry by entry.
        for (const vorn::test::ArchiveEntryDesc& e : shots.entries()) archive.Add(e.name, e.data);
    }
    // Comes last because the hero set-up above still changes the tables.
    worldtest::AddWorldTables(archive, tables);
}

// --- The pilots ----------------------------------------------------------------

// A craft that turns and moves by its player's state word: bit 0 ahead, bit 1
// turns, bit 2 climbs; its health is what the commands left.
class PilotCraft : public worldtest::ProbeObject {
public:
    // The heading is kept to 0 to 255, a full turn, here and in Step.
    PilotCraft(VOS_System* system, PilotSoul* soul, const PlayerSpot& spot) : ProbeObject(system), soul_(soul)
    {
        body.x = spot.x;
        body.y = spot.y;
        heading = spot.heading & 0xFF;
    }
    ~PilotCraft() override
    {
        // Without this the soul would go on reading a deleted craft. After Detach there is no soul
        // left to tell.
        if (soul_) soul_->craft = nullptr;
    }
    void Step() override
    {
        // Read afresh at each step, so a change by the game takes effect at once. Without a soul
        // or a state word no bit is set and the craft stays put.
        const uint32_t bits = soul_ && soul_->stateWord ? static_cast<uint32_t>(*soul_->stateWord) : 0;
        // The turn comes before the move, so a craft doing both moves along its new heading. 254
        // wraps to 1.
        if (bits & 2) heading = (heading + 3) & 0xFF;
        if (bits & 1) {
            // Only the low six bits count, so both coordinates always grow, by 1 to 64 times 4096.
            // Heading 0 adds 4096 to x and 262144 to y; heading 63 does the reverse.
            body.x += static_cast<int32_t>((heading & 0x3F) + 1) << 12;
            body.y += static_cast<int32_t>(64 - (heading & 0x3F)) << 12;
        }
        if (bits & 4) altitude += 1;
        ProbeObject::Step();
    }
    void Detach() { soul_ = nullptr; }

    int32_t heading = 0;

private:
    PilotSoul* soul_;
};

PilotSoul::PilotSoul(const PlayerSoulRecord& record) : player(record.player), stateWord(record.stateWord)
{
    MissionWorld& m = CurrentMission();
    // The player number is clamped so that it cannot index outside the spots. Without an object
    // system there is no craft, and the messages below report zeros.
    if (m.objects) craft = new PilotCraft(m.objects, this, m.playerSpots[std::clamp(record.player, 0, kMaxPlayers - 1)]);
}

intptr_t PilotSoul::HandleMessage(int32_t code, intptr_t argument)
{
    // The argument is a number for some messages and an address for others; the pointer is used
    // only in the cases that expect an address.
    auto* words = reinterpret_cast<int32_t*>(argument);
    switch (code) {
    case SM_COMMAND:
        if (argument < 176 || argument > 185) return 0;
        taken.push_back(static_cast<int32_t>(argument));
        // Health is in 16.16 fixed point: command 178 takes 3 whole units, 185 takes 10. Other
        // commands are refused above and not recorded.
        if (craft) craft->health -= static_cast<int32_t>(argument - 175) << 16;
        return 1;
    case SM_GET_CAMERA:
        if (words) {
            words[0] = craft ? craft->body.x : 0;
            words[1] = craft ? craft->body.y : 0;
            words[2] = craft ? craft->heading : 0;
        }
        return 1;
    case SM_GET_POSITION:
        if (words) {
            words[0] = craft ? craft->body.x : 0;
            words[1] = craft ? craft->body.y : 0;
        }
        return 1;
    case SM_GET_SCORE:
        if (words) {
            // The score follows from the commands taken: three of them give 3 and 30.
            words[0] = static_cast<int32_t>(taken.size());
            words[1] = 10 * static_cast<int32_t>(taken.size());
        }
        return 1;
    case SM_GET_STATUS:
        // Counted even when no record is passed to fill.
        ++statusCalls;
        if (auto* s = reinterpret_cast<HudStatus*>(argument)) {
            s->heading = craft ? craft->heading : 0;
            // The whole units of health, held to 0 to 100 although commands can push health below
            // zero.
            s->life = craft ? std::clamp(craft->health >> 16, 0, 100) : 0;
            s->targetImage = -1;
        }
        return 1;
    case SM_SET_VIEW_LINK:
        viewLink = static_cast<int32_t>(argument);
        // viewLink keeps the latest value, while the counter goes up only for 1.
        if (argument == 1) ++viewLinksSet;
        return 1;
    default:
        return 0;
    }
}

MissionPilots::MissionPilots() : previous_(InstallPlayerSoulServices(this)) {}

MissionPilots::~MissionPilots()
{
    // Puts back the services found at construction, so nested objects must be destroyed in reverse
    // order.
    InstallPlayerSoulServices(previous_);
    for (auto& soul : souls)
        if (soul->craft) soul->craft->Detach();
}

Soul* MissionPilots::MakePlayerSoul(const PlayerSoulRecord& record)
{
    // The list owns the soul and the caller gets a plain pointer, good while the soul stays in the
    // list. Growth of the list does not move the soul, so the craft's pointer to it holds as well.
    souls.push_back(std::make_unique<PilotSoul>(record));
    return souls.back().get();
}

} // namespace fixture
