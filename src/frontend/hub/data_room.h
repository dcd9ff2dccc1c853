// The hub's data room (`DataRoomDoor`): a menu over the room's picture with
// the campaign's top-gun table, the film library and the two data bases.
#pragma once

#include <cstdint>

class CSprite;
class EOM_Data;

// The room's answer: 0 back to the hub, or (0x100 + n) with bit 16 set when
// film n of the film list was chosen (the palette is then already out).
// With `HubEntryMode` set (after a film) the film library opens at once.
int32_t DataRoomDoor(const char* room, EOM_Data* hub, CSprite* background);
