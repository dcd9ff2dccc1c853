// The in-game menu over a running mission: end the mission (behind a
// confirmation), the second choice of a hub mission, the cockpit options and a
// page of sound and display options, all applied at once to the pilot and the
// mission. The mission run prepares it once per mission, opens it, hands it
// the raw keys, steps it once per pass of its loop and closes it.
#pragma once

#include "frontend/menus/menu_types.h"

#include <cstdint>

class Menu;

// Modes of InitGameMenu.
enum GameMenuMode : int32_t { kGameMenuHubMission = 0, kGameMenuFilm = 1, kGameMenuDefaultMission = 2 };

// At mission set-up: the tables and metrics of the pilot's resolution, the
// menu font ("MenuFont" or "MenuFont.HR"), the timer slot (every 12 ticks).
void InitGameMenu(int32_t mode);
// At mission tear-down: closes an open menu, frees the font and the slot.
void ShutdownGameMenu();
// Opens the main menu at the view origin with the current settings; nothing
// when a menu is open. With closeAll, Esc anywhere closes every level.
void OpenGameMenu(int32_t closeAll);
void CloseGameMenu();
void GameMenuKey(int32_t key);
// 0 while there is no result (or no menu); 2 end the mission, 6 the hub
// mission's second choice, 1 close the menu and go on. outCode receives the
// menu's code.
int32_t StepGameMenu(int32_t* outCode);
// Moves the open menu to the current view origin.
void PlaceGameMenu();
// The map number of a mission: 0 for every mission.
int32_t MissionMapOf(int32_t missionId);
// The timer slot (timer thread): sets the menu's tick word.
void GameMenuTimerTick(int32_t count);

// The header's callbacks.
int OnGameMenuOpen(int32_t fieldIndex, int32_t tag, int32_t count, MenuFieldRec* records, int32_t* outTag,
                   int32_t* outCount, MenuFieldRec** outRecords, int32_t* outSelection);
int OnGameMenuLeave(int32_t fieldIndex, int32_t tag, int32_t count, MenuFieldRec* records, int32_t* outCode);
int OnOptionsCommand(int32_t fieldIndex, MenuFieldRec* records, int32_t event, int32_t tag);

// Inspection (tests): the open menu or none, and the main table's size.
Menu* OpenedGameMenu();
int32_t GameMenuMainCount();
