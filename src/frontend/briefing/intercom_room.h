// The Intercom room: the campaign list as a menu with three lines about the
// selected campaign; the choice becomes the pilot's current campaign. Opened
// by the hub's Intercom door on the leader's machine.
#pragma once

#include "frontend/menus/menu_types.h"

#include <cstdint>

class CSprite;
class EOM_Data;

inline constexpr int kIntercomCampaigns = 15;

void RunIntercomRoom(EOM_Data* hub, CSprite* background);
// The menu's callback: on selecting campaign entry c the three lines show
// campaign c - 1's description, player range and bonus mode. Takes every
// event.
int IntercomNotify(int32_t fieldIndex, MenuFieldRec* records, int32_t event, int32_t tag);
// The three lines' texts while the room runs (tests).
const char* IntercomLine(int line);
