// The cockpit drawn over a mission: weapon icons and pylon, ammunition
// counters, life bar, target display and marker, lights, clock, sector box,
// the two cockpit screens, pause picture, bonus icons, aiming line and the
// message column. The mission run builds one per run after the map and the
// game view, updates it once per drawn frame with the frame's HudStatus and
// ticks it once per simulation step; the world posts messages, markers and
// damage flashes through the VStatusBar interface it implements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/vss/font.h"
#include "game/status_bar_layout.h"
#include "world/core/world_services.h"
#include "world/objects/hud_status.h"

class BkgTextPattern;
class BkgTextPatternA;
class CirclePattern;
class CSprite;
class GunLinePattern;
class LifeBarPattern;
class MapPattern;
class MapPatternNT;
class SolidPattern;
class SolidPatternA;
class SprPatternBase;
class SprPatternPA;
class SprPattern_;
class Sprite;
class StaticMapPattern;
class TargetPattern;
class TextPattern;
class VLifeBarPattern;
class VSS_System;
class VOSObject;
class VMap;
struct KeptMapData;

// Priorities on the screen layer.
inline constexpr int32_t kBarFramePriority = 0x800F0;
inline constexpr int32_t kBarIconPriority = 0x800E0;
inline constexpr int32_t kBarTextPriority = 0x800E8;
inline constexpr int32_t kBarPylonPriority = 0x800E1;
inline constexpr int32_t kBarTargetImagePriority = 0x800EF;
inline constexpr int32_t kBarMarkerPriority = 0x7FFFF;
inline constexpr int32_t kBarPointerPriority = 0x80180;
inline constexpr int32_t kBarPausePriority = 0x80110;
inline constexpr int32_t kBarPlatePriority = 0x8010F;
inline constexpr int32_t kBarBonusPriority = 0x80100;
inline constexpr int32_t kBarMessagePriority = 0x80102;
inline constexpr int32_t kOffView = -32768;

// Pilot option flags the bar reads.
inline constexpr uint32_t kPilotAimingLineOff = 0x08;
inline constexpr uint32_t kPilotSpeechOff = 0x20;
inline constexpr uint32_t kPilotSpeechTextsOff = 0x40;

// Hold times of the damage flash's levels, in steps.
inline constexpr int32_t kFlashHold[8] = {0, 10, 10, 15, 15, 20, 25, 50};

// One slot of the message column. The owner holds the address of linkFlag,
// so a slot is moved only after its link is withdrawn.
struct StatusMessage {
    std::unique_ptr<TextPattern> textPattern;
    CSprite* textSprite = nullptr;
    std::unique_ptr<TargetPattern> markerPattern;
    CSprite* markerSprite = nullptr;
    int32_t duration = 0;
    int32_t kindOrLineHeight = 0; // the kind until shown, then the line height
    int32_t textId = -1;
    int32_t argument = 0;
    char text[128] = {};
    int32_t linkFlag = 0;
    VOSObject* owner = nullptr;

    StatusMessage();
    ~StatusMessage();
    StatusMessage& operator=(StatusMessage&& other) noexcept;
};

class CockpitStatusBar : public VStatusBar {
public:
    CockpitStatusBar(int32_t missionId, KeptMapData* kept);
    ~CockpitStatusBar() override;
    CockpitStatusBar(const CockpitStatusBar&) = delete;
    CockpitStatusBar& operator=(const CockpitStatusBar&) = delete;

    void Arrange();
    void Update(const HudStatus& s);
    void Tick() override;
    void RequestScreen(int32_t which, int32_t on);
    void RequestMapMode(int32_t objectives);
    void RequestClock(int32_t open);

    // VStatusBar
    void AddMessage(VOSObject* owner, const char* prefix, const char* text, int32_t duration, int32_t kind) override;
    void AddMessageId(VOSObject* owner, int32_t textId, int32_t duration, int32_t kind, int32_t argument) override;
    void AddDamageFlash(int32_t amount) override;
    int32_t UpdateMapMarker(int32_t kind, int32_t x, int32_t y) override;
    void RemoveMapMarker(int32_t index) override;
    void MoveMapMarker(int32_t index, int32_t x, int32_t y) override;

    void SetClockText(int32_t seconds);
    void ShowPause();
    void HidePause();
    // The small-map side's operations (objectives picture, navigation arrow,
    // sector read-out, clock page).
    void ShowObjectives(const HudStatus& s);
    void UpdateNavArrow(const HudStatus& s);
    void SetSectorText(const HudStatus& s);
    // The camera record of the main view (x, y 16.16, heading); after Update.
    void UpdateSmallMap(int32_t x, int32_t y, int32_t heading);
    void OpenClockPage(const HudStatus& s);
    void CloseClockPage();
    void RefreshClockPage(const HudStatus& s);

