// The operations that build, switch and free parts of a mission: the
// loading screen, the game view (label font, layers, rotated screens, small
// map, game screen), the palettes, the players' souls, the camera and view
// size, life bars, online help, unit labels, the in-game menu's opening and
// closing, the in-game help picture and the mission-clock page. The mission
// run calls them on the game thread; what they make that the world does not
// read lives in MissionSetupState beside the mission world.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/vss/font.h"

class CSprite;
class DirectXScreen;
class GameScreen;
class MapPattern;
class MapPatternNT;
class RotatePattern;
class RotatePatternMask;
class RotateScreen;
class Soul;
class SolidPatternA;
class Sprite;
class TextPattern;
class VSS_System;
class VStatusBar;

// Priorities on the screen layer.
inline constexpr int32_t kSmallMapPriority = 0x800E0;
inline constexpr int32_t kHelpPicturePriority = 0x80110;
inline constexpr int32_t kHelpShadePriority = 0x8010F;

// Pilot option flag bits (first word): online help off, life bars on.
inline constexpr uint32_t kPilotHelpOff = 0x2;
inline constexpr uint32_t kPilotLifeBars = 0x4;

// The record a player's soul is made from.
struct PlayerSoulRecord {
    int32_t player = 0;
    char name[33] = {}; // cut to 32 bytes and terminated
    int32_t* stateWord = nullptr;
    VStatusBar* statusBar = nullptr; // the local player's only
};

// Makes the players' souls: the game flow installs the world's player soul
// maker, tests a fake. Without one, players get no soul. Messages go to the
// souls through Soul::HandleMessage.
class PlayerSoulServices {
public:
    virtual ~PlayerSoulServices() = default;
    virtual Soul* MakePlayerSoul(const PlayerSoulRecord& record) = 0;
    // Soul::HandleMessage unless a fake stands in for the souls.
    virtual intptr_t SendSoulMessage(Soul* soul, int32_t message, intptr_t argument);
};
PlayerSoulServices* InstallPlayerSoulServices(PlayerSoulServices* services);
// Through the installed services, else Soul::HandleMessage; 0 for no soul.
intptr_t SendSoulMessage(Soul* soul, int32_t message, intptr_t argument);

struct LoadingScreen {
    std::unique_ptr<VSS_System> layer;
    Font font;
    std::unique_ptr<DirectXScreen> display;
    std::unique_ptr<TextPattern> texts[2];
    std::vector<uint8_t> pictureData;
    std::unique_ptr<MapPatternNT> picture;
    Sprite* sprites[3] = {};
};

struct MissionSetupState {
    MissionSetupState();
    ~MissionSetupState();

    // The game view.
    Font labelFont;
    std::unique_ptr<VSS_System> screenLayer;
    std::unique_ptr<VSS_System> worldLayer;
    std::unique_ptr<RotateScreen> rotateScreen;
    std::unique_ptr<RotatePattern> groundPattern;
    Sprite* groundSprite = nullptr;
    int32_t smallMapWidth = 0;
    int32_t smallMapHeight = 0;
    int32_t smallMapCentreX = 0;
    int32_t smallMapCentreY = 0;
    std::vector<uint8_t> smallMapMask;
    std::unique_ptr<VSS_System> smallMapLayer;
    std::unique_ptr<RotateScreen> smallMapScreen;
    std::unique_ptr<RotatePatternMask> smallMapPattern;
    Sprite* smallMapSprite = nullptr;
    std::unique_ptr<GameScreen> gameScreen;

    // The view size.
    std::vector<int32_t> zoomTable; // 2n entries: entry n + i for i in [-n, n)
    int32_t inverseScale = 0x10000;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;

    // The in-game help picture.
    std::unique_ptr<MapPattern> helpPicture;
    std::unique_ptr<SolidPatternA> helpShade;
    Sprite* helpSprite = nullptr;
    Sprite* shadeSprite = nullptr;

    std::string tipsTopic; // "Mission_Tips.%s"
    std::vector<uint8_t> frameBuffers; // 1 KB per player
};
MissionSetupState& SetupState();

void ShowLoadingScreen(int32_t tip, int32_t picture);
void FreeLoadingScreen(int32_t withDisplay);
// The loading screen now shown (tests), or null.
LoadingScreen* CurrentLoadingScreen();

void CreateGameView();
void DeleteGameView();

// The eight palettes of the map (its own and seven tints) and its colour
// tables; "MISS" stands in for what the map lacks.
void LoadMissionPalettes(int32_t mapNumber);
// Tint levels, in palette order from 1.
inline constexpr int32_t kTintLevels[7] = {20, 30, 40, 50, 60, 80, 96};

void CreatePlayers();
void UpdateViewCamera(Soul* soul);
Soul* CycleViewedPlayer(Soul* soul);

// The painter message 1 record.
struct ViewScaleRecord {
    int32_t worldScale;
    int32_t viewWidth;
    int32_t viewHeight;
};
inline constexpr int32_t kPainterSetScale = 1;
void SetViewSizeLevel(int32_t level);
void EnableTranslucentDrawing();

void ToggleLifeBars();
void ToggleOnlineHelp();
void ShowUnitLabels();

void OpenInGameMenu();
void CloseInGameMenu();

void ShowInGameHelp();
void HideInGameHelp();
void ShowClockPage();
void HideClockPage();
void RequestTipsShown();
void RequestTipsHidden();

// "Mission_Tips.<language suffix>".
const std::string& MissionTipsTopic();
