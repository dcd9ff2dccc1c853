// The hub's rooms that are menus over the room's picture: the loop that runs
// such a menu with the hub's keyboard and mouse (RunRoomForm), the PilotDesk
// (leave the game or change the pilot) and the Options room (display, cockpit,
// sound and control options, the start of the default mission), and the two
// small callbacks of the data room's menu. The hub's room handlers call them.
#pragma once

#include "frontend/menus/menu_types.h"

#include <cstdint>

class EOM_Data;
class Menu;

// `RoomFadeInPending`: set by a room before it runs its menu, so that
// RunRoomForm fades the room in when it starts (and clears it).
bool& RoomFadeInPending();

// Runs a created menu with the hub's input until it has a result, which it
// hands back; the caller closes and deletes the menu. F1 goes to the help
// hook, the right button acts as Esc.
void RunRoomForm(int32_t* outTag, int32_t* outCode, Menu* menu, EOM_Data* hub);

// 0 back to the hub, 1 leave the game (command 401), 2 change the pilot (402).
int32_t RunPilotDeskRoom(EOM_Data* hub);
// 3 when the default one-player mission was chosen (command 425), else 0.
// With `HubEntryMode` set the page of more options opens at once (the mode is
// cleared).
int32_t RunOptionsRoom(EOM_Data* hub);

// The callbacks of the two rooms' menus.
int OnPilotDeskOpen(int32_t fieldIndex, int32_t tag, int32_t count, MenuFieldRec* records, int32_t* outTag,
                    int32_t* outCount, MenuFieldRec** outRecords, int32_t* outSelection);
int OnOptionsRoomOpen(int32_t fieldIndex, int32_t tag, int32_t count, MenuFieldRec* records, int32_t* outTag,
                      int32_t* outCount, MenuFieldRec** outRecords, int32_t* outSelection);
int OnOptionsRoomLeave(int32_t fieldIndex, int32_t tag, int32_t count, MenuFieldRec* records, int32_t* outCode);
int OnOptionsRoomNotify(int32_t fieldIndex, MenuFieldRec* records, int32_t event, int32_t tag);

// The data room's menu: activation refused for a field of id 0; leaving
// empties the input queues.
int OnDataRoomNotify(int32_t fieldIndex, MenuFieldRec* records, int32_t event, int32_t tag);
int OnDataRoomLeave(int32_t fieldIndex, int32_t tag, int32_t count, MenuFieldRec* records, int32_t* outCode);

// Inspection (tests): the menu RunRoomForm now runs, or none.
Menu* RoomFormMenu();
// The pilot key code each action of the controls page
// shows, in action order.
inline constexpr int32_t kControlsKeyOrder[16] = {0, 1, 7, 6, 8, 9, 10, 11, 2, 4, 5, 3, 12, 14, 15, 13};