    // What tests and the renderer look at.
    VMap& Markers() const { return *map_; }
    const std::string& SectorText() const { return sectorText_; }
    const StatusBarLayout& Layout() const { return layout_; }
    const HudStatus& Previous() const { return previous_; }
    int32_t QueuedCount() const { return queued_; }
    int32_t ShownCount() const { return shown_; }
    const StatusMessage& Message(int i) const { return messages_[i]; }
    int32_t FlashLevel() const { return flashLevel_; }
    int32_t FlashCountdown() const { return flashCountdown_; }
    int32_t SpeechSpacing() const { return speechSpacing_; }
    int32_t LowShieldHandle() const { return lowShield_; }
    bool LeftScreenOn() const { return leftOn_ != 0; }
    bool RightScreenOn() const { return rightOn_ != 0; }
    bool ObjectivesMode() const { return objectivesMode_ != 0; }
    bool ClockPageOpen() const { return pageShown_ != 0; }
    // The page's texts in building order (objectives, per row heading, two
    // labels, two values, then the title) and their sprites.
    const std::vector<std::unique_ptr<TextPattern>>& PageTexts() const { return pageTexts_; }
    const std::vector<Sprite*>& PageTextSprites() const { return pageTextSprites_; }
    const std::vector<uint8_t>& ObjectivesPixels() const { return objectivesPixels_; }
    const uint8_t* SmallMapPixels() const { return smallMapPixels_; }
    int32_t SmallMapWidth() const { return smallMapWidth_; }
    int32_t SmallMapHeight() const { return smallMapHeight_; }

    struct Sprites {
        Sprite* frames[3];
        Sprite* gun;
        Sprite* rocket;
        CSprite* grenadeAim;
        Sprite* counters[4];
        Sprite* life;
        Sprite* mapWindow;
        CSprite* pointer;
        Sprite* sector;
        Sprite* pause;
        Sprite* plate;
        Sprite* targetImage;
        CSprite* targetMarker;
        Sprite* targetLife;
        Sprite* clock;
        CSprite* nav;
        Sprite* lights[3];
        Sprite* pylon;
        CSprite* aimingLine;
        CSprite* bonus;
    };
    const Sprites& GetSprites() const { return sp_; }
    int32_t AimingAnchorX() const { return aimX_; }

private:
    void LoadFont(Font& font, const std::string& name);
    std::vector<uint8_t> LoadWhole(const std::string& name);
    void Play(const char* name, int32_t volume);
    void PlaceFrame(int i, bool on);
    void ShowBlock(int32_t block);
    void MessagePhase();
    void DropMessageSprites(StatusMessage& m);

    StatusBarLayout layout_{};
    HudStatus previous_{};
    bool high_ = false;
    VSS_System* layer_ = nullptr;
    Sprites sp_{};
    Font font_, fontHL_;
    std::unique_ptr<SprPattern_> framePatterns_[3];
    std::unique_ptr<SprPatternPA> weapons_[10];
    int32_t gunFrame_ = -1, rocketFrame_ = -1, gunFrames_ = 0, rocketFrames_ = 0, animCountdown_ = 0;
    std::unique_ptr<SprPattern_> grenadeAim_;
    std::unique_ptr<BkgTextPattern> counters_[4];
    std::unique_ptr<VMap> map_;
    int32_t rightOn_ = 0, rightRequest_ = -1, leftOn_ = 0, leftRequest_ = -1, objectivesMode_ = 0, modeRequest_ = -1;
    const uint8_t* smallMapPixels_ = nullptr;
    int32_t smallMapWidth_ = 0, smallMapHeight_ = 0;
    std::unique_ptr<CirclePattern> pointer_;
    std::unique_ptr<StaticMapPattern> mapWindow_;
    std::unique_ptr<MapPatternNT> objectivesPicture_;
    std::vector<uint8_t> objectivesPixels_;
    std::vector<uint8_t> ownPicture_; // without a kept record
    std::unique_ptr<SprPattern_> pause_;
    std::unique_ptr<SolidPatternA> plate_;
    Font messageFonts_[4];
    int32_t shown_ = 0, queued_ = 0;
    StatusMessage messages_[4];
    int32_t speechSpacing_ = 200;
    std::unique_ptr<LifeBarPattern> life_;
    int32_t flashLevel_ = 0, flashCountdown_ = 0;
    std::unique_ptr<SprPatternBase> targetImage_;
    std::unique_ptr<TargetPattern> targetMarker_;
    int32_t targetAnimation_ = 0;
    std::unique_ptr<VLifeBarPattern> targetLife_;
    std::unique_ptr<BkgTextPatternA> clock_;
    std::unique_ptr<BkgTextPattern> sector_;
    std::string sectorText_;
    std::unique_ptr<SprPattern_> lights_[3];
    int32_t light0Lit_ = 0;
    std::unique_ptr<SprPattern_> pylon_;
    std::unique_ptr<GunLinePattern> aimingLine_;
    int32_t aimX_ = 0, aimY_ = 0;
    std::unique_ptr<SprPattern_> nav_;
    int32_t navReach_ = 0;
    int32_t pageShown_ = 0, pageRequest_ = -1;
    int32_t pageLayout_[23] = {};
    int32_t pageMapX_ = 0, pageMapY_ = 0;
    std::unique_ptr<SolidPattern> pagePlate_;
    Sprite* pagePlateSprite_ = nullptr;
    std::unique_ptr<MapPatternNT> pageMap_;
    Sprite* pageMapSprite_ = nullptr;
    std::vector<std::unique_ptr<TextPattern>> pageTexts_; // objectives, table, title
    std::vector<Sprite*> pageTextSprites_;
    TextPattern* pageValues_[3] = {};
    CSprite* pageCorners_Sprites_[5] = {};
    std::unique_ptr<SprPattern_> pageCorners_[5];
    std::unique_ptr<MapPattern> bonus_;
    std::vector<uint8_t> bonusPixels_;
    std::vector<uint8_t> bonusResource_;
    BonusIcons bonusIcons_{};
    int32_t lowShield_ = -1;
    bool bonusOn_ = false;
};
