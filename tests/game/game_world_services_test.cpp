#include <gtest/gtest.h>

#include "game/campaign.h"
#include "game/game_world_services.h"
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
    WorldServices* previous = GetWorldServices();
    GameWorldServices& services = InstallGameWorldServices();
    EXPECT_STREQ(GetMissionMapName(0x00101), "M04");
    EXPECT_STREQ(GetMissionMapName(kDefaultMission), "DL01");
    EXPECT_STREQ(GetTextString(5), "");

    static int recomputes;
    recomputes = 0;
    services.updateObjectives = [] { ++recomputes; };
    GetWorldServices()->UpdateObjectiveIndex();
    EXPECT_EQ(recomputes, 1);
    services.updateObjectives = nullptr;
    InstallWorldServices(previous);
    FreeCampaigns();
}

} // namespace
