#include "game/game_world_services.h"

#include "game/campaign.h"
#include "game/mission_map.h"

// The text table's lookup (game/text_table.h, whose text numbers share names
// with the world's, so the two headers stay apart here).
const char* TextString(int n);

const char* GameWorldServices::GetMissionMapName(int32_t missionId) { return CampaignMissionMapName(missionId); }

const char* GameWorldServices::GetTextString(int32_t number) { return TextString(number); }

void GameWorldServices::UpdateObjectiveIndex() { ::UpdateObjectiveIndex(); }

GameWorldServices& InstallGameWorldServices()
{
    static GameWorldServices services;
    InstallWorldServices(&services);
    return services;
}
