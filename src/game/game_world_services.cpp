/*
 * Forwards the world's requests for map names, texts and objective updates to the game's own
 * functions.
 */
#include "game/game_world_services.h"

#include "game/campaign.h"
#include "game/mission_map.h"
#include "game/text_table.h"

const char* GameWorldServices::GetMissionMapName(int32_t missionId) { return CampaignMissionMapName(missionId); }

const char* GameWorldServices::GetTextString(int32_t number) { return TextString(number); }

// The leading :: picks the free function; without it the method would call itself without end.
void GameWorldServices::UpdateObjectiveIndex() { ::UpdateObjectiveIndex(); }

GameWorldServices& InstallGameWorldServices()
{
    static GameWorldServices services;
    InstallWorldServices(&services);
    return services;
}
