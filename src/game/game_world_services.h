// The game's side of the world's services interface: map names from the
// campaign data, texts from the language text table. Installed by the game
// flow at start-up.
#pragma once

#include "world/core/world_services.h"

class GameWorldServices : public WorldServices {
public:
    const char* GetMissionMapName(int32_t missionId) override;
    const char* GetTextString(int32_t number) override;
    // The map's objective recompute (game/mission_map.h).
    void UpdateObjectiveIndex() override;
};

// Installs the one GameWorldServices of the program and returns it.
GameWorldServices& InstallGameWorldServices();
