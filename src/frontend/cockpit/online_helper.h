// `OnlineHelper`: the help window's tips, call-out boxes over a screen in
// named topics whose tips follow one another in a loop. The mission keeps
// one for its tips (F1), the hub one for its tool-tips. The window only
// makes, moves and removes sprites in its owner's sprite system; its clock
// is the count of units its owner passes to Update.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class MapPattern;
class MapPatternA;
class SolidPatternA;
class SprPattern_;
class Sprite;
class VSS_Pattern;
class VSS_System;

inline constexpr int kHelpMaxTopics = 16;
inline constexpr int kHelpItemBytes = 44;
// A box or a wedge larger than this is cut to it.
inline constexpr int32_t kHelpMaxSide = 2048;
inline constexpr uint8_t kHelpLevel = 0x90;

// Kinds: the wedge leaves the top, right, bottom or left edge; a box
// without a wedge; from 5 on a box with a picture.
enum HelpKind : int32_t { kHelpTop, kHelpRight, kHelpBottom, kHelpLeft, kHelpPlain, kHelpPicture };

struct HelpTopic {
    const char* name = nullptr;
    int32_t itemCount = 0;
    int32_t firstItem = 0;
    int32_t initialDelay = 0;
};

struct HelpItem {
    int32_t delay = 0;  // units before it shows
    int32_t duration = 0;
    int32_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    int32_t kind = 0;
    int32_t targetX = 0, targetY = 0;
    int32_t baseStart = 0, baseEnd = 0;
    const char* fontName = nullptr;  // the default font's when empty
    const char* text = nullptr;      // the text, or for a picture its sprite resource
};

class OnlineHelper {
public:
    // Reads both resources whole. Broken data is the fatal error "Broken help
    // data <resource>!".
    OnlineHelper(const char* descriptionName, const char* textsName);
    // Ends a tip still on screen.
    virtual ~OnlineHelper();
    OnlineHelper(const OnlineHelper&) = delete;
    OnlineHelper& operator=(const OnlineHelper&) = delete;

    // Tips go in at base priority (box), + 1 (text or picture), + 2 (wedge
    // fill), + 3 (wedge outline). Without a sprite system the tips keep their
    // timing and nothing is drawn.
    void SetPosition(VSS_System* sprites, int32_t basePriority);
    // The origin from the next Update on (a tip on screen moves then).
    void SetViewSize(int32_t x, int32_t y);
    // Null switches the window off. A topic found (names compared exactly)
    // starts at its first item after its initial delay, ending a tip still
    // on screen; 1. Not found: 0, and with flag 1 the window goes off.
    int ShowTopic(const char* name, int flag);
    // Waiting: the wait starts again; a tip shown ends at the next Update.
    void Advance();
    // Runs the clock by elapsed units and carries out what is due.
    void Update(int32_t elapsed);

    enum State : int32_t { kOff, kWaiting, kShown, kEnding };

    const char* defaultFont = nullptr;
    int32_t topicCount = 0;
    std::array<HelpTopic, kHelpMaxTopics> topics{};
    std::vector<HelpItem> items;  // 32 to start with, growing by 16
    std::array<uint8_t, 4> colours{254, 254, 254, 239};  // [1] outline, [3] fill
    int32_t originX = 0, originY = 0;
    int32_t pendingX = 0, pendingY = 0;
    bool originChanged = false;
    VSS_System* sprites = nullptr;
    int32_t basePriority = 0;
    int32_t currentTopic = 0;
    int32_t currentItem = 0;
    int32_t state = kOff;
    int32_t timer = 0;

    // The tip on screen.
    Sprite* boxSprite = nullptr;
    Sprite* textSprite = nullptr;  // the frame with the text, or the picture
    Sprite* outlineSprite = nullptr;
    Sprite* fillSprite = nullptr;
    SolidPatternA* boxPattern = nullptr;
    MapPattern* framePattern = nullptr;
    MapPattern* outlinePattern = nullptr;
    MapPatternA* fillPattern = nullptr;
    SprPattern_* picturePattern = nullptr;

private:
    void BuildTip(const HelpItem& item);
    void RemoveTip();
    Sprite* AddTipSprite(VSS_Pattern* pattern, int32_t x, int32_t y, int32_t priority);

    VSS_System* tipSprites_ = nullptr;  // where the tip on screen is
    std::vector<char> description_;
    std::vector<char> texts_;
    std::vector<uint8_t> framePixels_;
    std::vector<uint8_t> outlinePixels_;
    std::vector<uint8_t> fillPixels_;
};
