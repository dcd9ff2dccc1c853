// The base hub screen between missions (`RunHub`): the last mission's result
// and transition, the doors' loop (`RunHubRoom`), the rooms behind them
// (`EnterRoom`) and the choice handed back to the main flow. The rooms of
// other screens are reached through one table (`HubRooms`).
#pragma once

#include <cstdint>
#include <functional>

class CSprite;
class EOM_Data;
struct GameSetup;
struct KeptMapData;
struct MissionParams;
struct MissionResult;

// A room: (room name, hub, background sprite) to its answer in the low 16
// bits; bit 16 says the room has already faded the palette out.
using RoomHandler = std::function<int32_t(const char* room, EOM_Data* hub, CSprite* background)>;
constexpr int32_t kRoomFadedOut = 0x10000;

// `HubChoice` codes.
enum : int32_t {
    kChoiceBriefing = 1,
    kChoiceDataRoom = 2,
    kChoicePilotDesk = 3,
    kChoiceIntercom = 4,
    kChoiceQuickPlay = 5,
    kChoiceCredits = 6,
    kChoiceOptions = 7,
    kChoiceLogin = 0x8000,
};

// What `RunHub` hands back to the main flow.
enum : int32_t {
    kHubQuit = 0,
    kHubPlayMission = 1,
    kHubPlayFilm = 2,
    kHubDefaultMission = 6,
    kHubLogin = 0x8000,
};

// The screens behind the doors: the game's own rooms, and stand-ins that
// return at once (back to the hub) for those not built yet.
struct HubRooms {
    RoomHandler pilotDesk;   // 0 back, 2 login, any other value quit
    RoomHandler options;     // 3 the default mission, else back
    RoomHandler dataRoom;    // 0 back, 0x100 + n film n
    // (hub, background, campaign, params): negative back, else (day << 8) | mission.
    std::function<int32_t(EOM_Data*, CSprite*, int32_t, MissionParams*)> briefingRoom;
    // (hub, background, mission id -1, level -1, params): the same answers.
    std::function<int32_t(EOM_Data*, CSprite*, int32_t, int32_t, MissionParams*)> networkSetup;
    std::function<void(EOM_Data*, CSprite*)> intercomRoom;
    // Copies film n of the film list into the record; false when there is none.
    std::function<bool(int32_t, GameSetup*)> filmRecord;
};
// The table in use (the game's own until replaced).
HubRooms& CurrentHubRooms();
HubRooms DefaultHubRooms();


int32_t RunHub(MissionParams& params, MissionResult& result, GameSetup& setup, KeptMapData& kept, int32_t code);
// The door loop: the chosen door's `HubChoice`, or 0x8000.
int32_t RunHubRoom(EOM_Data* hub, int fadeIn);
int32_t EnterRoom(const char* room, EOM_Data* hub, const RoomHandler& handler);
void PlayHubTransition(int32_t newVariant, int32_t oldVariant, int fromMission);

int32_t BriefingDoor(const char* room, EOM_Data* hub, CSprite* background);
int32_t IntercomDoor(const char* room, EOM_Data* hub, CSprite* background);
int32_t CreditsDoor(const char* room, EOM_Data* hub, CSprite* background);

// The hub variant of a mission (bit 0 of its flag word; 0 for the default
// mission).
int32_t HubVariantOf(int32_t missionId);
