/*
 * Calls arriving through the status bar interface become text lines in log, in call order, so a
 * test can compare a whole exchange as strings. Marker requests also hand out indexes from a
 * counter until a capacity is reached. The services side answers lookups from members that a test
 * can set beforehand.
 */
#include "support/recording_world.h"

#include <string>

namespace worldtest {

void RecordingStatusBar::AddMessage(VOSObject*, const char* secondText, const char* text, int32_t duration,
                                    int32_t kind)
{
    // Null pointers become empty fields, since building a std::string from null is undefined. The
    // text is logged ahead of secondText, the reverse of the parameter order.
    log.push_back("AddMessage " + std::string(text ? text : "") + "|" + (secondText ? secondText : "") + "|" +
                  std::to_string(duration) + "|" + std::to_string(kind));
}

void RecordingStatusBar::AddMessageId(VOSObject*, int32_t textId, int32_t duration, int32_t kind, int32_t argument)
{
    log.push_back("AddMessageId " + std::to_string(textId) + "|" + std::to_string(duration) + "|" +
                  std::to_string(kind) + "|" + std::to_string(argument));
}

void RecordingStatusBar::AddDamageFlash(int32_t level) { log.push_back("AddDamageFlash " + std::to_string(level)); }

int32_t RecordingStatusBar::UpdateMapMarker(int32_t kind, int32_t x, int32_t y)
{
    // With markerCapacity 2 and a fresh counter, three calls return 0, 1 and -1. RemoveMapMarker
    // gives no index back.
    const int32_t index = nextMarker < markerCapacity ? nextMarker++ : -1;
    log.push_back("UpdateMapMarker " + std::to_string(kind) + "|" + std::to_string(x) + "|" + std::to_string(y) +
                  " -> " + std::to_string(index));
    return index;
}

void RecordingStatusBar::RemoveMapMarker(int32_t index) { log.push_back("RemoveMapMarker " + std::to_string(index)); }

void RecordingStatusBar::MoveMapMarker(int32_t index, int32_t x, int32_t y)
{
    log.push_back("MoveMapMarker " + std::to_string(index) + "|" + std::to_string(x) + "|" + std::to_string(y));
}

const char* RecordingWorldServices::GetMissionMapName(int32_t missionId)
{
    mapNameRequests.push_back(missionId);
    return mapName.c_str();
}

const char* RecordingWorldServices::GetTextString(int32_t number)
{
    auto it = texts.find(number);
    // Using find keeps a miss from inserting an entry.
    return it == texts.end() ? "" : it->second.c_str();
}

} // namespace worldtest
