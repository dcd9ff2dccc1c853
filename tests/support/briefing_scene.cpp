/*
 * Sets up everything the briefing rooms need and takes it down again. The constructor works in
 * order of dependence: the text file and working directory come before the text table, the opened
 * archive before the campaigns, and both before the hub. The Prepare functions then change the
 * current pilot's progress and the caller's table for a particular frame, and they need a live
 * scene.
 */
#include "support/briefing_scene.h"

#include "frontend/frontend_context.h"
#include "game/campaign.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "game/text_table.h"
#include "support/archive_writer.h"
#include "support/briefing_room_writer.h"
#include "support/fixture_install.h"
#include "support/game_files_writer.h"
#include "support/hub_resources_writer.h"

#include <cstring>

namespace fixture {

std::vector<std::string> RoomTexts()
{
    // The entries are overwritten by index, so the fixture's table must hold at least 109 texts.
    std::vector<std::string> t = FixtureTexts();
    t[31] = "Easy";
    t[32] = "Normal";
    t[33] = "Hard";
    t[34] = "Insane";
    t[39] = "Level";
    t[40] = "Back";
    t[55] = "Campaigns";
    t[56] = "%i to %i players";
    t[57] = "Bonus";
    t[58] = "on";
    t[59] = "off";
    t[61] = "~Wait|~for the leader";
    t[62] = "~Wait|~for the others";
    t[63] = "Start spot";
    t[64] = "~Choosing";
    t[82] = "Day";
    t[83] = "War update";
    t[97] = "D";
    t[102] = "Played";
    t[107] = "Won";
    t[108] = "Not won";
    return t;
}

CampaignDesc ThreeDayCampaign()
{
    CampaignDesc c;
    c.id = 2;
    // The low byte is the fewest players and the next byte the most: 0x0201 is one to two.
    c.flags = 0x0201;
    c.name = "Three days";
    c.description = "Dawn to dusk";
    // A3 carries 0x100 where the others carry 0x200, which limits it to one player.
    DayDesc dawn{"Dawn", 2, {{"A1", "A1", "", 0x200}, {"A2", "A2", "", 0x200}, {"A3", "A3", "", 0x100}},
                          true, {"B1", "B1", "", 0x200}};
    DayDesc noon{"Noon", 1, {{"N1", "N1", "", 0x200}, {"N2", "N2", "", 0x200}}};
    DayDesc dusk{"Dusk", 0, {{"D1", "D1", "", 0x200}}};
    c.days = {dawn, noon, dusk};
    return c;
}

CampaignDesc BonusCampaign()
{
    CampaignDesc c;
    c.id = 3;
    c.flags = kCampaignBonusMode | kCampaignNoDifficulty | 0x0301;
    c.name = "Shared";
    c.description = "Spots shared";
    c.days = {DayDesc{"One", 0, {{"S1", "S1", "", 0x300}}}};
    return c;
}

BriefingScene::BriefingScene()
{
    ResetStartupState();
    dir.Write("r/pstr.001", TextTableBytes(RoomTexts()));
    // LoadTextTable gets only a number, so the directory holding "r/pstr.001" must be current
    // before the call.
    cwd_ = std::make_unique<ScopedWorkingDir>(dir.Path());
    LoadTextTable(1);
    vorn::test::ArchiveWriter a;
    HubResourceDesc desc;
    desc.variant = 0;
    AddHubResources(a, desc);
    AddBriefingRoomResources(a);
    AddBriefingMovieFallbacks(a);
    AddCampaign(a, BuildCampaign(TinyCampaign(0)));
    AddCampaign(a, BuildCampaign(ThreeDayCampaign()));
    AddCampaign(a, BuildCampaign(BonusCampaign()));
    engine.Open(a);
    LoadCampaigns();
    hub = std::make_unique<EOM_Data>();
    hub->Load(0);
    SetPilotName(CurrentPilot(), "Ann");
    // Cleared after the naming, so that the set-up does not leave the pilots marked as changed.
    Pilots().dirty = false;
}

BriefingScene::~BriefingScene()
{
    // The hub goes while the campaigns and texts are still loaded. The old working directory
    // returns before the member dir is destroyed, which happens after this body.
    hub.reset();
    FreeCampaigns();
    FreeTextTable();
    cwd_.reset();
    ResetStartupState();
}

void BriefingScene::PrepareMenu()
{
    CampaignProgress& p = CurrentPilot().campaigns[2];
    p.playRecord[0] |= kMissionWonBit;
    p.playRecord[1] |= kMissionWonBit;
}

void BriefingScene::PrepareJournalPage(TopGunTable& table)
{
    auto name = [](TopGunRecord& r, const char* n) {
        // The fill supplies the ending zero, since the copy leaves it out; the name must be
        // shorter than the array.
        r.name.fill(0);
        std::memcpy(r.name.data(), n, std::strlen(n));
    };
    const size_t base = static_cast<size_t>(TopGunMissionBase(0));
    name(table[base], "Bob Ray");
    table[base].score = 777;
    name(table[base + 5], "Ann");
    table[base + 5].time = 108 * 75;
    CurrentPilot().options.topGunPlaces = {-1, -1, 0, -1};
    CurrentPilot().campaigns[2].playRecord[0] = 3;
}

} // namespace fixture
