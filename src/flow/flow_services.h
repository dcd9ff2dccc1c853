// The game flow's side of the engine's services interface.
#pragma once

class PlayerSoulServices;

// Installs the game flow's services in the engine (once, at start-up).
void InstallFlowServices();
// The players' souls of a mission as the game makes them: the world's
// player soul, which builds its hero ship at the player's start place.
PlayerSoulServices& WorldPlayerSoulServices();
