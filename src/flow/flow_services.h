// The game flow's side of the engine's services interface.
#pragma once

// Installs the game flow's services in the engine (once, at start-up).
void InstallFlowServices();
