// The hub's resources (`EOM_Data`): the screen, sprite system, picture,
// pointer, fonts, effects, palette, colour tables and tool-tip window of one
// hub variant, and
// the hub's clock (`HubTick`, advancing `HubTickCounter`). Made by the hub
// screen and the login screen; every room receives it.
#pragma once

#include "engine/mem_res/pool_block.h"
#include "engine/mem_res/shared_data.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VESAScreen;
class SprPatternNT;
class SprPattern_;
class SFileResource;
class VSS_System;
class Sprite;
class Font;
class OnlineHelper;

constexpr int kHubMaxEffects = 32;
constexpr int kHubMaxFonts = 16;

class EOM_Data {
public:
    // Binds the hub's key chords, limits the mouse to the 640 x 480 screen and
    // puts the pointer and the saved hub cursor at (320, 240).
    EOM_Data();
    // Unloads what is still loaded and removes the key chords.
    ~EOM_Data();
    EOM_Data(const EOM_Data&) = delete;
    EOM_Data& operator=(const EOM_Data&) = delete;

    // Builds everything of "EOM<variant>_...": see the source for the order.
    void Load(int32_t variant);
    void Unload();
    // Hub font i, or none outside the fonts loaded.
    Font* GetFont(int32_t index) const;
    // One screen update: the sprite system unlocked and locked again.
    void Draw();

    int32_t timerSlot = -1;
    VESAScreen* screen = nullptr;
    SprPatternNT* picture = nullptr;
    int32_t effectCount = 0;
    SharedKey effects[kHubMaxEffects] = {};
    SFileResource* alpha = nullptr;
    int32_t variant = 0;
    VSS_System* sprites = nullptr;
    Sprite* pictureSprite = nullptr;
    Sprite* cursorSprite = nullptr;
    SprPattern_* cursor = nullptr;
    int32_t fontCount = 0;
    Font* fonts[kHubMaxFonts] = {};
    PoolBytes palette; // 768 bytes
    char alphaName[34] = {};
    std::atomic<int32_t>* tickCounter = nullptr;
    OnlineHelper* toolTips = nullptr; // "IH_Tips" over the hub's sprites

private:
    bool loaded_ = false;
};

// The names of a list resource (zero-terminated names ending with an empty
// one); fatal "Broken hub data <name>!" when the list is unterminated or
// holds more than most names.
std::vector<std::string> ParseHubNameList(const uint8_t* data, size_t size, size_t most, const char* name);

// The timer-slot callback of the hub's clock (interval 4): adds 1 to
// `HubTickCounter` (timer thread).
void HubTick(int32_t count);
