// The briefing rooms' scene, for the headless and the real-window tests: a
// working directory with the rooms' texts, the hub of variant 0 with the
// briefing room's resources and the briefing movies' fallbacks, three campaigns (0: the tiny one; 2: three days
// for one or two players; 3: bonus mode without a difficulty menu for one to
// three players) and a pilot named "Ann". Make it once the input layer and
// the display are up (the hub binds its keys and takes the screen).
#pragma once

#include "frontend/hub/hub_data.h"
#include "game/top_gun.h"
#include "support/campaign_writer.h"
#include "support/resource_fixture.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fixture {

// The texts the rooms show, over the fixture's table.
std::vector<std::string> RoomTexts();
// Day 0 "Dawn": A1, A2, A3 (one player at most), unlock 2, bonus B1; day 1
// "Noon": N1, N2, unlock 1; day 2 "Dusk": D1. Two players at most.
CampaignDesc ThreeDayCampaign();
CampaignDesc BonusCampaign();

class BriefingScene {
public:
    // FrameChecksum of the whole screen, faded in: the briefing menu of
    // campaign 2 on day 0 with A1 and A2 won; the journal page of A1 as
    // PrepareJournalPage leaves it, from the menu.
    static constexpr uint32_t kMenuFrameChecksum = 0xf308cfcc;
    static constexpr uint32_t kJournalFrameChecksum = 0xea5da4ad;

    BriefingScene();
    ~BriefingScene();
    BriefingScene(const BriefingScene&) = delete;
    BriefingScene& operator=(const BriefingScene&) = delete;

    // A1 and A2 of campaign 2 won.
    static void PrepareMenu();
    // The table and the progress of the journal page's frame.
    static void PrepareJournalPage(TopGunTable& table);

    TempDir dir;
    vorn::test::ResourceEngine engine;
    std::unique_ptr<EOM_Data> hub;

private:
    std::unique_ptr<ScopedWorkingDir> cwd_;
};

} // namespace fixture
