// The mission result screen the base hub shows after a campaign mission: a
// picture, a title (the congratulation or the reason of the failure), three
// small pictures and a table of this run against the mission's top-gun
// leaders, with the win or replay music, until a key or a click. The
// campaign's last mission, won, plays the final sequence instead.
#pragma once

#include <cstddef>
#include <cstdint>

struct MissionParams;
struct MissionResult;

void ShowMissionWon(const MissionParams& params, const MissionResult& result);
void ShowMissionFailed(const MissionParams& params, const MissionResult& result);
void ShowMissionResult(const MissionParams& params, const MissionResult& result, int32_t won);

// The title of a failed mission from its failure messages (strings one after
// another): string 0 when the state shares no bit with the failing mask,
// else the string of the first bit of the mask, counted from bit 0, that is
// also set in the state; string 0 again for a bit past the messages.
const char* ChooseFailureMessage(const char* messages, size_t size, uint32_t state, uint32_t failingMask);
// "%02i:%02i" of the minutes and seconds of steps / 108, whole hours dropped.
void FormatMissionTime(char* out, size_t size, int32_t steps);
