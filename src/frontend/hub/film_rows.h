// The film library's rows: per film a row of each column set (mission:
// pilot, day, mission, players, score; play: time, kills, file name) and the
// headings of both sets. Free them with FreeListRow.
#pragma once

#include <cstdint>

class EOM_Data;
class MapPattern;
struct GameSetup;

MapPattern* MakeFilmMissionRow(const GameSetup& record, EOM_Data* hub);
// The file name is left out when it begins with ".".
MapPattern* MakeFilmPlayRow(const GameSetup& record, EOM_Data* hub);
MapPattern* MakeFilmHeaderRow(EOM_Data* hub, int32_t columnSet);
