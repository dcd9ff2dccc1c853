// A whole mission for the mission run's tests: every resource a run reads
// (loading screens, fonts, the game view, the cockpit at both resolutions,
// the online help, the in-game menu's fonts, the map and the world's tables
// with a start place per player). Its players fly either the world's hero
// ships (heroShips: the ship template, the hero's resources and tables in
// the archive) or the craft of the fixture's pilots, which stand in for the
// players' souls: each flies by its player's state word, takes the digit
// commands and counts what it is asked.
//
//   vorn::test::ArchiveWriter a;
//   fixture::AddFixtureMission(a, {});        // "DL01", the fixture's language
//   fixture::MissionPilots pilots;            // installed for the scope
#pragma once

#include "game/mission_setup.h"
#include "support/archive_writer.h"
#include "world/ai/soul.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fixture {

struct FixtureMissionSpec {
    std::string map = "DL01";
    std::string language = "Eng"; // text-table string 69 of the fixture
    int32_t players = 1;          // start places on the map
    // The map's objectives mask: 0 counts as done at once.
    uint32_t objectivesMask = 0x7;
    uint32_t failingMask = 0x100;
    // The sectors: 64 by 64 pixels from this origin.
    int32_t sectorOriginX = 0, sectorOriginY = 512;
    // The players fly the world's hero ships from a ship template (their
    // resources and tables in the archive); false: the start places name no
    // template, for MissionPilots.
    bool heroShips = false;
    // The loading screens' pictures and font; false: they are elsewhere.
    bool loadingScreens = true;
};

// Every resource the run reads, in one archive.
void AddFixtureMission(vorn::test::ArchiveWriter& archive, const FixtureMissionSpec& spec);
// The loading screens' 19 pictures with their palettes, and their font.
void AddLoadingScreens(vorn::test::ArchiveWriter& archive);

class PilotCraft;

// The soul of a player in the fixture mission: its craft's camera and
// position, the digit commands (each wears the craft's health down), kills
// and score, the status record's life and heading; every message it gets is
// counted.
class PilotSoul : public Soul {
public:
    explicit PilotSoul(const PlayerSoulRecord& record);
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    int32_t player = 0;
    int32_t* stateWord = nullptr;
    PilotCraft* craft = nullptr;
    int32_t viewLink = 0;
    int32_t viewLinksSet = 0; // SM_SET_VIEW_LINK with 1
    int32_t commands = 0;
    std::vector<int32_t> taken;
    int32_t statusCalls = 0;
};

// Makes a PilotSoul and its craft per player; installed for its lifetime.
class MissionPilots : public PlayerSoulServices {
public:
    MissionPilots();
    ~MissionPilots() override;
    MissionPilots(const MissionPilots&) = delete;
    MissionPilots& operator=(const MissionPilots&) = delete;
    Soul* MakePlayerSoul(const PlayerSoulRecord& record) override;

    std::vector<std::unique_ptr<PilotSoul>> souls;

private:
    PlayerSoulServices* previous_ = nullptr;
};

} // namespace fixture
