/*
 * Runs the game's implementation of the world services on a tiny campaign: map names come from the
 * loaded campaign data, and the objective recompute acts on the mission map. The archive must be
 * open before LoadCampaigns reads it.
 */
#include <gtest/gtest.h>

#include "game/campaign.h"
#include "game/game_world_services.h"
#include "game/mission_map.h"
#include "world/core/mission_world.h"
#include "support/campaign_writer.h"
#include "support/resource_fixture.h"

namespace {

TEST(GameWorldServices, TheWorldAsksTheCampaignDataForMapNames)
{
    vorn::test::ResourceEngine engine;
    vorn::test::ArchiveWriter archive;
    // No text table here: the names resource has an empty language suffix.
    fixture::AddCampaign(archive, fixture::BuildCampaign(fixture::TinyCampaign(0), ""));
    engine.Open(archive);
    LoadCampaigns();
    // The services are global, so the earlier pointer is taken before the install and put back at
    // the end.
    WorldServices* previous = GetWorldServices();
    GameWorldServices& services = InstallGameWorldServices();
    EXPECT_STREQ(GetMissionMapName(0x00101), "M04");
    EXPECT_STREQ(GetMissionMapName(kDefaultMission), "DL01");
    EXPECT_STREQ(GetTextString(5), "");

    // The world's objective recompute is the map's.
    ScopedMissionWorld mission;
    MissionMap().objectives.count = 2;
    MissionMap().objectives.objectives[0].stateMask = 1;
    MissionMap().objectives.objectives[1].stateMask = 2;
    // State 1 covers objective 0's mask 1 but not objective 1's mask 2, so index 1 becomes
    // current.
    mission->missionState = 1;
    services.UpdateObjectiveIndex();
    EXPECT_EQ(MissionMap().currentObjective, 1);
    InstallWorldServices(previous);
    FreeCampaigns();
}

} // namespace
