// The hub's doors: the door table "EOM<variant>_DoorsData.<language>", one
// `HubDoor` per record with its opening, closing and loop animations, its
// sounds and its label at the bottom of the screen, and how pointing at a
// door opens and closes it. Used by the hub screen and its rooms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CSprite;
class EOM_Data;
class MapPatternA;
class Sprite;
class SprPatternD;
class SprPatternPNT;
class TextPattern;

constexpr int kHubMaxDoors = 16;
constexpr int kHubDoorLabelBytes = 64; // 63 characters and the terminator
constexpr int kHubMaxDoorLoops = 16;
constexpr int32_t kHubLabelFont = 11;

// Door flags.
enum : uint32_t {
    kHubDoorHasClose = 0x1,  // a closing animation ".C"
    kHubDoorHasLoops = 0x2,  // loop animations ".L<n>"
};

// One record of the door table: its 32 bytes, then its label.
struct HubDoorRecord {
    int32_t choice = 0; // `HubChoice`
    uint32_t flags = 0; // bits 8-11 opening sound, 12-15 closing sound
    int32_t x = 0;
    int32_t y = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    int32_t hotWidth = 0;
    int32_t hotHeight = 0;
    char label[kHubDoorLabelBytes] = {};

    // Inside the hot rectangle (right and bottom edges outside; an empty
    // rectangle holds nothing).
    bool Contains(int32_t px, int32_t py) const;
};

enum HubDoorState : int32_t {
    kDoorClosed = 0,
    kDoorOpen = 1,
    kDoorOpening = 2,
    kDoorClosing = 3,
    kDoorOpenRequested = 4,
    kDoorCloseRequested = 5,
};

struct HubDoor {
    CSprite* labelSprite = nullptr;
    CSprite* boxSprite = nullptr;
    Sprite* doorSprite = nullptr;
    TextPattern* labelPattern = nullptr;
    MapPatternA* boxPattern = nullptr;
    std::vector<uint8_t> boxPixels;
    int32_t state = kDoorClosed;
    int32_t frame = 0;
    int32_t openFrames = 0;
    int32_t closeFrames = 0;
    int32_t sound = -1;
    char openSound[32] = {};
    char closeSound[32] = {};
    SprPatternPNT* open = nullptr;
    SprPatternPNT* close = nullptr;
    SprPatternD* loops[kHubMaxDoorLoops] = {};
    int32_t loopCount = 0;
    bool hasClose = false;
    bool hasLoops = false;
    int32_t divider = 0;
    EOM_Data* hub = nullptr;
};

// The hub's door table (one hub at a time), in the engine's context.
struct HubDoorTable {
    HubDoorRecord records[kHubMaxDoors];
    HubDoor* doors[kHubMaxDoors] = {};
    uint8_t hovered[kHubMaxDoors] = {};
    int32_t count = 0;
};
HubDoorTable& HubDoors();

// Parses a door table; fatal "Broken hub data <name>!" when the count passes
// 16 or a record or its label is cut by the end.
std::vector<HubDoorRecord> ParseHubDoorTable(const uint8_t* data, size_t size, const char* name);

// Reads the variant's door table and creates its doors.
void LoadHubDoors(EOM_Data* hub);
void FreeHubDoors();
void CreateHubDoor(HubDoor* door, int32_t index, const HubDoorRecord& record, EOM_Data* hub);
void DeleteHubDoor(HubDoor* door);
// Acts on every second call only.
void StepHubDoor(HubDoor* door);
void OpenHubDoor(HubDoor* door);
void CloseHubDoor(HubDoor* door);
// The label, its box and the door sprite one show level up or down.
void ShowHubDoor(HubDoor* door);
void HideHubDoor(HubDoor* door);
// Opens the doors the saved hub cursor newly points at, closes those it left.
void UpdateHubDoorHover();
// The first hovered door, -1 when none.
int32_t GetHoveredHubDoor();
