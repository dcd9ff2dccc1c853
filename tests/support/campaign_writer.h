// Builds the five resources of a campaign (days, missions, flag words, texts
// and scores) from a description, independently of the game's reader, and
// the CD label file that names a disc.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/archive_writer.h"

namespace fixture {

struct MissionDesc {
    std::string title;
    std::string mapName;
    std::string archiveName;  // "" stands for the map name
    uint32_t flagWord = 0;
};

struct DayDesc {
    std::string name;
    int32_t unlockCount = 0;
    std::vector<MissionDesc> missions;  // regular missions
    bool bonus = false;                 // then one bonus mission
    MissionDesc bonusMission{};
};

struct CampaignDesc {
    int id = 0;
    uint32_t flags = 0x0101;  // one player
    std::string name = "Campaign";
    std::string description = "About it";
    std::vector<DayDesc> days;
    std::vector<std::pair<std::string, int32_t>> scores;
    bool scoresEnd = true;  // an empty name after the pairs
};

struct CampaignImages {
    std::string campaignName, daysName, namesName, mapNamesName, scoresName;
    std::vector<uint8_t> campaign, days, names, mapNames, scores;
};

// lang is the language suffix of the names resource (text-table string 69).
CampaignImages BuildCampaign(const CampaignDesc& desc, const std::string& lang = "Eng");
void AddCampaign(vorn::test::ArchiveWriter& archive, const CampaignImages& images);

// A tiny campaign of two days: day 0 with missions "M01" (disc 0) and "M02"
// (disc 1, archive "M02X") and unlock count 1, day 1 with one regular mission
// "M03" and a bonus mission "M04" whose archive name is empty; scores for
// M01 (1500) and M03 (3000).
CampaignDesc TinyCampaign(int id = 0);

// "vorn_cd.lbl": 16 bytes, byte 6 holding the disc number (0 = the first
// disc) stored transformed the way the game undoes it.
std::vector<uint8_t> DiscLabelBytes(int disc);

} // namespace fixture
