// The data room's top-gun view: the overall list of the current campaign's
// top-gun table, full screen over the hub's sprites, until a key or a button.
#pragma once

#include <cstdint>

class EOM_Data;
class MapPattern;
struct TopGunRecord;

// The headings row: 590 pixels wide, one line of hub font 12, colour 0 under
// the texts (free it with FreeListRow).
MapPattern* MakeTopGunHeaderRow(EOM_Data* hub);
// A record's row in hub font 7, or in hub font 12 for the pilot's own row.
// A grade outside 0 to 3 shows no grade text.
MapPattern* MakeTopGunRecordRow(const TopGunRecord& record, bool pilotRow, EOM_Data* hub);

void ShowTopGunTable(EOM_Data* hub);
