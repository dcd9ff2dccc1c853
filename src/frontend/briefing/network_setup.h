// The network mission set-up: in a game of several players every machine
// takes the leader's mission and difficulty from a start block exchange, the
// others watch the leader's briefing, and every player picks a start spot of
// the mission's map, clashes settled in passes of one-value frame packets.
// Called by the briefing room on the leader's machine and by the hub's doors
// on the others.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSprite;
class EOM_Data;
class Sprite;
class TextPattern;
struct MissionParams;

inline constexpr size_t kSpotBlockSize = 8;
inline constexpr size_t kSpotRecordSize = 256;
inline constexpr int kOfferedSpots = 15;
inline constexpr int32_t kSpotPassResendCount = 3;

// -1 when the set-up failed; else on the leader's machine the mission id,
// on the others (day << 8) | mission of the leader's mission.
int32_t SetUpNetworkMission(EOM_Data* hub, CSprite* background, int32_t missionId, int32_t difficulty,
                            MissionParams* params);
// mission = (day << 8) | mission index of the briefing room's campaign. 1
// with the spots and bonus flag in params; -1 when the player ended a pass
// with Esc.
int32_t ChoosePlayerSpots(int32_t mission, MissionParams* params, EOM_Data* hub, Sprite* message,
                          TextPattern* messagePattern);

// The spot choice under way: every player's spot (-1 none) and the passes held.
struct SpotChoiceState {
    int32_t spotCount = 0;
    int32_t passes = 0;
    std::array<int32_t, 10> choices{};
};
// One pass: sends this player's choice in a packet numbered by the pass
// counter and waits for every player's. 1 done, 0 when the player pressed Esc.
int ExchangeSpotChoices(SpotChoiceState& state);

// The start block: mission id and difficulty, little-endian.
std::array<uint8_t, kSpotBlockSize> WriteSpotStartBlock(int32_t missionId, int32_t difficulty);
void ReadSpotStartBlock(const uint8_t* block, int32_t* missionId, int32_t* difficulty);
// A leader's block that a machine may take: a mission of the campaign list
// and a level 0 to 3.
bool LeaderBlockValid(int32_t missionId, int32_t difficulty);
// The spot a pass slot names: its one 4-byte value when it lies in 0 to
// spotCount - 1, else -1.
int32_t SpotFromSlot(const uint8_t* slot, int32_t length, int32_t spotCount);

// "%s.MapPlayerSpots": the value (bytes 4 to 7) of every spot record. A
// negative count or a file short of its records is "Broken map data <name>!".
std::vector<int32_t> ParsePlayerSpots(const uint8_t* data, size_t size, const char* name);
// "%s.MapPlayerNames.%s": the first count zero-ended names. Fewer is "Broken
// map data <name>!".
std::vector<std::string> ParseSpotNames(const uint8_t* data, size_t size, int32_t count, const char* name);
// The waiting message's text: "~" becomes the centring code 9, "|" a new line.
std::string WaitingMessageText(const char* text);
